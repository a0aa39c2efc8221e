#pragma once

#include "state/recipes/RecipeImport.h"

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

class QPushButton;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

// What the review says about a conflict with the library and which choices it offers, the last one
// being the default.
struct ImportConflictChoices {
    struct Choice {
        QString title;
        QString objectName;
        RecipeImportResolution resolution;
        friend bool operator==(const Choice&, const Choice&) = default;
    };
    QString bannerSymbol; // empty: no banner
    QString bannerText;
    bool bannerIsWarning = false;
    std::vector<Choice> choices;

    static ImportConflictChoices of(const RecipeImportConflict& conflict);
};

// The review of a Recipe file before it joins the library: its name, description, steps and warnings,
// how it relates to a Recipe the library holds, and the ways to import it. Writes nothing itself: a
// choice goes to the Recipe state and closes the sheet; the window then lets the next waiting file in.
class ImportReviewView final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportReviewView)

public:
    // As wide as this, as tall as its content up to the tallest; beyond that its warnings scroll.
    static constexpr int sheetWidth = 440;
    static constexpr int tallestSheet = 420;

    ImportReviewView(RecipeImportEvaluation evaluation, AppState& appState, QWidget* parent = nullptr);

    const RecipeImportEvaluation& evaluation() const { return m_evaluation; }
    // The conflict's buttons in order, after Cancel.
    const std::vector<QPushButton*>& choiceButtons() const { return m_choiceButtons; }

private:
    void resolve(RecipeImportResolution resolution);

    const RecipeImportEvaluation m_evaluation;
    AppState& m_appState;
    std::vector<QPushButton*> m_choiceButtons;
};

} // namespace quorvelle::ui
