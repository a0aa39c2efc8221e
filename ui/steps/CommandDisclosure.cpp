/*
 * Shows one step's command lines under a toggle and copies them to the clipboard. refresh() has
 * CommandDisclosureContent::forStep work out the content from the preview plan and the program
 * names, keeps it in m_content and rebuilds the lines from it. It runs at construction, for a new
 * step ID and when the plan or the tool statuses change, whether the body is expanded or not.
 * copy() reads the same m_content, so the clipboard gets the commands the lines were made from.
 */
#include "ui/steps/CommandDisclosure.h"

#include "state/AppState.h"
#include "state/preview/PreviewState.h"
#include "state/tools/ToolState.h"
#include "ui/kit/Clipboard.h"
#include "ui/kit/Style.h"
#include "ui/kit/WrappedText.h"
#include "ui/steps/CommandLineText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvelle::ui {

namespace {

QLabel* makeText(QWidget* parent, TextStyle style, Tone tone) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    applyTextStyle(*label, style, tone);
    return label;
}

// What a screen reader calls a command line, its text read as the value: where it stands among the
// step's commands and the program it starts, by the program's own name rather than its folder.
QString commandName(const CommandPreview::Command& command, qsizetype index, qsizetype count) {
    // "/usr/local/bin/magick" is read as "magick".
    const QString program = QFileInfo(command.executable).fileName();
    if (count == 1)
        return QCoreApplication::translate("CommandDisclosure", "Command, %1").arg(program);
    // The index counts from 0 and is spoken from 1: index 1 of 3 gives "Command 2 of 3, magick".
    // The program is filled in last, so a "%1" inside its name is not taken for a placeholder.
    return QCoreApplication::translate("CommandDisclosure", "Command %1 of %2, %3")
        .arg(index + 1)
        .arg(count)
        .arg(program);
}

} // namespace

// Members are initialized in the order the class declares them, and some are parents of later
// ones: m_body has to come before m_message and m_commandsArea, and m_commandsArea before m_note
// and m_copy. Keep that order in the header.
CommandDisclosure::CommandDisclosure(AppState& appState, Clipboard& clipboard, const QUuid& stepID,
                                     QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_clipboard(clipboard)
    , m_stepID(stepID)
    , m_toggle(new QToolButton(this))
    , m_body(new QWidget(this))
    , m_message(makeText(m_body, TextStyle::caption, Tone::tertiary))
    , m_commandsArea(new QWidget(m_body))
    , m_lines(new QVBoxLayout)
    , m_note(new WrappedText(m_commandsArea))
    , m_copy(new QPushButton(QCoreApplication::translate("CommandDisclosure", "Copy"), m_commandsArea)) {
    setObjectName(QStringLiteral("commandDisclosure"));
    m_toggle->setObjectName(QStringLiteral("commandDisclosureToggle"));
    m_toggle->setText(QCoreApplication::translate("CommandDisclosure", "Command"));
    m_toggle->setCheckable(true);
    m_toggle->setAutoRaise(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setArrowType(Qt::RightArrow);
    applyTextStyle(*m_toggle, TextStyle::caption, Tone::secondary);
    m_message->setObjectName(QStringLiteral("commandDisclosureMessage"));
    m_note->setObjectName(QStringLiteral("commandDisclosureNote"));
    // A screen reader reads the name, then the text as the value.
    m_note->setAccessibleName(QCoreApplication::translate("CommandDisclosure", "Note"));
    applyTextStyle(*m_note, TextStyle::caption, Tone::tertiary);
    m_copy->setObjectName(QStringLiteral("commandDisclosureCopy"));
    m_copy->setFont(textFont(TextStyle::caption2));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toggle, 0, Qt::AlignLeft);
    layout->addWidget(m_body);

    auto* body = new QVBoxLayout(m_body);
    // The gap of 4 under the toggle belongs to the body, so it goes away with it when collapsed.
    body->setContentsMargins(0, 4, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_message);
    body->addWidget(m_commandsArea);

    auto* commands = new QVBoxLayout(m_commandsArea);
    commands->setContentsMargins(0, 0, 0, 0);
    commands->setSpacing(6);
    m_lines->setSpacing(6);
    // m_lines was made without a parent; this hands it to the commands layout. It holds only the
    // command lines, so refresh() can empty it without touching the note and the Copy button.
    commands->addLayout(m_lines);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(0);
    // The note takes the spare width and wraps in it, which keeps Copy at the right edge beside
    // its first line.
    footer->addWidget(m_note, 1, Qt::AlignTop);
    footer->addSpacing(4);
    footer->addWidget(m_copy, 0, Qt::AlignTop);
    commands->addLayout(footer);

    m_body->setVisible(false);
    // toggled fires for clicks and for setChecked alike, so setExpanded also turns the arrow and
    // shows the body through this handler.
    connect(m_toggle, &QToolButton::toggled, this, [this](bool expanded) {
        m_toggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
        m_body->setVisible(expanded);
    });
    connect(m_copy, &QPushButton::clicked, this, &CommandDisclosure::copy);
    connect(&m_appState.previewState(), &PreviewState::planChanged, this, &CommandDisclosure::refresh);
    // The lines name the programs the run would start.
    connect(&m_appState.toolState(), &ToolState::statusesChanged, this, &CommandDisclosure::refresh);
    // The default m_content has no text while the content from forStep carries a sentence or a
    // note, so this first call is not skipped as unchanged.
    refresh();
}

void CommandDisclosure::setStepID(const QUuid& stepID) {
    if (stepID == m_stepID)
        return;
    m_stepID = stepID;
    refresh();
}

bool CommandDisclosure::isExpanded() const {
    return m_toggle->isChecked();
}

// Setting the state it already has emits no signal and changes nothing.
void CommandDisclosure::setExpanded(bool expanded) {
    m_toggle->setChecked(expanded);
}

// Answers from the content, not from the visibility: the texts are the same while the disclosure
// is collapsed.
QStringList CommandDisclosure::shownTexts() const {
    if (m_content.kind != CommandDisclosureContent::Kind::commands)
        return {m_message->text()};
    QStringList texts;
    for (int index = 0; index < m_lines->count(); ++index)
        if (auto* line = qobject_cast<CommandLineText*>(m_lines->itemAt(index)->widget()))
            texts << line->line();
    texts << m_note->text();
    return texts;
}

void CommandDisclosure::refresh() {
    CommandDisclosureContent content = CommandDisclosureContent::forStep(
        m_stepID, m_appState.previewState().plan(), m_appState.toolState().programNames());
    // A plan change that leaves this step's commands and note alike keeps the existing line
    // widgets. The count check makes sure that the lines really stand for the content before the
    // rebuild is skipped.
    if (content == m_content && m_lines->count() == m_content.commands.size())
        return;
    m_content = std::move(content);
    const bool hasCommands = m_content.kind == CommandDisclosureContent::Kind::commands;
    m_message->setVisible(!hasCommands);
    m_commandsArea->setVisible(hasCommands);
    // takeAt only detaches the item from the layout. The line widget is still a child of
    // m_commandsArea and would stay there, so the widget and its layout item are both deleted.
    while (QLayoutItem* item = m_lines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old note text stays in its hidden area; shownTexts() does not read it for this kind.
    if (!hasCommands) {
        m_message->setText(m_content.text);
        return;
    }
    // The system's fixed-width family at the caption's size, so the lines match the text around
    // them.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(textFont(TextStyle::caption).pointSizeF());
    const qsizetype count = m_content.commands.size();
    for (qsizetype index = 0; index < count; ++index) {
        const CommandPreview::Command& command = m_content.commands[index];
        auto* line = new CommandLineText(m_commandsArea);
        line->setObjectName(QStringLiteral("commandLine"));
        line->setAccessibleName(commandName(command, index, count));
        line->setFont(mono);
        line->setWords(command.shellWords());
        m_lines->addWidget(line);
    }
    m_note->setText(m_content.text);
}

// The Copy button lies in m_commandsArea, which is hidden when there are no commands, so a click
// comes only with lines to copy.
void CommandDisclosure::copy() {
    m_clipboard.setText(m_content.copiedText());
}

} // namespace quorvelle::ui
