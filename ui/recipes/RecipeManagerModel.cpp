/*
 * Supplies the Recipe manager's table and the order and choice of its rows. RecipeManagerModel
 * holds the summaries in listing order and answers by role and column; RecipeManagerRows sits on
 * top, drops rows that do not match the search and sorts the rest. The sort reads raw values
 * through sortRole, apart from the texts made for display. A model row is the index into the
 * summaries, and the filter relies on that.
 */
#include "ui/recipes/RecipeManagerModel.h"

#include "core/text/LocaleNumbers.h"
#include "core/text/ShownNames.h"
#include "ui/kit/Style.h"
#include "ui/recipes/RecipeSheetParts.h"

#include <QApplication>
#include <QFont>
#include <algorithm>

namespace quorvelle::ui {

RecipeManagerModel::RecipeManagerModel(QObject* parent) : QAbstractTableModel(parent) {}

// An unchanged listing returns early, because a model reset makes attached views drop their
// selection and current row.
void RecipeManagerModel::setSummaries(std::vector<RecipeSummary> summaries) {
    if (summaries == m_summaries)
        return;
    beginResetModel();
    m_summaries = std::move(summaries);
    endResetModel();
}

// A valid parent is a cell, and cells have no children: a table model must answer 0 there.
int RecipeManagerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_summaries.size());
}

int RecipeManagerModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column::columns;
}

QString RecipeManagerModel::incompatibleHelp() {
    return QStringLiteral("Contains steps this version of Quorvelle can't run");
}

// The index check comes first because the row is used as a subscript without a further test. An
// invalid index gets an empty value.
QVariant RecipeManagerModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RecipeSummary& summary = m_summaries[static_cast<std::size_t>(index.row())];
    const bool incompatible = summary.unknownActionCount > 0 || summary.invalidActionCount > 0;
    // These roles are answered before the column is looked at, so a caller can ask whichever cell
    // was clicked for the Recipe's id.
    switch (role) {
    case idRole:
        return summary.id;
    case builtInRole:
        return summary.isBuiltIn;
    case incompatibleRole:
        return incompatible;
    default:
        break;
    }
    const QString required = summary.requiredToolNames.join(QStringLiteral(", "));
    switch (index.column()) {
    case name:
        // Sorting gets the stored name and the cell gets the shown one, so what shownName does for
        // display has no effect on the order.
        if (role == sortRole)
            return summary.name;
        if (role == Qt::DisplayRole)
            return shownName(summary.name);
        if (role == Qt::ToolTipRole && incompatible)
            return incompatibleHelp();
        if (role == Qt::AccessibleTextRole) {
            QString text = shownName(summary.name);
            if (summary.isBuiltIn)
                text += QStringLiteral(", Built-in");
            return text;
        }
        break;
    case steps:
        if (role == Qt::DisplayRole)
            return countText(summary.actionCount);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::FontRole)
            return monospacedFont(TextStyle::body);
        break;
    case requiredTools:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return required;
        if (role == Qt::ForegroundRole)
            return toneColour(Tone::secondary, QApplication::palette());
        break;
    case modified:
        if (role == Qt::DisplayRole)
            return summary.isBuiltIn ? QStringLiteral("—") : abbreviatedDateAndTime(summary.updatedAt);
        if (role == sortRole)
            return summary.updatedAt; // built-in Recipes sort by their fixed date, although it is not shown
        if (role == Qt::ForegroundRole)
            return toneColour(Tone::secondary, QApplication::palette());
        break;
    default:
        break;
    }
    return {};
}

QVariant RecipeManagerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case name:
        return QStringLiteral("Name");
    case steps:
        return QStringLiteral("Steps");
    case requiredTools:
        return QStringLiteral("Requires");
    case modified:
        return QStringLiteral("Modified");
    default:
        return {};
    }
}

// Normalizing first makes "é" typed as one character equal to "e" with a combining accent. "Zest"
// precedes "apple", since Z is 90 and a is 97. Going through UCS-4 matters beyond the basic plane:
// U+1F35E sorts after U+FB01, while its UTF-16 surrogate 0xD83C would sort before it.
bool precedesAsPlainText(const QString& left, const QString& right) {
    const QList<uint> a = left.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> b = right.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

// The name is tried first, then the description if there is one. "TOM" finds "Tomato Soup"; a
// Recipe without a description can match by its name alone.
bool recipeMatchesSearch(const RecipeSummary& summary, const QString& search) {
    if (search.isEmpty())
        return true;
    // Folded without the locale: a Turkish locale would lower a name's I to a dotless ı, and a name
    // typed as it is shown would not be found.
    const QString needle = search.toCaseFolded();
    if (summary.name.toCaseFolded().contains(needle))
        return true;
    return summary.summary && summary.summary->toCaseFolded().contains(needle);
}

// Dynamic sorting keeps rows in order when the source model changes. Until sort is called the sort
// column is -1, and the rows keep the source order.
RecipeManagerRows::RecipeManagerRows(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(RecipeManagerModel::sortRole);
    setDynamicSortFilter(true);
}

void RecipeManagerRows::setSearchText(const QString& text) {
    if (text == m_search)
        return;
    m_search = text;
    invalidateFilter();
}

bool RecipeManagerRows::isSortable(int column) {
    return column == RecipeManagerModel::name || column == RecipeManagerModel::modified;
}

// Without a RecipeManagerModel as its source the filter accepts no row.
bool RecipeManagerRows::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const auto* model = qobject_cast<const RecipeManagerModel*>(sourceModel());
    return model && recipeMatchesSearch(model->summaries()[static_cast<std::size_t>(sourceRow)], m_search);
}

// Dates are compared as dates, not as text, since the shown form would not sort by time. Other
// columns fall through to the text comparison; steps and required tools have no sortRole value,
// and isSortable lets callers keep them out.
bool RecipeManagerRows::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    if (left.column() == RecipeManagerModel::modified)
        return a.toDateTime() < b.toDateTime();
    return precedesAsPlainText(a.toString(), b.toString());
}

} // namespace quorvelle::ui
