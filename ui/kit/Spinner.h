#pragma once

#include <QTimer>
#include <QWidget>

namespace quorvelle::ui {

// The indeterminate progress mark: a ring of ticks that turns while the widget is shown. Sized by the
// control size it stands beside.
class Spinner final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Spinner)

public:
    enum class Size { mini, small, regular };

    explicit Spinner(Size size, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_side;
    int m_step = 0;
    QTimer m_timer;
};

} // namespace quorvelle::ui
