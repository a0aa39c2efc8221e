/*
 * Shows the library's Recipes in a searchable table, with commands for the selected one and a list
 * of damaged files below. m_selection, a Recipe id, is what the command buttons act on; the
 * table's own selection is brought in line with it by followSelection. Changes are asked of the
 * Recipe state, whose signals then refresh the rows, the buttons and the error text. While the
 * code itself changes rows or selection, m_restoringSelection is set, so the selection handler
 * does not mistake that for the user's choice. Reads that take time go through callbacks or
 * m_jobs.
 */
#include "ui/recipes/RecipeManagerView.h"

#include "core/text/PathNames.h"
#include "core/text/ShownNames.h"
#include "state/AppState.h"
#include "state/recipes/RecipeState.h"
#include "ui/kit/Alerts.h"
#include "ui/kit/ElidedText.h"
#include "ui/kit/Icons.h"
#include "ui/kit/OpeningFailures.h"
#include "ui/kit/Style.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/recipes/RecipeDetailView.h"
#include "ui/recipes/RecipeFilePanels.h"
#include "ui/recipes/RecipeManagerModel.h"
#include "ui/recipes/RecipeSheetParts.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvelle::ui {

namespace {

// One source for the text, so the width measured in paint and the text drawn there agree.
QString builtInBadgeText() {
    return QStringLiteral("Built-in");
}

// The name cell: the name, a "Built-in" capsule for the built-in Recipes, and the orange warning of a
// Recipe this version cannot fully run.
class RecipeNameDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style draws the cell first, with its background and selection but no text; the name,
    // capsule and warning icon are then drawn over it from left to right. Drawing the text here is
    // what leaves room to shorten the name before the badges.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        const QString name = base.text;
        // The name is kept in a copy and cleared here, or the style would draw it too, under the
        // text painted below.
        base.text.clear();
        QStyle* style = base.widget ? base.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);

        const bool builtIn = index.data(RecipeManagerModel::builtInRole).toBool();
        const bool incompatible = index.data(RecipeManagerModel::incompatibleRole).toBool();
        const QFont badgeFont = textFont(TextStyle::caption2);
        const QFontMetrics badgeMetrics(badgeFont);
        // The text plus 10 for the capsule's padding plus the gap of 6 after it; 0 when there is
        // no badge. A text 40 wide gives 56, of which the capsule itself takes 50.
        const int badgeWidth =
            builtIn ? badgeMetrics.horizontalAdvance(builtInBadgeText()) + 10 + spacing : 0;
        const int iconWidth = incompatible ? iconSide + spacing : 0;
        QRect area = option.rect.adjusted(4, 0, -4, 0);
        const QPalette::ColorRole textRole =
            option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;

        // The pen, font and antialiasing hint change below, and the painter is shared with the
        // cells painted after this one, so its state is put back at the end.
        painter->save();
        // The name gets what the badges leave. With 200 of width, a badge of 56 and an icon of 18,
        // it has 126. The lower limit of 0 covers a column narrower than its badges.
        const QString shown = elidedToFit(option.fontMetrics, name, Qt::ElideRight,
                                          std::max(0, area.width() - badgeWidth - iconWidth));
        painter->setPen(option.palette.color(textRole));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        // Measured from the shortened text, so the badges follow the name closely instead of
        // standing at the right edge.
        int x = area.left() + option.fontMetrics.horizontalAdvance(shown) + spacing;
        if (builtIn) {
            const QRect capsule(x, area.center().y() - (badgeMetrics.height() + 2) / 2, badgeWidth - spacing,
                                badgeMetrics.height() + 2);
            QPainterPath path;
            path.addRoundedRect(capsule, capsule.height() / 2.0, capsule.height() / 2.0);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->fillPath(path, toneColour(Tone::quaternary, option.palette));
            painter->setFont(badgeFont);
            painter->drawText(capsule, Qt::AlignCenter, builtInBadgeText());
            x += badgeWidth;
        }
        // x has already moved past the capsule if there was one, so the icon stands after it, or
        // directly after the name.
        if (incompatible) {
            const QRect icon(x, area.center().y() - iconSide / 2, iconSide, iconSide);
            symbolIcon(QStringLiteral("exclamationmark.triangle.fill"),
                       toneColour(Tone::warning, option.palette))
                .paint(painter, icon);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(80, 0);
    }

private:
    static constexpr int spacing = 6;
    static constexpr int iconSide = 12;
};

// The object name is more than a label for the action row: button finds its buttons by it.
// Auto-default is off so that Return in the search field does not set off a command.
QPushButton* actionButton(const QString& title, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    applyControlSize(*button, ControlSize::small);
    return button;
}

} // namespace

// The sentences build on each other. Unsaved changes are mentioned only when the Recipe being
// deleted is the loaded one; deleting another one gives just the sentence about the Trash, even if
// there are unsaved changes.
QString deleteConfirmationMessage(const QUuid& id, const std::optional<Recipe>& loaded,
                                  bool hasUnsavedChanges) {
    QStringList sentences{QStringLiteral("The Recipe file moves to the Trash.")};
    if (loaded && loaded->id == id) {
        sentences << QStringLiteral(
            "It is currently loaded. Your steps stay as they are, without a saved Recipe.");
        if (hasUnsavedChanges)
            sentences << QStringLiteral("Your unsaved changes are kept.");
    }
    return sentences.join(u' ');
}

// m_noResults is created on m_table's viewport, so m_table must be declared before it: members are
// initialized in the order of declaration. The body then builds the widgets, connects them, and
// lastly takes over the present state and asks for a reload.
RecipeManagerView::RecipeManagerView(AppState& appState, UiServices services, QWidget* parent)
    : QDialog(parent)
    , m_appState(appState)
    , m_services(services)
    , m_model(new RecipeManagerModel(this))
    , m_rows(new RecipeManagerRows(this))
    , m_exporter(new RecipeExporter(appState, services.fileDialogs, this))
    , m_search(new QLineEdit(this))
    , m_table(new QTableView(this))
    , m_noResults(new QLabel(m_table->viewport()))
    , m_damagedSection(new QWidget(this))
    , m_damagedRows(new QVBoxLayout)
    , m_error(new QLabel(this)) {
    setObjectName(QStringLiteral("recipeManager"));
    setWindowTitle(QStringLiteral("Recipes"));
    setFixedSize(sheetSize);
    m_rows->setSourceModel(m_model);

    m_search->setObjectName(QStringLiteral("recipeSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search Recipes"));
    m_search->setAccessibleName(QStringLiteral("Search Recipes"));
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(260);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(10, 10, 10, 10);
    searchRow->addWidget(m_search, 1);
    searchRow->addStretch(0);

    m_table->setObjectName(QStringLiteral("recipeTable"));
    m_table->setModel(m_rows);
    // A view does not take ownership of its delegate, so the table is given as the parent to have
    // it deleted along with it.
    m_table->setItemDelegateForColumn(RecipeManagerModel::name, new RecipeNameDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the buttons; the arrows move within the table.
    m_table->setTabKeyNavigation(false);
    m_table->setAccessibleName(QStringLiteral("Recipes"));
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(40);
    header->setSectionResizeMode(RecipeManagerModel::name, QHeaderView::Stretch);
    header->setSectionResizeMode(RecipeManagerModel::steps, QHeaderView::Fixed);
    header->setSectionResizeMode(RecipeManagerModel::requiredTools, QHeaderView::Interactive);
    header->setSectionResizeMode(RecipeManagerModel::modified, QHeaderView::Interactive);
    header->resizeSection(RecipeManagerModel::steps, 44);
    header->resizeSection(RecipeManagerModel::requiredTools, 180);
    // Wide enough for the longest date with its time.
    header->resizeSection(
        RecipeManagerModel::modified,
        std::max(140,
                 m_table->fontMetrics().horizontalAdvance(QStringLiteral("May 30, 2026 at 10:30 PM")) + 16));
    // Sorting goes through sortBy and not through the view's built-in sorting, which would let a
    // click sort by columns that have no sort value.
    connect(header, &QHeaderView::sectionClicked, this, &RecipeManagerView::sortBy);

    // The platform's "no results" look for a search that keeps nothing, over the empty table.
    m_noResults->setObjectName(QStringLiteral("noSearchResults"));
    m_noResults->setTextFormat(Qt::PlainText);
    m_noResults->setAlignment(Qt::AlignCenter);
    m_noResults->setWordWrap(true);
    applyTone(*m_noResults, Tone::secondary);
    m_noResults->hide();

    auto* damagedLayout = new QVBoxLayout(m_damagedSection);
    damagedLayout->setContentsMargins(10, 10, 10, 10);
    damagedLayout->setSpacing(4);
    auto* heading = new QLabel(QStringLiteral("Damaged Files"), m_damagedSection);
    heading->setObjectName(QStringLiteral("damagedFilesHeading"));
    applyTextStyle(*heading, TextStyle::caption, Tone::secondary, QFont::DemiBold);
    damagedLayout->addWidget(heading);
    m_damagedRows->setContentsMargins(0, 0, 0, 0);
    m_damagedRows->setSpacing(4);
    damagedLayout->addLayout(m_damagedRows);
    // The heading and rows are wrapped in an outer block together with a divider. Up to the
    // reassignment below, m_damagedSection means the inner widget; afterwards it means this block.
    // Code that fills the inner layout has to run before that.
    auto* damagedBlock = new QWidget(this);
    damagedBlock->setObjectName(QStringLiteral("damagedFiles"));
    auto* blockLayout = new QVBoxLayout(damagedBlock);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(0);
    blockLayout->addWidget(makeDivider(damagedBlock));
    blockLayout->addWidget(m_damagedSection);
    m_damagedSection = damagedBlock; // shown and hidden with the divider above it

    m_error->setObjectName(QStringLiteral("managerError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    applyTextStyle(*m_error, TextStyle::caption, Tone::failed);
    m_error->setMaximumHeight(2 * m_error->fontMetrics().lineSpacing()); // two lines, the rest in its tooltip
    m_error->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_error->hide();

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(10, 10, 10, 10);
    actions->setSpacing(8);
    QPushButton* load = actionButton(QStringLiteral("Load"), QStringLiteral("load"), this);
    QPushButton* duplicate = actionButton(QStringLiteral("Duplicate"), QStringLiteral("duplicate"), this);
    QPushButton* rename = actionButton(QStringLiteral("Rename…"), QStringLiteral("rename"), this);
    QPushButton* exportButton = actionButton(QStringLiteral("Export…"), QStringLiteral("export"), this);
    QPushButton* remove = actionButton(QStringLiteral("Delete…"), QStringLiteral("delete"), this);
    remove->setFlat(true);
    QPushButton* details = actionButton(QStringLiteral("View Details"), QStringLiteral("viewDetails"), this);
    QPushButton* done = actionButton(QStringLiteral("Done"), QStringLiteral("done"), this);
    for (QPushButton* button : {load, duplicate, rename, exportButton, remove})
        actions->addWidget(button);
    actions->addStretch(1);
    actions->addWidget(m_error, 1);
    actions->addWidget(details);
    actions->addWidget(done);

    // Each command takes its Recipe at the click.
    connect(load, &QPushButton::clicked, this, [this] {
        // The local button variable named load hides the method of that name, hence the explicit
        // this. The same goes for duplicate.
        if (m_selection)
            this->load(*m_selection);
    });
    connect(duplicate, &QPushButton::clicked, this, [this] {
        if (m_selection)
            this->duplicate(*m_selection);
    });
    // The summary is looked up at the click, so the dialog starts from the name in the current
    // listing, and a Recipe that has left it opens nothing.
    connect(rename, &QPushButton::clicked, this, [this] {
        if (const auto summary = selectedSummary())
            beginRename(*summary);
    });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        if (const auto summary = selectedSummary())
            exportRecipe(*summary);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (const auto summary = selectedSummary())
            beginDelete(*summary);
    });
    connect(details, &QPushButton::clicked, this, [this] {
        if (m_selection)
            openDetails(*m_selection);
    });
    connect(done, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(searchRow);
    layout->addWidget(makeDivider(this));
    layout->addWidget(m_table, 1);
    layout->addWidget(m_damagedSection);
    layout->addWidget(makeDivider(this));
    layout->addLayout(actions);

    // Filtering out the selected row changes the table's selection, and without the flag that
    // would clear m_selection. With it, selecting "Soup", searching for "bread" and clearing the
    // search brings back the selection on "Soup".
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_restoringSelection = true;
        m_rows->setSearchText(text);
        m_restoringSelection = false;
        followSelection();
        updatePlaceholder();
    });
    // This selection model comes into being with setModel, so the connection has to follow that
    // call. The handler turns the user's choice of a row into an id, which stays valid when rows
    // are sorted or filtered.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_restoringSelection)
            return;
        const QModelIndexList rows = m_table->selectionModel()->selectedRows();
        m_selection = rows.isEmpty()
                          ? std::nullopt
                          : std::optional<QUuid>(rows.front().data(RecipeManagerModel::idRole).toUuid());
        updateActions();
    });
    // Delete on the table asks, as Delete… does; in the search field the key stays with the text.
    m_table->installEventFilter(this);
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            this->load(index.data(RecipeManagerModel::idRole).toUuid());
    });
    // The menu belongs to the row under the pointer, whose id is read from the index, rather than
    // to m_selection. A point below the last row gives an invalid index and no menu. The position
    // is in viewport coordinates, so the viewport maps it to the screen.
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint& point) {
        const QModelIndex index = m_table->indexAt(point);
        if (!index.isValid())
            return;
        QMenu* menu = makeContextMenu(index.data(RecipeManagerModel::idRole).toUuid(), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_table->viewport()->mapToGlobal(point));
    });

    RecipeState& recipes = appState.recipeState();
    connect(&recipes, &RecipeState::listingChanged, this, &RecipeManagerView::followListing);
    connect(&recipes, &RecipeState::loadedRecipeChanged, this, &RecipeManagerView::updateActions);
    connect(&recipes, &RecipeState::lastErrorChanged, this, &RecipeManagerView::followError);
    // An error shown here does not outlive the sheet.
    connect(this, &QDialog::finished, &recipes, [&recipes] { recipes.setLastError(std::nullopt); });
    // Takes over the listing and error that already exist, without waiting for a signal to
    // announce them.
    followListing();
    followError();
    // The folder is read again each time the sheet opens; until then it shows what is known.
    recipes.reloadLibrary();
}

RecipeManagerView::~RecipeManagerView() = default;

// The search is limited to direct children because names can recur deeper down, in dialogs or
// damaged-file rows. An unknown name gives null, and updateActions uses the result without a
// check, so names there must match those set in the constructor.
QPushButton* RecipeManagerView::button(const QString& objectName) const {
    return findChild<QPushButton*>(objectName, Qt::FindDirectChildrenOnly);
}

// Replaces the rows and keeps the selection by id. The order matters: the shown ids are recorded
// before the model changes, since the old position of a vanished Recipe cannot be found
// afterwards.
void RecipeManagerView::followListing() {
    const std::vector<QUuid> before = shownIDs();
    // Stays at the end when nothing is selected or the search hides the selected Recipe. A hidden
    // one that vanishes therefore has no successor, and the selection becomes empty.
    const auto selectedRow =
        m_selection ? std::find(before.begin(), before.end(), *m_selection) : before.end();
    m_restoringSelection = true;
    m_model->setSummaries(m_appState.recipeState().summaries());
    m_restoringSelection = false;
    // A selected Recipe that left the listing (deleted, or its file gone) hands the selection to the row
    // that took its place, so the commands never act on a Recipe that is no longer there.
    if (m_selection && !selectedSummary()) {
        // The old position is limited to the last new row. With A, B, C shown and B deleted,
        // position 1 now holds C, which is selected. With C deleted, position 2 becomes 1 and B is
        // selected. When no row is left, nothing is selected.
        const std::vector<QUuid> after = shownIDs();
        m_selection.reset();
        if (selectedRow != before.end() && !after.empty())
            m_selection = after[std::min<std::size_t>(selectedRow - before.begin(), after.size() - 1)];
    }
    followSelection();
    rebuildDamagedFiles();
    updatePlaceholder();
}

// Finds the row by id among those shown. If the search hides it, the table's selection is cleared
// but m_selection is kept, so the row can be selected again once it reappears.
void RecipeManagerView::followSelection() {
    // The table shows the selected Recipe's row when it is among the rows; the selection itself stays.
    m_restoringSelection = true;
    QModelIndex row;
    if (m_selection)
        for (int index = 0; index < m_rows->rowCount(); ++index)
            if (m_rows->index(index, 0).data(RecipeManagerModel::idRole).toUuid() == *m_selection)
                row = m_rows->index(index, 0);
    if (row.isValid()) {
        // ClearAndSelect replaces an earlier selection, and Rows extends it from the first column
        // to the whole row. The current index is then set with NoUpdate, which moves the keyboard
        // position without altering this selection.
        m_table->selectionModel()->select(row,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // A rename or a new listing can sort the row elsewhere: the keyboard and the view go with it.
        m_table->selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
        m_table->scrollTo(row);
    } else
        m_table->selectionModel()->clearSelection();
    // The handler returned early while the flag was set, so the buttons are updated here by hand.
    // The flag is a plain switch and does not nest: callers clear their own before calling this
    // method.
    m_restoringSelection = false;
    updateActions();
}

// The id is not checked against the listing. One that is not found leaves the table without a
// selection and the command buttons disabled.
void RecipeManagerView::select(const std::optional<QUuid>& id) {
    m_selection = id;
    followSelection();
}

// Searches the full listing, not the filtered rows: a selected Recipe hidden by the search still
// counts, and its commands stay enabled. The result is a copy, so it outlives a change of the
// listing.
std::optional<RecipeSummary> RecipeManagerView::selectedSummary() const {
    if (!m_selection)
        return std::nullopt;
    for (const RecipeSummary& summary : m_appState.recipeState().summaries())
        if (summary.id == *m_selection)
            return summary;
    return std::nullopt;
}

// In the order on screen, after search and sorting, so a position here is a row in the table.
std::vector<QUuid> RecipeManagerView::shownIDs() const {
    std::vector<QUuid> ids;
    for (int index = 0; index < m_rows->rowCount(); ++index)
        ids.push_back(m_rows->index(index, 0).data(RecipeManagerModel::idRole).toUuid());
    return ids;
}

// Built-in Recipes can be loaded, duplicated, exported and viewed, but not renamed or deleted.
// With no selected summary, both groups are disabled.
void RecipeManagerView::updateActions() {
    const std::optional<RecipeSummary> summary = selectedSummary();
    const bool userRecipe = summary && !summary->isBuiltIn;
    for (const char* name : {"load", "duplicate", "export", "viewDetails"})
        button(QLatin1String(name))->setEnabled(summary.has_value());
    for (const char* name : {"rename", "delete"})
        button(QLatin1String(name))->setEnabled(userRecipe);
}

// A search must be active for the text to show; an empty library without one leaves the table
// blank. The label is in no layout, so it is given the viewport's rectangle here.
void RecipeManagerView::updatePlaceholder() {
    const bool show = m_rows->rowCount() == 0 && !m_rows->searchText().isEmpty();
    m_noResults->setText(QStringLiteral("No Results for “") + m_rows->searchText() + QStringLiteral("”"));
    m_noResults->setGeometry(m_table->viewport()->rect());
    m_noResults->setVisible(show);
}

void RecipeManagerView::followError() {
    const std::optional<QString>& error = m_appState.recipeState().lastError();
    m_error->setText(error.value_or(QString()));
    m_error->setToolTip(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

// Clicking Name sorts it ascending, and a second click descending. Modified then starts ascending
// again, as does Name when it is clicked after that, because the direction turns only for the
// column already sorted by.
void RecipeManagerView::sortBy(int column) {
    QHeaderView* header = m_table->horizontalHeader();
    if (!RecipeManagerRows::isSortable(column)) {
        // The other columns keep the order; the header's mark stays where it was.
        header->setSortIndicator(m_rows->sortColumn(), m_rows->sortOrder());
        return;
    }
    // A first click sorts ascending, another on the same header turns the direction round.
    const Qt::SortOrder order = m_rows->sortColumn() == column && m_rows->sortOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    // The proxy holds the order and the header only displays it, so both are set from the same two
    // values. The mark is switched on here because there is nothing to show before the first sort.
    m_rows->sort(column, order);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, order);
}

// Removes the old rows and builds new ones from the current list; followListing calls it whenever
// the listing changes.
void RecipeManagerView::rebuildDamagedFiles() {
    // takeAt hands over the layout item but not its widget, so the two are deleted separately.
    // Deleting the row widget takes its labels, buttons and their connections with it.
    while (QLayoutItem* item = m_damagedRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<CorruptRecipeFile>& files = m_appState.recipeState().corruptFiles();
    for (const CorruptRecipeFile& file : files) {
        // The block is the first parent; adding the row to m_damagedRows moves it to the inner
        // widget that holds that layout.
        auto* row = new QWidget(m_damagedSection);
        row->setObjectName(QStringLiteral("damagedFile"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        auto* symbol = new SymbolLabel(12, row);
        symbol->setSymbol(QStringLiteral("exclamationmark.octagon"), Tone::failed);
        symbol->setAccessibleName(QString());
        const QString fileName = displayText(file.fileURL.filename());
        auto* name = new QLabel(fileName, row);
        name->setObjectName(QStringLiteral("damagedFileName"));
        name->setTextFormat(Qt::PlainText);
        name->setToolTip(fileName);
        name->setFont(textFont(TextStyle::caption));
        auto* reason = new QLabel(row);
        reason->setObjectName(QStringLiteral("damagedFileReason"));
        reason->setTextFormat(Qt::PlainText);
        reason->setToolTip(file.reason);
        applyTextStyle(*reason, TextStyle::caption, Tone::secondary);
        // Ignored leaves the text's own width out of the layout, so a long reason gets the space
        // left over instead of pushing the buttons out. The tooltip holds the whole text.
        reason->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        reason->setText(file.reason);
        QPushButton* reveal = actionButton(QStringLiteral("Reveal"), QStringLiteral("reveal"), row);
        QPushButton* remove = actionButton(QStringLiteral("Remove"), QStringLiteral("remove"), row);
        applyControlSize(*reveal, ControlSize::mini);
        applyControlSize(*remove, ControlSize::mini);
        // The path is captured by value: the click comes later, when the list that file refers to
        // may have been replaced.
        connect(reveal, &QPushButton::clicked, this,
                [this, path = file.fileURL] { revealDamagedFile(path); });
        connect(remove, &QPushButton::clicked, this,
                [this, path = file.fileURL] { removeDamagedFile(path); });
        rowLayout->addWidget(symbol);
        rowLayout->addWidget(name);
        rowLayout->addWidget(reason, 1);
        rowLayout->addWidget(reveal);
        rowLayout->addWidget(remove);
        m_damagedRows->addWidget(row);
    }
    // Hides the divider and heading along with the rows when no file is damaged.
    m_damagedSection->setVisible(!files.empty());
}

// An id that is no longer listed gives a menu without entries, not null, so callers can use the
// result directly. Built-in Recipes get Load, Duplicate and Export.
QMenu* RecipeManagerView::makeContextMenu(const QUuid& id, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("recipeContextMenu"));
    std::optional<RecipeSummary> found;
    for (const RecipeSummary& summary : m_appState.recipeState().summaries())
        if (summary.id == id)
            found = summary;
    if (!found)
        return menu;
    // The entries hold copies of this summary, since the listing may change while the menu is
    // open.
    const RecipeSummary summary = *found;
    const bool user = !summary.isBuiltIn;
    const auto add = [this, menu](const char* name, const QString& title, auto action) {
        QAction* item = menu->addAction(title);
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, this, action);
    };
    add("load", QStringLiteral("&Load"), [this, id] { load(id); });
    // The letter after the ampersand is the entry's key. Duplicate uses U because D belongs to
    // Delete, and the letters must stay distinct within the menu.
    add("duplicate", QStringLiteral("D&uplicate"), [this, id] { duplicate(id); });
    if (user) {
        add("rename", QStringLiteral("&Rename…"), [this, summary] { beginRename(summary); });
        add("revealRecipeFile", QStringLiteral("Reveal Recipe &File"), [this, id] { revealRecipeFile(id); });
    }
    add("export", QStringLiteral("&Export…"), [this, summary] { exportRecipe(summary); });
    if (user) {
        menu->addSeparator();
        add("delete", QStringLiteral("&Delete…"), [this, summary] { beginDelete(summary); });
    }
    return menu;
}

// Closing comes first for another reason too: done emits finished, which clears the Recipe state's
// last error. An error set by the switch afterwards is not wiped by that.
void RecipeManagerView::load(const QUuid& id) {
    // The sheet closes whatever the switch then does: it may ask about unsaved steps, or do nothing
    // during a run.
    done(QDialog::Accepted);
    m_appState.requestRecipeSwitch(RecipeSwitchDestination::recipe(id));
}

void RecipeManagerView::duplicate(const QUuid& id) {
    m_appState.recipeState().duplicateRecipe(id);
}

// The built-in check is repeated here although the button and menu already leave those Recipes
// out. The dialog is opened without blocking, so the id is captured for the click that comes
// later.
void RecipeManagerView::beginRename(const RecipeSummary& summary) {
    if (summary.isBuiltIn)
        return;
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("renameRecipeDialog"));
    dialog->setWindowTitle(QStringLiteral("Rename Recipe"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* title = new QLabel(QStringLiteral("Rename Recipe"), dialog);
    applyTextStyle(*title, TextStyle::headline);
    auto* field = new QLineEdit(summary.name, dialog);
    field->setObjectName(QStringLiteral("renameField"));
    field->setPlaceholderText(QStringLiteral("Name"));
    field->selectAll();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    auto* confirm = new QPushButton(QStringLiteral("Rename"), dialog);
    confirm->setObjectName(QStringLiteral("confirmRename"));
    // As the default button it is clicked by Return in the text field; with the old name selected,
    // typing a new one and pressing Return is enough.
    confirm->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(field);
    layout->addLayout(buttons);
    dialog->setFixedWidth(300);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The Recipe state trims the name and refuses one that is empty or too long; the dialog checks nothing.
    connect(confirm, &QPushButton::clicked, dialog, [this, dialog, field, id = summary.id] {
        // The dialog closes right after the request, whatever becomes of the name. The field is
        // read before that, while the dialog still exists.
        m_appState.recipeState().renameRecipe(id, field->text());
        dialog->accept();
    });
    m_renameDialog = dialog;
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

// Handles keys for the table alone; returning true stops the table and the dialog from seeing them
// as well. Other keys go on to the base class.
bool RecipeManagerView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Without modifiers only, so Shift+Delete and the like pass through. The key is consumed
        // even when nothing is selected; a built-in Recipe gets no question, because beginDelete
        // returns for it.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            if (const auto summary = selectedSummary())
                beginDelete(*summary);
            return true;
        }
        // Return on a row does what a double-click does, rather than the dialog's default button.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            // Uses the current row, where the keyboard is, and reads the id from it as the
            // double-click does.
            if (const QModelIndex current = m_table->currentIndex(); current.isValid())
                load(current.data(RecipeManagerModel::idRole).toUuid());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The message describes the loaded Recipe and its unsaved changes as they are when the question
// opens. The deletion happens later, in the button's action, which holds the id rather than the
// summary.
void RecipeManagerView::beginDelete(const RecipeSummary& summary) {
    if (summary.isBuiltIn)
        return;
    RecipeState& recipes = m_appState.recipeState();
    QMessageBox* alert = makeAlert(
        QStringLiteral("deleteRecipeConfirmation"),
        QStringLiteral("Delete “") + shownName(summary.name) + QStringLiteral("”?"),
        deleteConfirmationMessage(summary.id, recipes.loadedRecipe(), recipes.hasUnsavedChanges()), this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Return and Escape cancel; moving to the Trash takes a click or its own key.
    addAlertButton(*alert, QStringLiteral("Move to &Trash"), QMessageBox::DestructiveRole,
                   QStringLiteral("moveToTrash"), [&recipes, id = summary.id] { recipes.deleteRecipe(id); });
    QPushButton* cancel =
        addAlertButton(*alert, QStringLiteral("Cancel"), QMessageBox::RejectRole, QStringLiteral("cancel"));
    alert->setEscapeButton(cancel);
    alert->setDefaultButton(cancel);
    m_deleteConfirmation = alert;
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

// The path arrives through a callback. Nothing happens if there is no file or if this view has
// been destroyed by then, since the guarded pointer is null in that case.
void RecipeManagerView::revealRecipeFile(const QUuid& id) {
    FileManager& fileManager = m_services.fileManager;
    m_appState.recipeState().fileURLForRecipe(
        id, [&fileManager, guard = QPointer<QWidget>(this)](std::optional<std::filesystem::path> file) {
            if (file && guard)
                revealInFileManager(fileManager, {keyText(*file)}, *guard);
        });
}

// Hands over the name as stored; the exporter turns it into a file name for the panel.
void RecipeManagerView::exportRecipe(const RecipeSummary& summary) {
    m_exporter->exportLibraryRecipe(summary.id, summary.name, this);
}

void RecipeManagerView::openDetails(const QUuid& id) {
    // Read again from its file, with its migration and compatibility findings; a Recipe that cannot be
    // opened shows nothing.
    m_jobs.await(m_appState.recipeState().library().openRecipe(id),
                 [this](std::expected<OpenedRecipe, RecipeLibraryFailure> opened) {
                     if (!opened)
                         return;
                     // A sheet left from an earlier request is closed before the new one opens, so
                     // two requests in a row do not stack their sheets.
                     if (m_detailSheet)
                         m_detailSheet->close();
                     auto* sheet = new RecipeDetailView(std::move(*opened), this);
                     // The sheet is deleted once closed; it owns the opened Recipe that was moved
                     // into it, so nothing else has to be released.
                     sheet->setAttribute(Qt::WA_DeleteOnClose);
                     sheet->setWindowModality(Qt::WindowModal);
                     m_detailSheet = sheet;
                     sheet->open();
                 });
}

void RecipeManagerView::revealDamagedFile(const std::filesystem::path& file) {
    revealInFileManager(m_services.fileManager, {keyText(file)}, *this);
}

void RecipeManagerView::removeDamagedFile(const std::filesystem::path& file) {
    // No question: the file is unreadable anyway. A failure leaves the row after the reload.
    RecipeState& recipes = m_appState.recipeState();
    // The result is not examined, since the reload runs after success and failure alike. The
    // callback refers to the Recipe state and not to this view, and the row goes when the new
    // listing reaches rebuildDamagedFiles.
    m_jobs.await(recipes.library().deleteCorruptFile(file), [&recipes](auto) { recipes.reloadLibrary(); });
}

} // namespace quorvelle::ui
