#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

namespace quorvelle::ui {

// A window that exists at most once, opened by its identifier ("help", "diagnostics", …).
struct SingleWindow {
    QString id;
    QString title;
    std::optional<QSize> defaultSize; // none: sized to its content and not resizable by the user
    std::function<QWidget*()> makeContent;
};

// Makes each declared window on its first opening and keeps it: opening it again brings the same
// window forward, closing it (also with Ctrl+W, and Escape for one sized to its content) only hides it.
class WindowRegistry final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowRegistry)

public:
    explicit WindowRegistry(QObject* parent = nullptr);
    ~WindowRegistry() override;

    void declare(SingleWindow declared);
    bool isDeclared(const QString& id) const;

    // Shows, raises and activates the window; nullptr for an undeclared id.
    QWidget* openWindow(const QString& id);
    // Closes the window when it is open.
    void dismissWindow(const QString& id);
    // The window when it has been made, else nullptr.
    QWidget* window(const QString& id) const;

signals:
    void windowOpened(const QString& id);

private:
    struct Entry {
        SingleWindow declared;
        QPointer<QWidget> window;
    };
    std::map<QString, Entry> m_entries;
};

} // namespace quorvelle::ui
