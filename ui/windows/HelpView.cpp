/*
 * Fills a sidebar list from the topic table and shows the chosen topic beside it, in a stack that
 * holds a scrolling page and a placeholder. The chosen id lives in m_selection: a click in the
 * list and a call to setSelection both store it there and then run showSelection, which looks the
 * topic up and picks the stack's page. The constructor ends with setSelection, after every widget
 * and connection exists.
 */
#include "ui/windows/HelpView.h"

#include "ui/kit/Icons.h"
#include "ui/kit/LinkedText.h"
#include "ui/kit/OpeningFailures.h"
#include "ui/kit/Style.h"
#include "ui/windows/HelpTopics.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvelle::ui {
namespace {

constexpr int sidebarMinimumWidth = 170;
constexpr int sidebarIdealWidth = 190;
constexpr int sidebarMaximumWidth = 240;
// Caps the whole column including its 20-point margins, so the text itself is at most 560 - 40 =
// 520 wide.
constexpr int pageMaximumWidth = 560;
constexpr int placeholderSymbolSide = 40;

// Equal stretches above and below keep the symbol and title in the vertical middle. The parent
// owns the result.
QWidget* makePlaceholder(QWidget* parent) {
    auto* placeholder = new QWidget(parent);
    placeholder->setObjectName(QStringLiteral("helpPlaceholder"));
    auto* layout = new QVBoxLayout(placeholder);
    layout->addStretch();
    auto* symbol = new QLabel(placeholder);
    symbol->setObjectName(QStringLiteral("helpPlaceholderSymbol"));
    symbol->setPixmap(
        symbolIcon(QStringLiteral("questionmark.circle"), toneColour(Tone::secondary, placeholder->palette()))
            .pixmap(placeholderSymbolSide, placeholderSymbolSide));
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);
    auto* title = new QLabel(QCoreApplication::translate("HelpView", "Choose a topic"), placeholder);
    title->setObjectName(QStringLiteral("helpPlaceholderTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    applyTextStyle(*title, TextStyle::title, Tone::secondary, QFont::DemiBold);
    layout->addWidget(title);
    layout->addStretch();
    return placeholder;
}

} // namespace

// The title and body labels start as children of the view and move under the page's column when
// its layout takes them. m_placeholder is set only in the body, and showSelection needs it.
HelpView::HelpView(WebLinks& webLinks, QWidget* parent)
    : QWidget(parent)
    , m_webLinks(webLinks)
    , m_selection(QStringLiteral("getting-started"))
    , m_sidebar(new QListWidget(this))
    , m_detail(new QStackedWidget(this))
    , m_page(new QScrollArea(m_detail))
    , m_title(new QLabel(this))
    , m_body(new QLabel(this)) {
    setObjectName(QStringLiteral("helpView"));
    setMinimumSize(minimumSize);

    m_sidebar->setObjectName(QStringLiteral("helpSidebar"));
    m_sidebar->setAccessibleName(QStringLiteral("Help topics"));
    m_sidebar->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sidebar->setMinimumWidth(sidebarMinimumWidth);
    m_sidebar->setMaximumWidth(sidebarMaximumWidth);
    for (const HelpTopic& topic : HelpTopic::all()) {
        auto* item = new QListWidgetItem(topic.title, m_sidebar);
        // The id travels with the row, so the selection handler and setSelection match on it and
        // not on the displayed title.
        item->setData(Qt::UserRole, topic.id);
    }

    auto* column = new QWidget(m_page);
    column->setObjectName(QStringLiteral("helpPage"));
    column->setMaximumWidth(pageMaximumWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(20, 20, 20, 20);
    columnLayout->setSpacing(10);
    m_title->setObjectName(QStringLiteral("helpTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    applyTextStyle(*m_title, TextStyle::title, Tone::primary, QFont::DemiBold);
    m_body->setObjectName(QStringLiteral("helpBody"));
    m_body->setTextFormat(Qt::RichText);
    m_body->setWordWrap(true);
    m_body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                    Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With true, QLabel would open the address itself and linkActivated would not be emitted,
    // bypassing openWebAddress.
    m_body->setOpenExternalLinks(false);
    m_body->setCursor(Qt::IBeamCursor);
    connect(m_body, &QLabel::linkActivated, this,
            [this](const QString& address) { openWebAddress(m_webLinks, QUrl(address), *this); });
    columnLayout->addWidget(m_title);
    columnLayout->addWidget(m_body);
    columnLayout->addStretch();

    m_page->setObjectName(QStringLiteral("helpScroll"));
    // A Tab stop, so the keys scroll a long topic.
    m_page->setAccessibleName(QStringLiteral("Topic"));
    // The scroll area takes ownership. The column's layout has to exist before this call, or the
    // column would not show.
    m_page->setWidget(column);
    // A page narrower than the window keeps to the leading edge.
    m_page->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // The column follows the viewport's width up to its maximum, so long lines wrap and no
    // sideways scrolling is needed.
    m_page->setWidgetResizable(true);
    m_page->setFrameShape(QFrame::NoFrame);
    m_page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_page->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_placeholder = makePlaceholder(m_detail);
    m_detail->addWidget(m_page);
    m_detail->addWidget(m_placeholder);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_sidebar);
    splitter->addWidget(m_detail);
    splitter->setStretchFactor(1, 1);
    // At the minimum width of 620 this gives 190 to the sidebar and 430 to the page; the stretch
    // factor above sends further width to the page.
    splitter->setSizes({sidebarIdealWidth, minimumSize.width() - sidebarIdealWidth});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(m_sidebar, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = m_sidebar->selectedItems();
        m_selection = chosen.isEmpty()
                          ? std::nullopt
                          : std::optional<QString>(chosen.first()->data(Qt::UserRole).toString());
        showSelection();
    });
    setSelection(m_selection);
}

void HelpView::setSelection(std::optional<QString> id) {
    m_selection = std::move(id);
    // Without the blocker, clearSelection would run the handler above with nothing chosen, and the
    // id just stored would be replaced by nullopt before the loop could look for it.
    const QSignalBlocker quiet(m_sidebar);
    m_sidebar->clearSelection();
    for (int row = 0; m_selection && row < m_sidebar->count(); ++row) {
        QListWidgetItem* item = m_sidebar->item(row);
        if (item->data(Qt::UserRole).toString() == *m_selection) {
            item->setSelected(true);
            m_sidebar->setCurrentItem(item);
            break;
        }
    }
    showSelection();
}

// An id that finds no topic leaves the old texts in the hidden page and only switches the stack.
void HelpView::showSelection() {
    const HelpTopic* topic = m_selection ? HelpTopic::lookup(*m_selection) : nullptr;
    if (!topic) {
        m_detail->setCurrentWidget(m_placeholder);
        return;
    }
    m_title->setText(topic->title);
    // The lines keep their breaks; an address is copied as it reads, so it may break like a word.
    m_body->setText(QStringLiteral("<div style=\"white-space:pre-wrap\">%1</div>")
                        .arg(linkedText(topic->body, AddressBreaks::asTheTextDoes)));
    m_body->setAccessibleName(topic->body);
    // The page is reused for each topic, so it would otherwise open at the previous topic's scroll
    // position.
    m_page->verticalScrollBar()->setValue(0);
    m_detail->setCurrentWidget(m_page);
}

} // namespace quorvelle::ui
