#pragma once

#include "recipes/RecipeSummary.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <vector>

namespace quorvelle::ui {

// The Recipe manager's table: the whole listing, user and built-in Recipes, one row each.
class RecipeManagerModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecipeManagerModel)

public:
    enum Column { name, steps, requiredTools, modified, columns };
    enum Role { idRole = Qt::UserRole + 1, builtInRole, incompatibleRole, sortRole };

    explicit RecipeManagerModel(QObject* parent = nullptr);

    void setSummaries(std::vector<RecipeSummary> summaries);
    const std::vector<RecipeSummary>& summaries() const { return m_summaries; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The tooltip of a Recipe whose steps this version cannot all run.
    static QString incompatibleHelp();

private:
    std::vector<RecipeSummary> m_summaries;
};

// Names ordered as plain text: by Unicode scalars after canonical normalization, so every capital
// letter comes before every small one.
bool precedesAsPlainText(const QString& left, const QString& right);

// Whether the search keeps the summary: the search lower-cased as typed (spaces count) within the
// lower-cased name or description. An empty search keeps everything.
bool recipeMatchesSearch(const RecipeSummary& summary, const QString& search);

// The rows as shown: the search applied, then sorted by Name or Modified (stable, so the listing's own
// order stays among equals), or in listing order until a header is clicked.
class RecipeManagerRows final : public QSortFilterProxyModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecipeManagerRows)

public:
    explicit RecipeManagerRows(QObject* parent = nullptr);

    void setSearchText(const QString& text);
    const QString& searchText() const { return m_search; }
    static bool isSortable(int column);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString m_search;
};

} // namespace quorvelle::ui
