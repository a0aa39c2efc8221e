#include "ui/kit/WheelNeedsFocus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QSlider>
#include <QVariant>

namespace quorvelle::ui {
namespace {

// Keeps a wheel from an unfocused control. Ignored, the event travels on to the control's parents,
// and so to the scroll area that holds it.
class WheelNeedsFocusFilter final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus())
            return false;
        event->ignore();
        return true;
    }
};

bool takesWheelForItsValue(const QWidget& widget) {
    // Not QAbstractSlider: a scroll bar is what the wheel should reach.
    return qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QSlider*>(&widget) ||
           qobject_cast<const QAbstractSpinBox*>(&widget);
}

} // namespace

void takeWheelOnlyWithFocus(QWidget& control) {
    // The wheel alone must not focus the control either, or the second notch would change it.
    if (control.focusPolicy() == Qt::WheelFocus)
        control.setFocusPolicy(Qt::StrongFocus);
    static const char* const guarded = "quorvelleWheelNeedsFocus";
    if (control.property(guarded).toBool())
        return;
    control.setProperty(guarded, true);
    control.installEventFilter(new WheelNeedsFocusFilter(&control));
}

void takeWheelOnlyWithFocusWithin(QWidget& content) {
    for (QWidget* child : content.findChildren<QWidget*>())
        if (takesWheelForItsValue(*child))
            takeWheelOnlyWithFocus(*child);
}

} // namespace quorvelle::ui
