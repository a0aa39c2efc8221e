#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace quorvelle::ui {

// A sheet, alert or confirmation of a window, driven by a state field: shown while the field asks
// for it, and the field written back when it closes, whichever way it closes.
struct Presentation {
    QString name; // the dialog's object name
    std::function<bool()> isRequested;
    std::function<QDialog*(QWidget* parent)> make;
    // Runs after the dialog has closed and its buttons' actions have run.
    std::function<void()> writeBack;
    // Optional, for item sheets: when the item changes while its dialog is shown, the dialog is made
    // again for the new item.
    std::function<QVariant()> identity;
};

// Shows a window's presentations one at a time as window-modal dialogs (open(), never exec()), in
// the order they were asked for; several asked for at once come in the order they were added.
// A presentation whose field stops asking is withdrawn, or closed without a write-back when shown.
class PresentationQueue final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PresentationQueue)

public:
    explicit PresentationQueue(QWidget& window);
    ~PresentationQueue() override;

    void add(Presentation presentation);

    // Reads every field again; connect each driving field's change signal here. Nothing is shown
    // while the window is hidden: call it again once the window shows.
    void sync();

    QDialog* currentDialog() const { return m_dialog; }
    QString currentName() const;
    // Names of the presentations waiting behind the current one, in showing order.
    QStringList waitingNames() const;

signals:
    void presented(const QString& name);
    void closed(const QString& name);

private:
    void show(std::size_t index);
    void dialogFinished(QDialog* dialog);

    QWidget& m_window;
    std::vector<Presentation> m_presentations;
    std::deque<std::size_t> m_waiting;
    std::size_t m_current = 0;
    QPointer<QDialog> m_dialog;
    QVariant m_currentIdentity;
    bool m_withdrawing = false;
    bool m_syncing = false;
    bool m_syncAgain = false;
};

} // namespace quorvelle::ui
