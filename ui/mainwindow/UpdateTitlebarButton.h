#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QMainWindow;

namespace quorvelle::ui {

// The "Update Available" capsule with its orange dot.
class UpdateButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateButton)

public:
    explicit UpdateButton(QWidget* parent = nullptr);

    void setVersion(const QString& version);
    QString version() const { return m_version; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_version;
};

// Keeps the update button at the trailing end of the window's menu bar exactly while a version is
// known. A newer version updates the one button; clearing it removes the button.
class UpdateTitlebarButton final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateTitlebarButton)

public:
    explicit UpdateTitlebarButton(QMainWindow& window);

    void setVersion(const std::optional<QString>& version);
    // Pressing the button runs the action set last.
    void setAction(std::function<void()> action);

    // The button while shown, else nullptr.
    UpdateButton* button() const;

private:
    void sync();

    QMainWindow& m_window;
    std::optional<QString> m_version;
    std::function<void()> m_action = [] {};
    QPointer<QWidget> m_accessory;
};

} // namespace quorvelle::ui
