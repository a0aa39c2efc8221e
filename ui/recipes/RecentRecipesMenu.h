#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <chrono>

class QWidget;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

class MainWindowRegistry;

namespace RecentRecipesMenu {

// The recent Recipes (at most five, the loaded one checked, a not fully compatible one marked), then
// "Browse Recipes…". Choosing a Recipe asks for the switch, so unsaved steps are asked about first.
QMenu* makeMenu(AppState& appState, QWidget* parent = nullptr);

} // namespace RecentRecipesMenu

// Pops the recent Recipes up under its widget when files that are not Recipes arrive through the
// Services entry (`quorvelle --service`): a moment after the request, in this widget's window when it
// is the active one or the only main window shown. Otherwise the request waits for another window,
// or for this one to become active. Dropped when a run or an install is under way by then.
class RecentRecipesMenuAnchor final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecentRecipesMenuAnchor)

public:
    static constexpr std::chrono::milliseconds delay{300};

    RecentRecipesMenuAnchor(AppState& appState, QWidget& anchor);

    // The main windows counted when this window is not the active one; none: only this window.
    void setMainWindows(const MainWindowRegistry* mainWindows) { m_mainWindows = mainWindows; }

    // The menu while it is shown.
    QMenu* menu() const { return m_menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void popUpMenu();
    void watchWindow();

    AppState& m_appState;
    QWidget& m_anchor;
    const MainWindowRegistry* m_mainWindows = nullptr;
    QPointer<QWidget> m_watchedWindow;
    QPointer<QMenu> m_menu;
};

} // namespace quorvelle::ui
