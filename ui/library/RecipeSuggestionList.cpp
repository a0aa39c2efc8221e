/*
 * Keeps the suggested Recipes in step with the file queue and the Recipe state. Their signals lead
 * to rebuild, which puts the work off while the list is hidden and otherwise passes fresh sections
 * to showSections. That compares them with m_shown and does nothing, changes the titles in place,
 * or builds a new page. The single m_actions widget serves both pages, so it has to be taken out
 * of the old page before that page is deleted and shown again in its new place.
 */
#include "ui/library/RecipeSuggestionList.h"

#include "recipes/RecipeSuggestions.h"
#include "state/AppState.h"
#include "state/files/FileQueueState.h"
#include "state/recipes/RecipeState.h"
#include "ui/kit/FocusChain.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/Style.h"
#include "ui/library/RecipeSuggestionRow.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvelle::ui {
namespace {

QLabel* sectionHeader(const QString& title, QWidget* parent) {
    auto* header = new QLabel(title, parent);
    header->setObjectName(QStringLiteral("recipeSuggestionHeader"));
    // Plain text keeps a title that contains markup characters from being read as rich text.
    header->setTextFormat(Qt::PlainText);
    header->setContentsMargins(12, 12, 12, 4);
    applyTextStyle(*header, TextStyle::caption, Tone::secondary);
    return header;
}

} // namespace

RecipeSuggestionList::RecipeSuggestionList(AppState& appState, QWidget* addStep, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_pages(new QStackedWidget(this))
    , m_promptPage(new QWidget(m_pages))
    , m_prompt(new QLabel(tr("Add a step to choose what happens to your files."), m_promptPage))
    , m_scrollArea(new QScrollArea(m_pages))
    , m_actions(new QWidget(this))
    , m_allRecipes(new LinkButton(tr("All Recipes…"), m_actions)) {
    setObjectName(QStringLiteral("recipeSuggestionList"));
    m_prompt->setObjectName(QStringLiteral("recipeSuggestionPrompt"));
    m_prompt->setWordWrap(true);
    m_prompt->setAlignment(Qt::AlignHCenter);
    applyTextStyle(*m_prompt, TextStyle::callout, Tone::secondary);

    m_allRecipes->setObjectName(QStringLiteral("allRecipesButton"));
    m_allRecipes->setToolTip(tr("Browse every Recipe"));
    applyControlSize(*m_allRecipes, ControlSize::small);
    connect(m_allRecipes, &QPushButton::clicked, this,
            [this] { m_appState.setLibraryTab(LibraryTab::recipes); });
    // From here the control belongs to m_actions and moves between the pages with it, so the
    // caller must not delete it or put it in another layout.
    addStep->setParent(m_actions);
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(10);
    actions->addWidget(addStep);
    actions->addWidget(m_allRecipes);

    auto* promptLayout = new QVBoxLayout(m_promptPage);
    promptLayout->setContentsMargins(20, 20, 20, 20);
    promptLayout->setSpacing(10);
    promptLayout->addStretch(1);
    promptLayout->addWidget(m_prompt);
    promptLayout->addStretch(1);

    m_scrollArea->setObjectName(QStringLiteral("recipeSuggestionScrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area itself is no Tab stop, which leaves the focus to the rows and buttons inside
    // it.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    keepFocusInView(*m_scrollArea);
    m_pages->addWidget(m_promptPage);
    m_pages->addWidget(m_scrollArea);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    // A change of files keeps m_shown, so a queue that leads to the same sections costs no new
    // widgets. The Recipe signals below clear it first and so force a full build.
    connect(&m_appState.fileQueue(), &FileQueueState::filesChanged, this, &RecipeSuggestionList::rebuild);
    const auto rebuildAll = [this] {
        m_shown.reset(); // a Recipe's row may show more than its section holds
        rebuild();
    };
    connect(&m_appState.recipeState(), &RecipeState::listingChanged, this, rebuildAll);
    connect(&m_appState.recipeState(), &RecipeState::recentIDsChanged, this, rebuildAll);
    // The widget isn't visible during construction, so this call only leaves m_stale set. The
    // first page is built by showEvent.
    rebuild();
}

bool RecipeSuggestionList::showsSuggestions() const {
    return m_pages->currentWidget() == m_scrollArea;
}

QStringList RecipeSuggestionList::sectionTitles() const {
    return m_sectionTitles;
}

void RecipeSuggestionList::showEvent(QShowEvent* event) {
    // Qt already counts the widget as visible when this event arrives, so rebuild gets past its
    // own visibility test. However many changes came in while the list was hidden, they lead to
    // one build here.
    QWidget::showEvent(event);
    if (m_stale)
        rebuild();
}

void RecipeSuggestionList::rebuild() {
    // Hidden behind the steps, the list waits until it shows again.
    m_stale = !isVisible();
    if (m_stale)
        return;
    showSections(makeRecipeSuggestionSectionsForKinds(m_appState.fileQueue().queuedKinds(),
                                                      m_appState.recipeState().summaries(),
                                                      m_appState.recipeState().recentIDs()));
}

void RecipeSuggestionList::showSections(std::vector<RecipeSuggestionSection> sections) {
    // An empty m_shown equals no vector, not even an empty one. The first call therefore always
    // goes on, and with no sections it still sets up the prompt page.
    if (m_shown == sections)
        return;
    // The same Recipes under other titles (another number of files): the headers change, nothing
    // else is built again.
    const auto sameButTitles = [&] {
        return m_shown && m_shown->size() == sections.size() &&
               std::ranges::equal(*m_shown, sections, [](const auto& a, const auto& b) {
                   // Titles are left out of this comparison on purpose: the order, IDs and Recipes
                   // must match for the existing rows to stay valid.
                   return a.id == b.id && a.recipes == b.recipes;
               });
    };
    if (sameButTitles()) {
        // m_sectionHeaders and m_sectionTitles hold one item for each section in the same order,
        // so one index serves all three. Keeping the rows also keeps the scroll position and the
        // focus.
        for (std::size_t i = 0; i < sections.size(); ++i) {
            m_sectionHeaders[i]->setText(sections[i].title);
            m_sectionTitles[static_cast<qsizetype>(i)] = sections[i].title;
        }
        m_shown = std::move(sections);
        return;
    }
    // Copied rather than moved, since the sections are still read below to build the page.
    m_shown = sections;
    // The actions leave the old page before it goes.
    m_actions->setParent(this);
    if (QWidget* old = m_scrollArea->takeWidget()) {
        old->hide();
        old->deleteLater(); // a row being clicked may be what changed the list
    }
    // These hold plain pointers into the page that is about to be deleted, so they must be emptied
    // before anyone can ask for rows() again.
    m_rows.clear();
    m_sectionTitles.clear();
    m_sectionHeaders.clear();

    if (sections.empty()) {
        auto* promptLayout = static_cast<QVBoxLayout*>(m_promptPage->layout());
        // The prompt layout holds a stretch, the prompt and a stretch at 0, 1 and 2, so index 2
        // puts the actions right under the prompt. Qt's layouts drop a child that gets another
        // parent, which is why the count is back to three each time.
        promptLayout->insertWidget(2, m_actions, 0, Qt::AlignHCenter);
        // Changing a widget's parent hides it, so the actions need an explicit show here and on
        // the other page.
        m_actions->show();
        m_pages->setCurrentWidget(m_promptPage);
        return;
    }

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const RecipeSuggestionSection& section : sections) {
        m_sectionHeaders.push_back(sectionHeader(section.title, content));
        column->addWidget(m_sectionHeaders.back());
        m_sectionTitles << section.title;
        for (const RecipeSummary& summary : section.recipes) {
            auto* row = new RecipeSuggestionRow(m_appState, summary, content);
            auto* inset = new QHBoxLayout;
            inset->setContentsMargins(6, 0, 6, 0);
            inset->addWidget(row);
            column->addLayout(inset);
            m_rows.push_back(row);
        }
    }
    auto* line = new QFrame(content);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    auto* lineInset = new QVBoxLayout;
    lineInset->setContentsMargins(12, 10, 12, 0);
    lineInset->addWidget(line);
    column->addLayout(lineInset);
    // This header isn't added to m_sectionHeaders: it belongs to no section, and an extra entry
    // would break the match by index.
    column->addWidget(sectionHeader(tr("Or build your own"), content));
    auto* actionsInset = new QHBoxLayout;
    actionsInset->setContentsMargins(12, 2, 12, 14);
    // As a child of content the actions would be deleted along with it, hence the move to this
    // list at the next build.
    m_actions->setParent(content);
    actionsInset->addWidget(m_actions);
    actionsInset->addStretch(1);
    column->addLayout(actionsInset);
    column->addStretch(1);
    m_actions->show();
    // The scroll area takes ownership of content here, once its layout is complete.
    m_scrollArea->setWidget(content);
    m_pages->setCurrentWidget(m_scrollArea);
    // The new rows are Tab stops where they are shown, not after the rest of the window.
    placeInFocusChain(*m_scrollArea, {content});
}

} // namespace quorvelle::ui
