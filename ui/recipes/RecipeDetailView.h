#pragma once

#include "recipes/OpenedRecipe.h"

#include <QDialog>
#include <QString>
#include <utility>
#include <vector>

namespace quorvelle::ui {

// The label–value rows of the detail sheet, in order.
std::vector<std::pair<QString, QString>> recipeDetailRows(const OpenedRecipe& opened);
// One step's line: its kind's name and summary, or "Unsupported step (<kind>)", the kind named as a person reads it.
struct RecipeDetailStepLine {
    QString text;
    bool isSupported = true;
    friend bool operator==(const RecipeDetailStepLine&, const RecipeDetailStepLine&) = default;
};
RecipeDetailStepLine recipeDetailStepLine(const ActionInstance& step);

// A read-only look at one Recipe as opened from the library: name and description, where it comes
// from, its dates, schema, step count and compatibility, every step in order and the compatibility
// warnings. Steps and warnings scroll inside the fixed size.
class RecipeDetailView final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecipeDetailView)

public:
    static constexpr QSize sheetSize{440, 380};

    explicit RecipeDetailView(OpenedRecipe opened, QWidget* parent = nullptr);

    const OpenedRecipe& opened() const { return m_opened; }

private:
    const OpenedRecipe m_opened;
};

} // namespace quorvelle::ui
