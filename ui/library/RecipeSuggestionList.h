#pragma once

#include "recipes/RecipeSuggestions.h"

#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

class RecipeSuggestionRow;

// What the step panel shows while there is no step: the Recipes that suit the queued files in their
// sections, each one click from being loaded, then the ways to start from scratch (the add-step
// control it is given) or to browse every Recipe. With nothing to suggest, a prompt with both.
class RecipeSuggestionList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecipeSuggestionList)

public:
    // Takes the add-step control.
    RecipeSuggestionList(AppState& appState, QWidget* addStep, QWidget* parent = nullptr);

    // Whether the sections show (else the prompt).
    bool showsSuggestions() const;
    QStringList sectionTitles() const;
    const std::vector<RecipeSuggestionRow*>& rows() const { return m_rows; }
    QPushButton* allRecipesButton() const { return m_allRecipes; }
    QLabel* prompt() const { return m_prompt; }
    QScrollArea* scrollArea() const { return m_scrollArea; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    // What the list shows changed: the sections again, or only their titles in place.
    void showSections(std::vector<RecipeSuggestionSection> sections);

    AppState& m_appState;
    QStackedWidget* m_pages;
    QWidget* m_promptPage;
    QLabel* m_prompt;
    QScrollArea* m_scrollArea;
    QWidget* m_actions; // the add-step control and All Recipes…, moved to the page shown
    QPushButton* m_allRecipes;
    std::vector<RecipeSuggestionRow*> m_rows;
    QStringList m_sectionTitles;
    std::vector<QLabel*> m_sectionHeaders;                       // one per section, in order
    std::optional<std::vector<RecipeSuggestionSection>> m_shown; // none before the first build
    bool m_stale = true; // the files or Recipes changed while the list was hidden
};

} // namespace quorvelle::ui
