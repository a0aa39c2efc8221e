#pragma once

#include "ui/kit/UiServices.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

class DropZone;
class FileListTable;
class WindowRegistry;
class WorkbenchBottomBar;

// The main window's work area: the step panel at a fixed width on the left; on the right the file
// list (or, while nothing is queued, the drop zone) above the bottom bar. The right-hand content area
// takes dropped files and folders.
class WorkbenchView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkbenchView)

public:
    static constexpr int stepPanelWidth = 280; // at the 10-point font of 96 dots per inch
    // The panel's width at a font: wider as the text is larger (a larger font or a denser screen
    // setting), up to half as wide again, so its settings keep their words.
    static int stepPanelWidthFor(const QFont& font);

    // Takes the step panel to show on the left.
    WorkbenchView(AppState& appState, UiServices services, WindowRegistry& windows, QWidget* stepPanel,
                  QWidget* parent = nullptr);
    ~WorkbenchView() override;

    FileListTable& fileList() const { return *m_table; }
    DropZone& dropZone() const { return *m_dropZone; }
    WorkbenchBottomBar& bottomBar() const { return *m_bottomBar; }
    // The content area: the drop target, showing the drop zone or the file list.
    QWidget& contentArea() const;
    bool showsFileList() const;
    bool isDropTargeted() const { return m_isDropTargeted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showContent();
    void setDropTargeted(bool targeted);
    void placeRefusedFilesNotice();

    AppState& m_appState;
    QStackedWidget* m_content;
    DropZone* m_dropZone;
    FileListTable* m_table;
    WorkbenchBottomBar* m_bottomBar;
    QWidget* m_highlight;
    QLabel* m_refusedFilesNotice;
    bool m_isDropTargeted = false;
};

} // namespace quorvelle::ui
