/*
 * Gives Qt's accessibility layer its view of the canvas and the footer columns through one
 * factory. A canvas is answered with a slider whose value is read from and written to the canvas's
 * ComparePreview, so no copy is held here; a column is answered with a text without children. Qt
 * keeps the interface it first makes for an object, so the factory has to be installed before
 * either widget is queried. Changes go out the other way, through notifyCompareCanvasValue.
 */
#include "ui/compare/CompareAccessibility.h"

#include "state/compare/ComparePreview.h"
#include "ui/compare/CompareCanvas.h"
#include "ui/compare/CompareFooter.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <algorithm>
#include <cmath>

namespace quorvelle::ui {
namespace {

class CanvasAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit CanvasAccessible(CompareCanvas* canvas) : QAccessibleWidget(canvas, QAccessible::Slider) {}

    // The cast is unchecked: compareAccessible builds this class only for an object that
    // qobject_cast has found to be a CompareCanvas.
    CompareCanvas& canvas() const { return *static_cast<CompareCanvas*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Name)
            return CompareCanvas::accessibleLabel;
        if (type == QAccessible::Value)
            return QString::number(canvas().preview().split(), 'f', 2);
        return QAccessibleWidget::text(type);
    }

    // The corner labels are only what the eye reads; the zoom control speaks for itself.
    int childCount() const override { return canvas().zoomControl()->isVisible() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && childCount() == 1 ? QAccessible::queryAccessibleInterface(canvas().zoomControl())
                                               : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == canvas().zoomControl() ? 0 : -1;
    }

    QVariant currentValue() const override { return canvas().preview().split(); }
    void setCurrentValue(const QVariant& value) override {
        bool ok = false;
        const double split = value.toDouble(&ok);
        // A NaN converts with ok still true, and clamp would pass it on, so finiteness is tested
        // too. A finite 1.7 is stored as 1.
        if (ok && std::isfinite(split))
            canvas().preview().setSplit(std::clamp(split, 0.0, 1.0));
    }
    QVariant maximumValue() const override { return 1.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return CompareCanvas::accessibleStep; }
};

// One text whose own parts are not read apart.
class ColumnAccessible final : public QAccessibleWidget {
public:
    explicit ColumnAccessible(QWidget* column) : QAccessibleWidget(column, QAccessible::StaticText) {}
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

// Qt asks with the object's class name and then with those of its base classes. The name is
// compared as well as the type so that the answer comes for the exact class; null leaves the query
// to other factories.
QAccessibleInterface* compareAccessible(const QString& className, QObject* object) {
    if (auto* canvas = qobject_cast<CompareCanvas*>(object);
        canvas && className == QLatin1String(CompareCanvas::staticMetaObject.className()))
        return new CanvasAccessible(canvas);
    if (auto* column = qobject_cast<CompareFooterColumn*>(object);
        column && className == QLatin1String(CompareFooterColumn::staticMetaObject.className()))
        return new ColumnAccessible(column);
    return nullptr;
}

} // namespace

void installCompareAccessibility() {
    // A function-local static runs its initialiser once, so the factory is registered a single
    // time although each canvas and column constructor calls this.
    static const bool installed = [] {
        QAccessible::installFactory(compareAccessible);
        return true;
    }();
    (void)installed;
}

void notifyCompareCanvasValue(CompareCanvas& canvas) {
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(&canvas, canvas.preview().split());
    QAccessible::updateAccessibility(&event);
}

} // namespace quorvelle::ui
