#pragma once

#include <QWidget>

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

// What the step panel shows while there is no step: a prompt with the add-step control it is given,
// and the Recipes that suit the queued files. Stand-in until the Library views arrive: the prompt
// and the control only.
class RecipeSuggestionList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecipeSuggestionList)

public:
    // Takes the add-step control.
    RecipeSuggestionList(AppState& appState, QWidget* addStep, QWidget* parent = nullptr);
};

} // namespace quorvelle::ui
