#pragma once

#include <QWidget>

class QLabel;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

class Spinner;

// What metadata the queued images hold, under the strip-metadata step's flags: a spinner while the
// probe reads images, else how many hold any. Shown only while ExifTool's executable is known. It
// follows the probe and never starts one.
class MetadataLine final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MetadataLine)

public:
    explicit MetadataLine(AppState& appState, QWidget* parent = nullptr);

    // The line for n images that hold metadata.
    static QString countText(int filesWithMetadata);

    // The text shown now (the probing text while the spinner turns).
    QString text() const;
    bool isProbingShown() const;

private:
    void refresh();

    AppState& m_appState;
    QWidget* m_probing;
    QLabel* m_count;
};

} // namespace quorvelle::ui
