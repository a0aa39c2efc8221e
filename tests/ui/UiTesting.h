#pragma once

#include "core/services/UserDefaults.h"
#include "recipes/Recipe.h"
#include "state/AppState.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/steps/PipelineState.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"
#include "ui/kit/Mnemonics.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QUuid>
#include <QWheelEvent>
#include <functional>
#include <memory>

namespace quorvelle::test {

// A menu item's name as the menu shows it, without its mnemonic's marker.
inline QString shownText(const QAction& action) {
    return ui::withoutMnemonic(action.text());
}

// A settings store of its own, as a fresh install has.
inline std::shared_ptr<UserDefaults> freshDefaults() {
    return std::make_shared<UserDefaults>(toQString(makeTempFolder() / "defaults.json"));
}

// A real AppState over the given store (a fresh one when none), with short delays.
inline std::unique_ptr<AppState> makeAppState(std::shared_ptr<UserDefaults> defaults = freshDefaults(),
                                              std::function<void()> beep = {}) {
    AppStateEnvironment environment;
    environment.defaults = std::move(defaults);
    environment.timings.previewPause = std::chrono::milliseconds(10);
    environment.beep = std::move(beep);
    return std::make_unique<AppState>(std::move(environment));
}

// A valid Recipe document with no steps, written at the path.
inline QString writeRecipeFile(const std::filesystem::path& path, const QString& name) {
    Recipe recipe;
    recipe.id = QUuid::createUuid();
    recipe.name = name;
    recipe.createdAt = QDateTime(QDate(2026, 2, 1), QTime(9, 0), Qt::UTC);
    recipe.updatedAt = recipe.createdAt;
    QFile file(toQString(path));
    if (file.open(QIODevice::WriteOnly))
        file.write(encodeRecipeDocument(recipe));
    return toQString(path);
}

// Waits until the queue has taken in every file and the preview is up to date for the steps.
inline bool waitForSettledPreview(AppState& state) {
    return QTest::qWaitFor(
        [&] {
            return state.fileQueue().activeIngestCount() == 0 &&
                   !state.previewState().isStale(state.pipelineState().pipeline(), state.fileQueue().files());
        },
        20000);
}

// The visible dialog with that object name among the window's children, or null.
inline QDialog* shownDialog(QWidget& window, const QString& name) {
    for (QDialog* dialog : window.findChildren<QDialog*>(name))
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// Wheel notches at a point of a widget, as the window system delivers them: to the widget under the
// pointer and, while ignored, on to its parents. Positive notches turn the wheel away from the user (up).
inline void turnWheel(QWidget& widget, QPoint local, int notches) {
    QWidget* under = widget.childAt(local);
    QWidget& target = under ? *under : widget;
    const QPointF global = widget.mapToGlobal(QPointF(local));
    QWheelEvent wheel(target.mapFromGlobal(global), global, QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Through notify() as a spontaneous event: only those are handed on to the parents; sendEvent()
    // would mark it as the program's own.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(&target, &wheel);
}

// Clicks across the widget, a few points apart, row by row as a person sweeps a line of text, until the
// condition holds (a link in it was hit); whether it came to hold.
inline bool clickAcrossUntil(QWidget& widget, const std::function<bool()>& condition) {
    for (int y = 2; y < widget.height(); y += 4)
        for (int x = 2; x < widget.width(); x += 5) {
            QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
            if (condition())
                return true;
        }
    return false;
}

} // namespace quorvelle::test
