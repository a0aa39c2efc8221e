#pragma once

#include <QComboBox>
#include <QSlider>
#include <QWidget>
#include <functional>

namespace quorvelle::ui {

// Controls that assistive tools read otherwise than Qt's own interfaces would have them.

// A menu of choices named by its label, its chosen entry being its value; on Linux Qt would name it
// after the entry.
class LabelledComboBox final : public QComboBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelledComboBox)

public:
    explicit LabelledComboBox(QWidget* parent = nullptr);
    ~LabelledComboBox() override;
};

// A slider that counts in finer steps than the window shows: its value is read in the shown units.
class ShownValueSlider final : public QSlider {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShownValueSlider)

public:
    explicit ShownValueSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~ShownValueSlider() override;

    // The number shown for a position of the slider, and the unit written after it ("%").
    void setShownValue(std::function<int(int position)> shown, QString unit);
    int shownValue(int position) const;
    QString shownText(int position) const;

private:
    std::function<int(int)> m_shown;
    QString m_unit;
};

// Puts the interfaces above in place, and reads any other top level made of a plain widget (a popup)
// as a window; the controls above call it themselves. The program calls it once the application is
// made, before anything asks for the application's interface.
void installAccessibleInterfaces();

// Lists the popup among the application's windows for assistive tools while it is shown, as Qt lists
// no popup: for a popup a person works in (one with a search field and buttons), not a menu, which its
// menu bar or button leads to.
void listPopupAmongWindows(QWidget& popup);

// A top-level window of the program that is not a dialog, read as a window named by its title (a
// plain widget would be read as a filler).
class AppWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppWindow)

public:
    explicit AppWindow(QWidget* parent = nullptr);
    ~AppWindow() override;
};

} // namespace quorvelle::ui
