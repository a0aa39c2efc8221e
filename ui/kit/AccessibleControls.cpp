/*
 * Supplies the accessibility interfaces that screen readers get for this program's combo boxes,
 * sliders, windows and listed popups. Qt asks makeInterface() for an interface, and the function
 * chooses one by object and class name. The control constructors and listPopupAmongWindows() see
 * to it that this factory is installed. The interfaces hold no copy of a control's state: they
 * read the widget at each call, so what is reported follows what is shown.
 */
#include "ui/kit/AccessibleControls.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <cmath>
#include <cstdlib>

namespace quorvelle::ui {
namespace {

// Reports the chosen entry as the Value text and leaves the name and other texts to
// QAccessibleWidget. Both of its actions open the menu.
class LabelledComboBoxInterface final : public QAccessibleWidget {
public:
    explicit LabelledComboBoxInterface(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {
        addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
    }

    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Value)
            return combo()->currentText();
        return QAccessibleWidget::text(type);
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override {
        if (name == showMenuAction() || name == pressAction())
            combo()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

class ShownValueSliderInterface final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ShownValueSliderInterface(ShownValueSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider) {
        addControllingSignal(QStringLiteral("valueChanged(int)"));
    }

    // The cast matters: with two base classes, the pointer returned as void* has to point at the
    // value-interface part of this object, not at its start.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Value)
            return slider()->shownText(slider()->value());
        return QAccessibleWidget::text(type);
    }

    QVariant currentValue() const override { return slider()->shownValue(slider()->value()); }
    QVariant maximumValue() const override { return slider()->shownValue(slider()->maximum()); }
    QVariant minimumValue() const override { return slider()->shownValue(slider()->minimum()); }
    // One shown unit rather than one slider position, to match the three values above.
    QVariant minimumStepSize() const override { return 1; }
    void setCurrentValue(const QVariant& value) override {
        // The position whose shown value is nearest.
        const int wanted = value.toInt();
        // Starting from the current position and replacing it only for a strictly nearer one keeps
        // the slider still on a tie. If positions 0 to 1000 show a tenth of themselves and 50 is
        // wanted, a slider at 505 stays there, while one at 0 moves to 500, the first that shows
        // 50.
        int best = slider()->value();
        for (int position = slider()->minimum(); position <= slider()->maximum(); ++position)
            if (std::abs(slider()->shownValue(position) - wanted) <
                std::abs(slider()->shownValue(best) - wanted))
                best = position;
        slider()->setValue(best);
    }

private:
    ShownValueSlider* slider() const { return static_cast<ShownValueSlider*>(widget()); }
};

const char* const listedPopupProperty = "quorvelleListedPopup";

// The application with the popups a person works in among its windows: Qt leaves every Qt::Popup out
// of the application's children, so a screen reader would never find one while it is open.
class ApplicationInterface final : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(popups().size()); }
    // Popups are numbered after Qt's own children: with two windows and one popup, index 2 is the
    // popup. The list is gathered anew at each call, so a popup closed since childCount() leaves
    // an index past the end, which gives null.
    QAccessibleInterface* child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QWidget*> shown = popups();
        return index - windows < shown.size() ? QAccessible::queryAccessibleInterface(shown[index - windows])
                                              : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const int found = QAccessibleApplication::indexOfChild(child);
        if (found >= 0 || !child)
            return found;
        // The inverse of child(). An object that is not a widget casts to null, which is not in
        // the list, and so gives -1.
        const int at = int(popups().indexOf(qobject_cast<QWidget*>(child->object())));
        return at < 0 ? -1 : QAccessibleApplication::childCount() + at;
    }

private:
    static QList<QWidget*> popups() {
        QList<QWidget*> shown;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowType() == Qt::Popup &&
                widget->property(listedPopupProperty).toBool())
                shown << widget;
        return shown;
    }
};

// Qt calls this with the object's own class name first and then with those of its base classes,
// until an interface comes back. Null leaves the object to Qt's other factories.
QAccessibleInterface* makeInterface(const QString& className, QObject* object) {
    if (object == QCoreApplication::instance())
        return new ApplicationInterface;
    if (className == QLatin1String(LabelledComboBox::staticMetaObject.className()))
        return new LabelledComboBoxInterface(static_cast<QComboBox*>(object));
    if (className == QLatin1String(ShownValueSlider::staticMetaObject.className()))
        return new ShownValueSliderInterface(static_cast<ShownValueSlider*>(object));
    if (className == QLatin1String(AppWindow::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    // A widget class of the program's own, shown as a top level of its own.
    auto* widget = qobject_cast<QWidget*>(object);
    // Comparing with the object's own class name limits this to Qt's first call for it, and the
    // superclass test to classes derived directly from QWidget, so dialogs and other Qt controls
    // keep their usual interfaces.
    if (widget && widget->isWindow() && className == QLatin1String(object->metaObject()->className()) &&
        object->metaObject()->superClass() == &QWidget::staticMetaObject)
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

void installInterfaces() {
    // The static local installs the factory on the first call, and later calls do nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(&makeInterface);
        return true;
    }();
    (void)installed;
}

} // namespace

void installAccessibleInterfaces() {
    installInterfaces();
}

void listPopupAmongWindows(QWidget& popup) {
    installInterfaces();
    // popups() looks for this mark, and also requires the widget to be visible and of window type
    // Qt::Popup.
    popup.setProperty(listedPopupProperty, true);
}

LabelledComboBox::LabelledComboBox(QWidget* parent) : QComboBox(parent) {
    installInterfaces();
}

LabelledComboBox::~LabelledComboBox() = default;

ShownValueSlider::ShownValueSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {
    installInterfaces();
}

ShownValueSlider::~ShownValueSlider() = default;

// The function has to accept each position from minimum to maximum, since setCurrentValue() above
// tries them all. Without one, a position is its own shown value: 40 with the unit % reads as 40%.
void ShownValueSlider::setShownValue(std::function<int(int)> shown, QString unit) {
    m_shown = std::move(shown);
    m_unit = std::move(unit);
}

int ShownValueSlider::shownValue(int position) const {
    return m_shown ? m_shown(position) : position;
}

QString ShownValueSlider::shownText(int position) const {
    return QString::number(shownValue(position)) + m_unit;
}

AppWindow::AppWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    installInterfaces();
}

AppWindow::~AppWindow() = default;

} // namespace quorvelle::ui
