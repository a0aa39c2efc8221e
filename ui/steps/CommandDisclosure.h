#pragma once

#include "ui/steps/CommandDisclosureContent.h"

#include <QUuid>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

class Clipboard;
class WrappedText;

// Under one step, the exact command lines of the tools it runs on the first file it applies to, and
// a Copy button. Collapsed when made; the lines follow the preview plan.
class CommandDisclosure final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandDisclosure)

public:
    CommandDisclosure(AppState& appState, Clipboard& clipboard, const QUuid& stepID,
                      QWidget* parent = nullptr);

    void setStepID(const QUuid& stepID);
    bool isExpanded() const;
    void setExpanded(bool expanded);
    const CommandDisclosureContent& content() const { return m_content; }

    QToolButton* toggle() const { return m_toggle; }
    QPushButton* copyButton() const { return m_copy; }
    // The texts shown now: the sentence, or the lines followed by the note.
    QStringList shownTexts() const;

private:
    void refresh();
    void copy();

    AppState& m_appState;
    Clipboard& m_clipboard;
    QUuid m_stepID;
    CommandDisclosureContent m_content;
    QToolButton* m_toggle;
    QWidget* m_body;
    QLabel* m_message;
    QWidget* m_commandsArea;
    QVBoxLayout* m_lines;
    WrappedText* m_note;
    QPushButton* m_copy;
};

} // namespace quorvelle::ui
