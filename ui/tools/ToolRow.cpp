/*
 * Shows one tool as a row with a badge, action buttons, details and, where it applies, a hint for
 * installing it through the system. The constructor builds all widgets once and connects the state
 * signals to refresh, which reads the state anew and then shows, hides or relabels what is there.
 * The action buttons start no operation themselves: they emit signals for the owner to act on.
 * Copying the command and opening web pages are done by the row itself.
 */
#include "ui/tools/ToolRow.h"

#include "execution/process/ToolCatalog.h"
#include "state/run/RunState.h"
#include "state/tools/ToolState.h"
#include "ui/kit/AlignedForm.h"
#include "ui/kit/Clipboard.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/OpeningFailures.h"
#include "ui/kit/Style.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/WebLinks.h"
#include "ui/tools/StatusBadge.h"
#include "ui/tools/SystemRoute.h"
#include "ui/tools/ToolRowContent.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvelle::ui {
namespace {

constexpr int detailLabelWidth = 84;

// Makes a label for text that comes from outside the row: it is shown literally, may wrap, and can
// be selected with the mouse for copying.
QLabel* valueLabel(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The tool state, run state, clipboard and web links are kept or captured by reference, so they
// must live as long as the row can react to a click or a signal.
ToolRow::ToolRow(ToolID tool, ToolState& tools, RunState& run, Clipboard& clipboard, WebLinks& webLinks,
                 QWidget* parent)
    : QWidget(parent)
    , m_tool(tool)
    , m_tools(tools)
    , m_run(run)
    , m_badge(new StatusBadge(this))
    , m_details(new AlignedForm(detailLabelWidth, this)) {
    const ToolDefinition& entry = definition(tool);
    setObjectName(QStringLiteral("toolRow.") + toRaw(tool));
    // Set on the row so that child widgets without a font of their own inherit it.
    setFont(textFont(TextStyle::callout));

    auto* symbol = new SymbolLabel(16, this);
    symbol->setSymbol(QStringLiteral("shippingbox"), Tone::accent);
    auto* name = new QLabel(entry.displayName, this);
    name->setObjectName(QStringLiteral("toolName"));
    name->setTextFormat(Qt::PlainText);
    applyTextStyle(*name, TextStyle::headline);

    // Auto-default is off so that, inside a dialog, Return does not press an action button that
    // happens to have the focus.
    auto button = [this](const QString& text, const char* objectName) {
        auto* made = new QPushButton(text, this);
        made->setObjectName(QString::fromLatin1(objectName));
        made->setAutoDefault(false);
        applyControlSize(*made, ControlSize::small);
        return made;
    };
    m_whyBlocked = button(QStringLiteral("Why Blocked?"), "whyBlocked");
    m_install = button(QStringLiteral("Install\u2026"), "install");
    m_update = button(QStringLiteral("Update\u2026"), "update");
    m_remove = button(QStringLiteral("Remove\u2026"), "remove");
    // The dependents are read at the click, so the signal carries the current list and not the one
    // from the last refresh.
    connect(m_whyBlocked, &QPushButton::clicked, this,
            [this] { emit whyBlockedClicked(m_tools.displayState(m_tool).dependents); });
    connect(m_install, &QPushButton::clicked, this, [this] { emit installClicked(m_tool); });
    connect(m_update, &QPushButton::clicked, this, [this] { emit updateClicked(m_tool); });
    connect(m_remove, &QPushButton::clicked, this, [this] { emit removeClicked(m_tool); });

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(symbol);
    header->addWidget(name);
    header->addWidget(m_badge);
    header->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    for (QPushButton* each : {m_whyBlocked, m_install, m_update, m_remove})
        buttons->addWidget(each);
    header->addLayout(buttons);

    m_ownership = valueLabel(QStringLiteral("systemOwnership"), this);
    applyTextStyle(*m_ownership, TextStyle::caption, Tone::secondary);

    m_formula = addDetail(QStringLiteral("Formula"), QStringLiteral("formula"));
    m_installed = addDetail(QStringLiteral("Installed"), QStringLiteral("installedVersion"));
    m_available = addDetail(QStringLiteral("Available"), QStringLiteral("availableVersion"));
    m_executable = addDetail(QStringLiteral("Executable"), QStringLiteral("executable"));
    // For other tools m_canWrite stays without labels, and Detail::show then does nothing, so
    // refresh needs no check of the tool.
    if (tool == ToolID::imageMagick)
        m_canWrite = addDetail(QStringLiteral("Can write"), QStringLiteral("canWrite"));
    // What a tool unlocks depends on the tool alone, so it is filled in once and its Detail is not
    // kept. The labels live on in the form.
    addDetail(QStringLiteral("Unlocks"), QStringLiteral("unlocks")).show(unlocksText(tool));
    m_license = addDetail(QStringLiteral("License"), QStringLiteral("license"));

    auto* upstream = new LinkButton(QStringLiteral("Upstream project"), this);
    upstream->setObjectName(QStringLiteral("upstreamProject"));
    // Named by where it leads: every tool's row has one.
    upstream->setAccessibleName(QStringLiteral("%1's project page").arg(entry.displayName));
    upstream->setFont(textFont(TextStyle::caption));
    upstream->setToolTip(entry.upstreamURL);
    // The address is copied into the handler, which runs long after the constructor's local
    // reference is gone.
    connect(upstream, &QPushButton::clicked, this, [this, &webLinks, address = entry.upstreamURL] {
        openWebAddress(webLinks, QUrl(address), *this);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(header);
    layout->addWidget(m_ownership);
    // This call also sets m_systemHint, which the raising loop below uses, so it has to come
    // first.
    layout->addWidget(makeSystemHint(clipboard, webLinks));
    layout->addWidget(m_details);
    layout->addWidget(upstream, 0, Qt::AlignLeading);
    // Read in the order shown: the tool's name first, its details after.
    for (QWidget* part :
         std::initializer_list<QWidget*>{symbol, name, m_badge, m_whyBlocked, m_install, m_update, m_remove,
                                         m_ownership, m_systemHint, m_details, upstream})
        part->raise();

    // The signals share one signature, which the braced list needs for its type to be deduced. One
    // with parameters would need a connect of its own, as phaseChanged has below.
    for (auto signal :
         {&ToolState::displayStatesChanged, &ToolState::statusesChanged, &ToolState::homebrewChanged,
          &ToolState::isOperationActiveChanged, &ToolState::magickCapabilitiesChanged})
        connect(&tools, signal, this, &ToolRow::refresh);
    connect(&run, &RunState::phaseChanged, this, &ToolRow::refresh);
    // The first fill comes last, because refresh touches nearly all the widgets made above,
    // including those of the hint.
    refresh();
}

// Builds both forms of the hint at once, a command with a Copy button and a download link;
// refreshSystemLines later shows one of them. The texts start empty, and the container is returned
// for the caller to place.
QWidget* ToolRow::makeSystemHint(Clipboard& clipboard, WebLinks& webLinks) {
    m_systemHint = new QWidget(this);
    m_systemHint->setObjectName(QStringLiteral("systemInstallHint"));
    m_hintText = valueLabel(QStringLiteral("systemInstallText"), m_systemHint);
    // Undoes the wrapping that valueLabel turns on, so the short lead-in stays on one line beside
    // the command.
    m_hintText->setWordWrap(false);
    m_hintCommand = valueLabel(QStringLiteral("systemInstallCommand"), m_systemHint);
    m_hintCommand->setFont(monospacedFont(TextStyle::callout));
    m_copyCommand = new QPushButton(QStringLiteral("Copy"), m_systemHint);
    m_copyCommand->setObjectName(QStringLiteral("copyInstallCommand"));
    m_copyCommand->setAutoDefault(false);
    m_copyCommand->setToolTip(QStringLiteral("Copy the command, to run it in a terminal"));
    applyControlSize(*m_copyCommand, ControlSize::small);
    // Copies what the label says at the click, so the clipboard gets the command on display even
    // after a refresh has changed it.
    connect(m_copyCommand, &QPushButton::clicked, this,
            [this, &clipboard] { clipboard.setText(m_hintCommand->text()); });
    m_download = new LinkButton(QString(), m_systemHint);
    m_download->setObjectName(QStringLiteral("systemDownload"));
    // Reads m_downloadURL at the click, since the address is not known until refreshSystemLines
    // stores it.
    connect(m_download, &QPushButton::clicked, this,
            [this, &webLinks] { openWebAddress(webLinks, QUrl(m_downloadURL), *this); });

    auto* layout = new QHBoxLayout(m_systemHint);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_hintText);
    layout->addWidget(m_hintCommand, 1);
    // The link and the command both have stretch 1 but are not shown together, so whichever is
    // visible takes the spare width.
    layout->addWidget(m_download, 1, Qt::AlignLeading);
    layout->addWidget(m_copyCommand);
    return m_systemHint;
}

// The name of the row's label is derived from that of its value: "license" gives "licenseLabel".
ToolRow::Detail ToolRow::addDetail(const QString& label, const QString& objectName) {
    Detail detail;
    detail.value = valueLabel(objectName, m_details);
    detail.label = m_details->addRow(label, detail.value);
    detail.label->setObjectName(objectName + QStringLiteral("Label"));
    return detail;
}

// No text hides the label along with the value, so no lone caption stays behind. An empty string
// is still a text and keeps the row visible. A Detail that was never added has no value label and
// is passed over.
void ToolRow::Detail::show(const std::optional<QString>& text) const {
    if (!value)
        return;
    value->setText(text.value_or(QString()));
    value->setVisible(text.has_value());
    label->setVisible(text.has_value());
}

// Serves all the connected signals without asking which one came, so it must set each changing
// part both ways, shown and hidden, whatever the row looked like before.
void ToolRow::refresh() {
    using Kind = ToolDisplayState::Kind;
    const ToolDisplayState state = m_tools.displayState(m_tool);
    // Without Homebrew a tool the distribution can supply is not installed, not waiting for Homebrew.
    const bool throughSystem = state.kind == Kind::homebrewMissing && installsThroughSystem(m_tools);
    m_badge->setState(throughSystem ? Kind::notInstalled : state.kind);

    const bool fromSystem = m_tools.isFromSystem(m_tool);
    const ToolCopy copy = toolCopy(m_tools, m_tool);
    // The buttons follow the real state kind, not the one given to the badge: a badge that says
    // not installed may stand beside buttons chosen for homebrewMissing.
    const std::vector<ToolRowButton> shown =
        toolRowButtons(state.kind, fromSystem, m_tools.offersHomebrewInstall(m_tool));
    const auto has = [&shown](ToolRowButton button) {
        return std::find(shown.begin(), shown.end(), button) != shown.end();
    };
    m_whyBlocked->setVisible(has(ToolRowButton::whyBlocked));
    m_install->setVisible(has(ToolRowButton::install));
    m_update->setVisible(has(ToolRowButton::update));
    m_remove->setVisible(has(ToolRowButton::remove));
    // Visibility tells which actions fit the tool, this tells whether they may start now. During a
    // run or another operation the fitting buttons stay in place but are disabled, and without
    // Homebrew they are disabled too.
    const bool enabled = !m_tools.isOperationActive() && m_tools.hasHomebrew() &&
                         !m_run.phase().is(RunState::Phase::Kind::running);
    for (QPushButton* each : {m_whyBlocked, m_install, m_update, m_remove})
        each->setEnabled(enabled);

    const auto status = m_tools.statuses().find(m_tool);
    // A tool without a status entry leaves this null, and the installed, available and executable
    // rows are then hidden.
    const ManagedToolStatus* known = status == m_tools.statuses().end() ? nullptr : &status->second;
    // The version is shown with its origin, for which withOrigin gets the kind of copy and the
    // folder of the executable.
    m_installed.show(
        known && known->installedVersion
            ? std::optional(withOrigin(*known->installedVersion, copy, foundFolder(m_tools, m_tool)))
            : std::nullopt);
    m_available.show(known ? known->availableVersion : std::nullopt);
    m_executable.show(known ? known->executableURL : std::nullopt);
    const auto& capabilities = m_tools.magickCapabilities();
    m_canWrite.show(
        capabilities
            ? std::optional(writableFormatNames(capabilities->writableFormats).join(QStringLiteral(", ")))
            : std::nullopt);
    // Where this copy comes from: Homebrew's formula, the distribution's package where the hint knows
    // it, nothing for the one that came with Quorvelle.
    const QString package = m_tools.systemInstallHint(m_tool).package;
    // The caption changes with the copy although the row is the one added as Formula; its object
    // names stay the same.
    m_formula.label->setText(copy == ToolCopy::homebrew ? QStringLiteral("Formula")
                                                        : QStringLiteral("Package"));
    // A Homebrew copy shows the formula from the catalog and a system copy its package name if the
    // hint has one. A bundled or found copy, or an empty package name, hides the row.
    m_formula.show(copy == ToolCopy::homebrew ? std::optional(definition(m_tool).formula)
                   : copy == ToolCopy::system && !package.isEmpty() ? std::optional(package)
                                                                    : std::nullopt);
    m_license.show(licenseText(m_tool, copy));
    refreshSystemLines();
}

// Handles the two lines about the system: who owns a copy that came from it, and how to get the
// tool when it is missing.
void ToolRow::refreshSystemLines() {
    m_ownership->setText(ownershipLine(toolCopy(m_tools, m_tool), m_tools.offersHomebrewInstall(m_tool),
                                       foundFolder(m_tools, m_tool)));
    m_ownership->setVisible(m_tools.isFromSystem(m_tool));

    const std::optional<SystemInstallHint> hint = systemRouteHint(m_tools, m_tool);
    // Returning without a hint leaves old texts in the child labels, which is harmless because
    // their container is hidden and the next hint sets them all again.
    m_systemHint->setVisible(hint.has_value());
    if (!hint)
        return;
    // With a command the row shows the command and Copy; without one it shows the link instead.
    // Both sets of texts are written either way, and visibility alone makes the choice.
    const bool command = hint->hasCommand();
    m_hintText->setText(command ? QStringLiteral("Install it with")
                                : QStringLiteral("Not packaged for this system. Get it from"));
    m_hintCommand->setText(hint->command);
    m_hintCommand->setVisible(command);
    m_copyCommand->setVisible(command);
    // Stored for the click handler, so that the page opened matches the address shown on the link.
    m_downloadURL = hint->downloadURL;
    m_download->setText(hint->downloadURL);
    m_download->setToolTip(hint->downloadURL);
    m_download->setVisible(!command);
}

} // namespace quorvelle::ui
