/*
 * Works out whether cut, copy and paste apply to the focused widget, and carries one of them out
 * there. Both functions find the line edit inside a field through the same lookup, so the answer
 * and the action concern the same text. Performing a command asks for the abilities afresh and
 * stops when the one it needs is missing.
 */
#include "ui/menus/EditTargets.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace quorvelle::ui {
namespace {

bool clipboardHasText() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// The line edit that takes the edits of a focused field: itself, a number field's or an editable
// list's own.
QLineEdit* lineEditOf(const QWidget* focus) {
    if (auto* edit = qobject_cast<QLineEdit*>(const_cast<QWidget*>(focus)))
        return edit;
    // The spin box keeps its editor as a direct child and its own accessor is protected, hence the
    // search by type.
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(focus))
        return spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (auto* combo = qobject_cast<const QComboBox*>(focus))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    return nullptr;
}

} // namespace

EditAbilities editAbilities(const QWidget* focus) {
    if (!focus || !focus->isEnabled())
        return {};
    if (QLineEdit* edit = lineEditOf(focus)) {
        // Hidden characters, as in a password field, rule out cut and copy but not paste: with
        // text selected and text on the clipboard, a writable field gives {false, false, true}.
        const bool shown = edit->echoMode() == QLineEdit::Normal;
        const bool selected = edit->hasSelectedText() && shown;
        return {selected && !edit->isReadOnly(), selected, !edit->isReadOnly() && clipboardHasText()};
    }
    if (auto* text = qobject_cast<const QTextEdit*>(focus)) {
        const bool selected = text->textCursor().hasSelection();
        return {selected && !text->isReadOnly(), selected, !text->isReadOnly() && text->canPaste()};
    }
    if (auto* text = qobject_cast<const QPlainTextEdit*>(focus)) {
        const bool selected = text->textCursor().hasSelection();
        return {selected && !text->isReadOnly(), selected, !text->isReadOnly() && text->canPaste()};
    }
    if (auto* label = qobject_cast<const QLabel*>(focus))
        return {false, label->hasSelectedText(), false};
    return {};
}

void performEdit(QWidget* focus, EditCommand command) {
    const EditAbilities abilities = editAbilities(focus);
    const bool able = command == EditCommand::cut    ? abilities.cut
                      : command == EditCommand::copy ? abilities.copy
                                                     : abilities.paste;
    if (!able)
        return;
    if (QLineEdit* edit = lineEditOf(focus)) {
        command == EditCommand::cut    ? edit->cut()
        : command == EditCommand::copy ? edit->copy()
                                       : edit->paste();
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(focus)) {
        QApplication::clipboard()->setText(label->selectedText());
        return;
    }
    // With line edits and labels handled above, only QTextEdit and QPlainTextEdit can still be
    // able. They share no base class with these slots, so the slot is called by name.
    const char* slot = command == EditCommand::cut ? "cut" : command == EditCommand::copy ? "copy" : "paste";
    QMetaObject::invokeMethod(focus, slot);
}

} // namespace quorvelle::ui
