#pragma once

#include "ui/kit/UiServices.h"

#include <QWidget>

class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

class LibraryPresenter;
class RecipePickerMenu;
class StepList;

// The workbench's left column: a header with the Recipe menu and the add button, then the steps, or
// the Recipe suggestions while there is none. Disabled as a whole while a run or a tool install is
// under way. Steps are added through the Library and changed through the step list state.
class StepPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StepPanel)

public:
    StepPanel(AppState& appState, UiServices services, QWidget* parent = nullptr);
    ~StepPanel() override;

    // The title of every control that opens the Library on its Steps tab.
    static QString addStepTitle();

    // Asks for the Library on its Steps tab; the add button, the empty list's button and the menu's
    // "Add Step…" all do this.
    void openStepLibrary();

    RecipePickerMenu* recipeMenu() const { return m_recipeMenu; }
    QToolButton* addButton() const { return m_addButton; }
    QPushButton* emptyAddStepButton() const { return m_emptyAddStepButton; }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    StepList* stepList() const { return m_stepList; }
    QWidget* suggestions() const { return m_suggestions; }
    // Whether the body shows the steps (else the suggestions).
    bool showsSteps() const;

private:
    void updateBody();
    void updateLock();

    AppState& m_appState;
    LibraryPresenter& m_library;
    RecipePickerMenu* m_recipeMenu;
    QToolButton* m_addButton;
    QPushButton* m_emptyAddStepButton;
    QStackedWidget* m_body;
    QScrollArea* m_scrollArea;
    StepList* m_stepList;
    QWidget* m_suggestions;
};

} // namespace quorvelle::ui
