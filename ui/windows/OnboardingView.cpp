/*
 * Lays out the welcome dialog and keeps its Homebrew card in step with the tool state. Four
 * ToolState signals lead to showHomebrew, which has WelcomeHomebrewCard::of decide the card and
 * then writes its texts, its mark and the local promise. Changed texts come back as a layout
 * request, on which event refits the fixed height. Both buttons go through finish and accept to
 * done, where the onboarding state is stored before the dialog closes.
 */
#include "ui/windows/OnboardingView.h"

#include "execution/process/ToolCatalog.h"
#include "state/AppState.h"
#include "state/settings/OnboardingState.h"
#include "state/tools/ToolState.h"
#include "ui/kit/Icons.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/Style.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TintedPanel.h"
#include "ui/tools/SystemRoute.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvelle::ui {
namespace {

constexpr int iconSide = 76;
constexpr int summaryWidth = 360;
constexpr int tileSide = 30;
constexpr int promiseSymbolSide = 16;
constexpr int markWidth = 20;
constexpr int markSymbolSide = 18;

// Looks the string up under this view's own translation context and returns the source text when
// no translation is found.
QString text(const char* source) {
    return QCoreApplication::translate("OnboardingView", source);
}

// The label has no parent yet; the layout it is added to gives it one. Word wrap makes its height
// depend on its width, which is what fitHeight measures.
QLabel* makeLabel(const QString& content, const QString& objectName, TextStyle style, Tone tone,
                  QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(content);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    applyTextStyle(*label, style, tone, weight);
    return label;
}

// The Homebrew card's background: a faint fill with a hairline border inside its edge.
class CardPanel final : public TintedPanel {
public:
    CardPanel() : TintedPanel(Tone::quaternary, 0.4, Shape::rounded, 10) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        // The fill has to come first, since the border is drawn over it.
        TintedPanel::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.setBrush(Qt::NoBrush);
        // A 1-wide pen is centred on its path, so insetting by 0.5 keeps the whole stroke inside
        // the widget: a 100 by 40 card gets a path from 0.5 to 99.5 across and 0.5 to 39.5 down.
        // The corner radius drops by the same half, from 10 to 9.5, to stay parallel to the fill's
        // edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
    }
};

// Builds a row without a parent, for the caller to add to a layout. The object names promiseTitle
// and promiseText are relied on by setPromiseText, so they must change together.
QWidget* makePromise(const QString& objectName, const QString& symbol, const QString& title,
                     const QString& body) {
    auto* row = new QWidget;
    row->setObjectName(objectName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* tile = new TintedPanel(Tone::accent, 0.12, TintedPanel::Shape::rounded, 8);
    tile->setFixedSize(tileSide, tileSide);
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    auto* mark = new SymbolLabel(promiseSymbolSide);
    mark->setObjectName(QStringLiteral("promiseSymbol"));
    mark->setSymbol(symbol, Tone::accent);
    tileLayout->addWidget(mark, 0, Qt::AlignCenter);
    layout->addWidget(tile, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(1);
    words->addWidget(
        makeLabel(title, QStringLiteral("promiseTitle"), TextStyle::body, Tone::primary, QFont::DemiBold));
    words->addWidget(makeLabel(body, QStringLiteral("promiseText"), TextStyle::body, Tone::secondary));
    // The stretch gives the words all the width the tile leaves, so the body wraps within it.
    layout->addLayout(words, 1);
    row->setAccessibleName(title + QStringLiteral(". ") + body);
    return row;
}

// A promise's text changed, and with it what the row reads as.
void setPromiseText(QWidget& row, const QString& body) {
    // The row must come from makePromise: both labels are found by name and used without a null
    // check.
    row.findChild<QLabel*>(QStringLiteral("promiseText"))->setText(body);
    row.setAccessibleName(row.findChild<QLabel*>(QStringLiteral("promiseTitle"))->text() +
                          QStringLiteral(". ") + body);
}

} // namespace

// The first matching test wins, so the order matters. Homebrew counts as found even before the
// tool check ends, and until that check ends no statement about system tools is made. The missing
// names are used only when system tools are in use.
WelcomeHomebrewCard WelcomeHomebrewCard::of(bool hasHomebrew, bool toolsChecked, bool usesSystemTools,
                                            bool installsThroughSystem, const QStringList& missingTools) {
    const QString asksFirst = text("Quorvelle asks before installing or updating any tool.");
    if (hasHomebrew)
        return {State::found, text("Homebrew found"), asksFirst};
    if (!toolsChecked)
        return {State::looking, text("Checking for Homebrew…"), asksFirst};
    // Tested before the plain system-tools case, which therefore only sees an empty list. One
    // missing name "A" reads "A isn't installed" and "how to get it"; two read, in an English
    // locale, "A and B aren't installed" and "how to get them". The three arguments are filled in
    // together, so a percent sign in a name isn't taken for a placeholder.
    if (usesSystemTools && !missingTools.isEmpty())
        return {State::someSystemTools, text("Some tools are missing"),
                text("Quorvelle uses the tools installed on this computer, but %1 %2 installed. Tool Setup "
                     "shows how to get %3.")
                    .arg(QLocale().createSeparatedList(missingTools),
                         missingTools.size() == 1 ? text("isn't") : text("aren't"),
                         missingTools.size() == 1 ? text("it") : text("them"))};
    if (usesSystemTools)
        return {State::systemTools, text("Tools found on this computer"),
                text("Quorvelle uses the tools installed on this computer. Tool Setup lists them and shows "
                     "how to get any that are missing.")};
    // Reached only when system tools are not in use; the missing names play no part in the text.
    if (installsThroughSystem)
        return {State::systemMissing, text("No tools installed yet"),
                text("Previews still work. Tool Setup shows how to install the tools with this system's "
                     "package manager; Quorvelle never installs anything itself.")};
    // What remains: the check is over, there is no Homebrew, and the system offers neither tools
    // nor a way to install them.
    return {State::notFound, text("Homebrew wasn't found"),
            text("Previews still work. Run needs Homebrew tools, and Quorvelle never installs anything "
                 "without asking.")};
}

// The card's labels and the local promise are created in the body, not in the initializer list.
// showHomebrew writes to all of them, so it may run only after they exist.
OnboardingView::OnboardingView(AppState& appState, QWidget* parent)
    : QDialog(parent)
    , m_appState(appState)
    , m_mark(new QStackedWidget)
    , m_symbol(new SymbolLabel(markSymbolSide)) {
    setObjectName(QStringLiteral("onboarding"));
    setWindowTitle(text("Welcome to Quorvelle"));
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(36, 30, 36, 26);
    column->setSpacing(0);

    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("welcomeIcon"));
    icon->setFixedSize(iconSide, iconSide);
    // An application without a window icon gives an empty pixmap; the fixed size still keeps the
    // space.
    icon->setPixmap(QApplication::windowIcon().pixmap(iconSide, iconSide));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(14);

    QLabel* title = makeLabel(text("Welcome to Quorvelle"), QStringLiteral("welcomeTitle"), TextStyle::title,
                              Tone::primary, QFont::Bold);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(6);

    QLabel* summary =
        makeLabel(text("Run a batch of files through the steps you pick, right on this computer."),
                  QStringLiteral("welcomeSummary"), TextStyle::body, Tone::secondary);
    // Enlarges the body font in proportion, so a 13-point body gives 14 and a 9.75-point one gives
    // 10.5. It comes after makeLabel, whose style would otherwise replace it.
    summary->setFont([] {
        QFont font = textFont(TextStyle::body);
        font.setPointSizeF(font.pointSizeF() * 14.0 / 13.0);
        return font;
    }());
    summary->setAlignment(Qt::AlignHCenter);
    // Narrower than the 480 - 2 × 36 = 408 the margins leave, so the summary wraps earlier than
    // the promises below it.
    summary->setFixedWidth(summaryWidth);
    column->addWidget(summary, 0, Qt::AlignHCenter);
    column->addSpacing(22);

    auto* promises = new QVBoxLayout;
    promises->setSpacing(14);
    promises->addWidget(makePromise(QStringLiteral("promiseOriginals"), QStringLiteral("doc"),
                                    text("Your originals stay untouched"),
                                    text("Results go into a “Quorvelle Output” folder next to them.")));
    promises->addWidget(makePromise(
        QStringLiteral("promisePreview"), QStringLiteral("eye"), text("You see it before it runs"),
        text("Every output name and change is listed first. Nothing happens until you "
             "click Run.")));
    // Created with an empty text; showHomebrew supplies it before the constructor returns, because
    // the wording depends on which tools are used.
    m_localPromise = makePromise(QStringLiteral("promiseLocal"), QStringLiteral("desktopcomputer"),
                                 text("Nothing is uploaded"), QString());
    promises->addWidget(m_localPromise);
    column->addLayout(promises);
    column->addSpacing(18);

    auto* card = new CardPanel;
    card->setObjectName(QStringLiteral("homebrewCard"));
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(12, 10, 12, 10);
    cardRow->setSpacing(10);
    m_mark->setObjectName(QStringLiteral("homebrewMark"));
    // A fixed width keeps the card's words in place when the symbol and the spinner change places.
    m_mark->setFixedWidth(markWidth);
    // The symbol must be added first and the spinner second: showHomebrew selects the spinner by
    // its index, 1.
    m_mark->addWidget(m_symbol);
    auto* spinner = new Spinner(Spinner::Size::small);
    spinner->setObjectName(QStringLiteral("homebrewSpinner"));
    m_mark->addWidget(spinner);
    cardRow->addWidget(m_mark, 0, Qt::AlignVCenter);
    // The title and note get a widget of their own so that it can carry one accessible name for
    // both; showHomebrew reaches it as the title's parent.
    auto* cardWords = new QWidget;
    cardWords->setObjectName(QStringLiteral("homebrewWords"));
    auto* wordsLayout = new QVBoxLayout(cardWords);
    wordsLayout->setContentsMargins(0, 0, 0, 0);
    wordsLayout->setSpacing(1);
    m_cardTitle = makeLabel(QString(), QStringLiteral("homebrewTitle"), TextStyle::body, Tone::primary,
                            QFont::DemiBold);
    m_cardNote = makeLabel(QString(), QStringLiteral("homebrewNote"), TextStyle::callout, Tone::secondary);
    wordsLayout->addWidget(m_cardTitle);
    wordsLayout->addWidget(m_cardNote);
    cardRow->addWidget(cardWords, 1);
    auto* toolSetup = new LinkButton(text("Tool Setup…"));
    toolSetup->setObjectName(QStringLiteral("welcomeToolSetup"));
    toolSetup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cardRow->addWidget(toolSetup, 0, Qt::AlignVCenter);
    column->addWidget(card);
    column->addSpacing(22);

    auto* getStarted = new QPushButton(text("Get Started"));
    getStarted->setObjectName(QStringLiteral("getStarted"));
    // Return in the dialog presses this button.
    getStarted->setDefault(true);
    getStarted->setMinimumHeight(getStarted->sizeHint().height() + 8);
    column->addWidget(getStarted);

    connect(getStarted, &QPushButton::clicked, this, [this] { finish(false); });
    connect(toolSetup, &QPushButton::clicked, this, [this] { finish(true); });
    ToolState* tools = &appState.toolState();
    // Whichever signal arrives, the whole card is worked out again from the current state, so
    // their order doesn't matter. With the sheet as receiver, the connections end when it is
    // destroyed.
    connect(tools, &ToolState::homebrewChanged, this, &OnboardingView::showHomebrew);
    connect(tools, &ToolState::homebrewCheckedChanged, this, &OnboardingView::showHomebrew);
    connect(tools, &ToolState::toolsCheckedChanged, this, &OnboardingView::showHomebrew);
    connect(tools, &ToolState::statusesChanged, this, &OnboardingView::showHomebrew);
    // The texts must be in place before the height is measured.
    showHomebrew();
    fitHeight();
}

bool OnboardingView::event(QEvent* event) {
    // The base class handles the event first, and its answer is returned unchanged.
    const bool handled = QDialog::event(event);
    // A text that changed (the card's note) reaches the sheet as a layout request once its own
    // layouts have been redone.
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

// Runs once at the end of the constructor and again on layout requests, so the sheet can shrink as
// well as grow. The same texts give the same height, so refitting settles and doesn't keep asking
// for new layouts.
void OnboardingView::fitHeight() {
    // The height all the wrapped texts need at the sheet's one width.
    setFixedHeight(layout()->totalHeightForWidth(sheetWidth));
}

void OnboardingView::showHomebrew() {
    const ToolState& tools = m_appState.toolState();
    QStringList missing;
    // Collected in every state, in the order of allToolIDs, which is also the order the card names
    // them in.
    for (ToolID tool : allToolIDs)
        if (!tools.isInstalled(tool))
            missing << definition(tool).displayName;
    const WelcomeHomebrewCard card =
        WelcomeHomebrewCard::of(tools.hasHomebrew(), tools.toolsChecked(), tools.usesSystemTools(),
                                installsThroughSystem(tools), missing);
    // The local-processing promise names Homebrew only while Homebrew's tools are the ones used.
    const bool systemTools = card.state == WelcomeHomebrewCard::State::systemTools ||
                             card.state == WelcomeHomebrewCard::State::someSystemTools ||
                             card.state == WelcomeHomebrewCard::State::systemMissing;
    // Found, looking and notFound take the Homebrew wording. On a computer with system tools the
    // promise therefore starts with it while the check runs and changes when the check ends.
    setPromiseText(*m_localPromise, systemTools
                                        ? text("Files are processed by tools installed on this computer.")
                                        : text("Files are processed by Homebrew tools on this computer."));
    m_cardTitle->setText(card.title);
    m_cardNote->setText(card.note);
    // The title and note are read as one element.
    m_cardTitle->parentWidget()->setAccessibleName(card.title + QStringLiteral(". ") + card.note);
    // Each state needs a case here; one without would keep the mark of the state before.
    switch (card.state) {
    case WelcomeHomebrewCard::State::found:
        m_symbol->setSymbol(QStringLiteral("checkmark.circle.fill"), Tone::completed);
        m_mark->setCurrentWidget(m_symbol);
        break;
    case WelcomeHomebrewCard::State::systemTools:
        m_symbol->setSymbol(QStringLiteral("checkmark.circle.fill"), Tone::completed);
        m_mark->setCurrentWidget(m_symbol);
        break;
    case WelcomeHomebrewCard::State::someSystemTools:
    case WelcomeHomebrewCard::State::systemMissing:
    case WelcomeHomebrewCard::State::notFound:
        // The three states share the warning mark and differ only in their texts.
        m_symbol->setSymbol(QStringLiteral("exclamationmark.circle.fill"), Tone::warning);
        m_mark->setCurrentWidget(m_symbol);
        break;
    case WelcomeHomebrewCard::State::looking:
        // Index 1 is the spinner, added second in the constructor. m_symbol keeps its last symbol,
        // hidden, and the other states set it again before showing it.
        m_mark->setCurrentIndex(1);
        break;
    }
}

void OnboardingView::finish(bool openToolSetup) {
    // accept ends in done, so the welcome is already stored and the sheet closed when Tool Setup
    // is asked for. m_appState is read after this call, so the sheet must not be destroyed during
    // it.
    accept();
    if (openToolSetup)
        m_appState.setToolSetupPresented(true);
}

// QDialog sends both accept and reject here, which is why the storing is done in this override and
// not in finish, which only the buttons reach.
void OnboardingView::done(int result) {
    // Every way the user leaves (the buttons, Escape, the window's close) counts as seen: stored even
    // when it already is, then the sheet closes. A sheet the state withdrew stores nothing.
    if (m_appState.onboarding().isPresented())
        m_appState.onboarding().complete();
    QDialog::done(result);
}

} // namespace quorvelle::ui
