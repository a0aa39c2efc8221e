#pragma once

#include "ui/kit/UiServices.h"

#include <QKeySequence>
#include <QObject>
#include <QUndoGroup>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QUndoStack;
class QWidget;

namespace quorvelle {
class AppState;
class ChangeTracker;
} // namespace quorvelle

namespace quorvelle::ui {

class RecipeExporter;
class WindowRegistry;

// The menu bar's commands, built once from one table: each command's menu, title, shortcut, the
// rule that enables it and what it does. Titles, check marks and enabled states follow the state:
// any change they read refreshes them once per turn of the event loop, and every menu refreshes as
// it opens. A disabled command's shortcut does not fire. The shortcuts of the main window activated
// last answer in every window of the program.
class AppCommands final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppCommands)

public:
    enum class Menu { application, file, edit, view, steps, help };

    struct Command {
        QString name; // the action's object name
        Menu menu = Menu::file;
        std::function<QString()> title;
        QKeySequence shortcut;
        std::function<bool()> isEnabled; // none: always enabled
        std::function<void()> trigger;   // none: does nothing
        std::function<bool()> isChecked; // a toggle with a check mark
        bool separatorBefore = false;
        QString section; // a titled section begins with this command

        Command&& enabledWhen(std::function<bool()> rule) && {
            isEnabled = std::move(rule);
            return std::move(*this);
        }
        Command&& does(std::function<void()> action) && {
            trigger = std::move(action);
            return std::move(*this);
        }
        Command&& checkedWhen(std::function<bool()> rule) && {
            isChecked = std::move(rule);
            return std::move(*this);
        }
        Command&& afterSeparator() && {
            separatorBefore = true;
            return std::move(*this);
        }
    };

    // `window` parents the panels the commands open.
    AppCommands(AppState& appState, UiServices services, WindowRegistry& windows, QUndoStack& undoStack,
                QWidget& window, QObject* parent = nullptr);
    ~AppCommands() override;

    // Adds the menus to the bar; call once.
    void install(QMenuBar& bar);

    // By object name; null when there is none.
    QAction* action(const QString& name) const;
    QMenu* menu(Menu menu) const;
    // The Undo and Redo items, which carry the name of the edit they undo or redo.
    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }
    RecipeExporter& exporter() const { return *m_exporter; }

    // Reads every title, check mark and enabled state again.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes these the commands whose shortcuts answer in every window of the program.
    void takeShortcuts();
    void setShortcutContext(Qt::ShortcutContext context);
    std::vector<Command> makeTable();
    void addEditItems(QMenu& menu);
    bool isBusy() const;
    void stop();

    AppState& m_appState;
    UiServices m_services;
    WindowRegistry& m_windows;
    QUndoStack& m_undoStack;
    QWidget& m_window;
    RecipeExporter* m_exporter;
    ChangeTracker* m_tracker;
    QUndoGroup m_undoGroup;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    std::vector<Command> m_commands;
    std::vector<QAction*> m_actions; // one per command, same order
    std::map<Menu, QMenu*> m_menus;
};

} // namespace quorvelle::ui
