#pragma once

#include "ui/kit/UiServices.h"
#include "ui/workbench/RunResultsSummary.h"

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

class StyledTextLabel;

// The bottom bar's row after a run: what the run did and saved, in the widest wording that fits, then
// "Try Failed Again" (only after failures), "Show in File Manager" and "Clear".
class RunResultsRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunResultsRow)

public:
    RunResultsRow(AppState& appState, UiServices services, QWidget* parent = nullptr);

    // Shows this summary; nothing when it is the one shown.
    void setSummary(const RunSummary& summary);
    SummaryWording wording() const { return m_wording; }
    QPushButton& clearButton() const { return *m_clear; }

    // Return clears the list unless focus is in a text field, where Return belongs to the text.
    static bool returnClears(const QWidget* focus);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseWording();
    void clear();
    void revealResults();

    AppState& m_appState;
    UiServices m_services;
    RunSummary m_summary;
    SummaryWording m_wording = SummaryWording::full;
    StyledTextLabel* m_text;
    QPushButton* m_retry;
    QPushButton* m_reveal;
    QPushButton* m_clear;
    QPointer<QWidget> m_watchedWindow; // where an unhandled Return arrives
};

} // namespace quorvelle::ui
