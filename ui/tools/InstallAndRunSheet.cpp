/*
 * Builds a fixed-width dialog that asks whether to install missing tools and then run. The
 * constructor lays out the texts, the optional warning, the brew commands and the buttons from the
 * stored request, then lets refreshCommands fill in the commands and set the height. Install and
 * Run passes the request to the AppState, while the other two buttons reject the dialog. Tool
 * Details also leaves a flag that the finished handler reads.
 */
#include "ui/tools/InstallAndRunSheet.h"

#include "homebrew/HomebrewManager.h"
#include "state/AppState.h"
#include "state/settings/AppSettings.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/Style.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/tools/ToolConfirmations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvelle::ui {

// The parameter is moved into m_request, so the body must read the member and not the emptied
// argument. The AppState is held by reference and has to outlive the sheet.
InstallAndRunSheet::InstallAndRunSheet(ToolInstallRequest request, AppState& appState, QWidget* parent)
    : QDialog(parent), m_request(std::move(request)), m_appState(appState), m_commands(new QLabel(this)) {
    setObjectName(QStringLiteral("installAndRun"));
    setWindowTitle(QStringLiteral("Install Tools"));
    setFixedWidth(fixedWidth);

    auto* title = new QLabel(
        QStringLiteral("Install ") + m_request.toolListText() + QStringLiteral(", then run?"), this);
    title->setObjectName(QStringLiteral("installAndRunTitle"));
    // Plain text keeps a character such as < from being taken as markup; the other labels here are
    // set the same way.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    applyTextStyle(*title, TextStyle::headline);

    auto* explanation = new QLabel(m_request.explanation(), this);
    explanation->setObjectName(QStringLiteral("installAndRunExplanation"));
    explanation->setTextFormat(Qt::PlainText);
    explanation->setWordWrap(true);
    explanation->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    applyTone(*explanation, Tone::secondary);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(explanation);

    if (const auto warning = m_request.warningText()) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("installAndRunWarning"));
        auto* symbol = new SymbolLabel(14, row);
        symbol->setSymbol(QStringLiteral("exclamationmark.triangle.fill"), Tone::warning);
        auto* text = new QLabel(*warning, row);
        text->setObjectName(QStringLiteral("installAndRunWarningText"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setFont(textFont(TextStyle::callout));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 2, 0, 0);
        rowLayout->setSpacing(6);
        rowLayout->addWidget(symbol, 0, Qt::AlignTop);
        rowLayout->addWidget(text, 1);
        layout->addWidget(row);
    }

    m_commands->setObjectName(QStringLiteral("installAndRunCommands"));
    m_commands->setTextFormat(Qt::PlainText);
    m_commands->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_commands->setContentsMargins(0, 2, 0, 0);
    m_commands->setFont(monospacedFont(TextStyle::caption));
    applyTone(*m_commands, Tone::secondary);
    layout->addWidget(m_commands);

    auto* details = new LinkButton(QStringLiteral("Tool Details\u2026"), this);
    details->setObjectName(QStringLiteral("toolDetails"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // A push button in a QDialog is auto-default, so Cancel would become the Return button when
    // focused. With this off, Install and Run keeps that part while Cancel has the focus.
    cancel->setAutoDefault(false);
    auto* install = new QPushButton(QStringLiteral("Install and Run"), this);
    install->setObjectName(QStringLiteral("installAndRunButton"));
    install->setDefault(true);
    // The flag must be set before reject(), because finished is emitted during that call and its
    // handler reads the flag.
    connect(details, &QPushButton::clicked, this, [this] {
        m_opensToolDetails = true;
        reject();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The sheet is not accepted here: it stays open until the AppState clears the request.
    connect(install, &QPushButton::clicked, this,
            [this] { m_appState.installMissingToolsAndRun(m_request); });
    // Tool Setup comes only once this sheet has gone, so one sheet shows at a time.
    connect(this, &QDialog::finished, this, [this] {
        if (m_opensToolDetails)
            m_appState.setToolSetupPresented(true);
    });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 10, 0, 0);
    buttons->setSpacing(8);
    buttons->addWidget(details);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(install);
    layout->addLayout(buttons);

    connect(&m_appState.settings(), &AppSettings::showCommandsChanged, this,
            &InstallAndRunSheet::refreshCommands);
    // Runs after the last row has joined the layout, since the height is measured from what the
    // layout holds.
    refreshCommands();
}

// Makes one command line per requested tool, so three tools give three lines. It runs again when
// the setting changes, and the sheet then grows or shrinks.
void InstallAndRunSheet::refreshCommands() {
    QStringList lines;
    for (ToolID tool : m_request.tools)
        lines.append(brewCommandLine(formulaOperationArguments(FormulaVerb::install, tool)));
    m_commands->setText(lines.join(u'\n'));
    // Visibility has to be settled before the height is measured, because a layout gives no room
    // to a hidden widget.
    m_commands->setVisible(m_appState.settings().showCommands());
    // As tall as the content at the fixed width.
    setFixedHeight(layout()->totalHeightForWidth(fixedWidth));
}

} // namespace quorvelle::ui
