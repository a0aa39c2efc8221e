#pragma once

#include "ui/kit/UiServices.h"

#include <QToolButton>

class QMenu;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

class RecentRecipesMenuAnchor;

// The step panel's pull-down that names the Recipe being edited ("No Recipe", its name, or its name
// with " — Edited") and holds every Recipe command: save, save as, revert, the recent Recipes, the
// Library's Recipes, a new Recipe, import and the manager. It keeps no state: title, items and their
// enabled states follow the Recipe state, the steps and the run. The recent-Recipes menu that the
// Services entry asks for pops up under it.
class RecipePickerMenu final : public QToolButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecipePickerMenu)

public:
    RecipePickerMenu(AppState& appState, UiServices services, QWidget* parent = nullptr);
    ~RecipePickerMenu() override;

    // "No Recipe", the loaded Recipe's name, or the name with " — Edited".
    const QString& title() const { return m_title; }
    QMenu* pickerMenu() const { return m_menu; }
    RecentRecipesMenuAnchor& recentRecipesAnchor() const { return *m_recentAnchor; }
    // The title as drawn: shortened in the middle to the button's width.
    QString displayedTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect titleRect() const;
    void updateToolTip();
    void refresh();
    void rebuildMenuIfStale();
    void rebuildMenu();

    AppState& m_appState;
    UiServices m_services;
    QMenu* m_menu;
    RecentRecipesMenuAnchor* m_recentAnchor;
    QString m_title;
    bool m_menuStale = false;
};

} // namespace quorvelle::ui
