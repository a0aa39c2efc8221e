#pragma once

#include "core/plan/PlannedFile.h"
#include "core/steps/ToolID.h"
#include "state/compare/ComparePreview.h"

#include <QWidget>
#include <optional>
#include <set>

class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace quorvelle {
class AppState;
class ChangeTracker;
} // namespace quorvelle

namespace quorvelle::ui {

class CompareCanvas;
class CompareFooter;
class EmptyStateView;

// The before/after comparison window's content. It keeps no comparison of its own: it works out from
// the application state which planned file to compare, which tools are ready and what holds the
// comparison back, hands that to the one ComparePreview whenever it changes, and draws what that
// publishes. ←/→ and the toolbar's buttons move the file selection; Space and Escape close the
// window. Coming on screen and going away set the application's preview-open flag, and going away
// ends the comparison and removes its work folders.
class CompareWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CompareWindow)

public:
    static constexpr QSize minimumSize{480, 360};

    // What the comparison is asked to show; a new one only when it differs from the last.
    struct Request {
        std::optional<PlannedFile> file;
        std::set<ToolID> readyTools;
        std::optional<ComparePreview::Hold> hold;
        bool runInstallsTools = true;

        friend bool operator==(const Request&, const Request&) = default;
    };

    explicit CompareWindow(AppState& appState, QWidget* parent = nullptr);

    Request request() const;
    // "3 of 12" for the selected file's place in the list; empty with nothing selected.
    QString subtitle() const;

    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    // The content shown now: the empty state, the progress, the canvas, or the blank area.
    QWidget* shownContent() const;
    EmptyStateView* emptyState() const { return m_emptyState; }
    QWidget* progress() const { return m_progress; }
    CompareCanvas* canvas() const { return m_canvas; }
    CompareFooter* footer() const { return m_footer; }

Q_SIGNALS:
    // The comparison was handed a new request.
    void requestSent();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void sendRequest();
    void showPhase();
    void showSelection();
    void showTitle();
    void closeWindow();

    AppState& m_appState;
    ComparePreview& m_preview;
    ChangeTracker* m_requestInputs;
    QToolButton* m_previous;
    QToolButton* m_next;
    QLabel* m_subtitle;
    QStackedWidget* m_content;
    EmptyStateView* m_emptyState;
    QWidget* m_progress;
    CompareCanvas* m_canvas;
    QWidget* m_blank;
    QFrame* m_footerDivider;
    CompareFooter* m_footer;
    bool m_isOpen = false;
    std::optional<Request> m_sent;
};

} // namespace quorvelle::ui
