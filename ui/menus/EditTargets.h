#pragma once

class QWidget;

namespace quorvelle::ui {

// What Cut, Copy and Paste can do in a widget that has the keyboard focus, as a responder chain
// enables them: text fields, text views, number fields and editable lists' fields act on their text;
// a read-only field copies; every other widget (the file list, buttons) does none of them.
struct EditAbilities {
    bool cut = false;
    bool copy = false;
    bool paste = false;
    friend bool operator==(const EditAbilities&, const EditAbilities&) = default;
};

enum class EditCommand { cut, copy, paste };

EditAbilities editAbilities(const QWidget* focus);
// Does the command in the widget when it can.
void performEdit(QWidget* focus, EditCommand command);

} // namespace quorvelle::ui
