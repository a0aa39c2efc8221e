#pragma once

#include "ui/kit/UiServices.h"
#include "ui/windows/AppVersion.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvelle {
class AppState;
struct DiagnosticEvent;
} // namespace quorvelle

namespace quorvelle::ui {

class AlignedForm;
struct DiagnosticsFacts;

// The diagnostics window's content: what the application knows about itself, the system,
// Homebrew, the tools, the current steps and the newest errors, as labeled rows that follow the
// state as it changes; and Copy, Save and Clear for the report and the history.
class DiagnosticsView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiagnosticsView)

public:
    static constexpr QSize minimumSize{560, 460};
    static constexpr qsizetype shownErrorCount = 30;

    DiagnosticsView(AppState& appState, UiServices services, AppVersion version, QWidget* parent = nullptr);

    // "On (concurrency 1)", or "Off (concurrency n)" with the concurrency a run would use.
    static QString energyText(bool reduceEnergyUse, int processorCount);
    // The date of an event's first line, in the locale's short date and its time with seconds.
    static QString eventDateText(const QDateTime& date);

    void copyDiagnostics();
    void saveDiagnosticsReport();
    void clearDiagnosticHistory();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A selectable label and value; `parts` collects both when given.
    QLabel* addRow(AlignedForm& form, const QString& objectName, const QString& label,
                   std::vector<QWidget*>* parts = nullptr);
    void showFacts();
    void showFactsWhenShown();
    void showRecentErrors(const DiagnosticsFacts& facts);
    QWidget* makeErrorRow(const DiagnosticEvent& event);
    void showSaveFailure(const QString& fileName, const QString& reason);

    AppState& m_appState;
    UiServices m_services;
    AppVersion m_appVersion;

    QLabel* m_version;
    QLabel* m_build;
    QLabel* m_bundleIdentifier;
    QLabel* m_recipeSchema;
    QLabel* m_configuration;
    QLabel* m_systemName;
    QLabel* m_kernel;
    QLabel* m_architecture;
    QLabel* m_processors;
    QLabel* m_energy;
    QLabel* m_locale;
    QLabel* m_homebrewStatus;
    std::vector<QWidget*> m_homebrewDetailRows; // label and value of Version, Executable and Prefix
    QLabel* m_homebrewVersion;
    QLabel* m_homebrewExecutable;
    QLabel* m_homebrewPrefix;
    std::vector<QLabel*> m_tools;
    QLabel* m_steps;
    QLabel* m_requiredTools;
    QLabel* m_eligible;
    QLabel* m_warnings;
    QLabel* m_unsupported;
    QVBoxLayout* m_recentErrors;
    // The rows shown, newest first, each with the event it shows.
    struct ErrorRow {
        QUuid id;
        QPointer<QWidget> row;
    };
    std::vector<ErrorRow> m_errorRows;
    QPointer<QLabel> m_noRecentErrors;
    QPushButton* m_clearHistory;
    bool m_stale = false; // a change came while the view was hidden
};

} // namespace quorvelle::ui
