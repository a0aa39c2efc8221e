#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QStackedWidget;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

class SymbolLabel;

// What the welcome sheet's Homebrew card says, decided from what the tool state knows: Homebrew found,
// still looking (until the system's tools are known too), every tool the system supplies without
// Homebrew, some of them with others missing (named, in the order given), none yet on a system whose
// packages can supply them, or Homebrew not found.
struct WelcomeHomebrewCard {
    enum class State { found, systemTools, someSystemTools, systemMissing, notFound, looking };

    State state = State::looking;
    QString title;
    QString note;

    static WelcomeHomebrewCard of(bool hasHomebrew, bool toolsChecked, bool usesSystemTools = false,
                                  bool installsThroughSystem = false, const QStringList& missingTools = {});
};

// The first launch's welcome sheet: what the program promises about the user's files, whether
// Homebrew was found, and two ways on. Both, like Escape or closing the sheet's window, store that the
// welcome was seen and close the sheet; "Tool Setup…" then asks for the Tool Setup sheet.
class OnboardingView final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OnboardingView)

public:
    static constexpr int sheetWidth = 480;

    explicit OnboardingView(AppState& appState, QWidget* parent = nullptr);

    void done(int result) override;

protected:
    bool event(QEvent* event) override;

private:
    void showHomebrew();
    void fitHeight();
    void finish(bool openToolSetup);

    AppState& m_appState;
    QStackedWidget* m_mark;
    SymbolLabel* m_symbol;
    QLabel* m_cardTitle;
    QLabel* m_cardNote;
    QWidget* m_localPromise;
};

} // namespace quorvelle::ui
