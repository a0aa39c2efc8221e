#include "ui/compare/CompareCanvas.h"

#include "CompareTesting.h"
#include "ui/compare/CompareFooter.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

// A comparison made by the real ImageMagick: a 64 × 48 JPEG, made 32 × 24 and WebP.
class CompareCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        QUORVELLE_REQUIRE_TOOL("magick");
        world = std::make_unique<CompareWorld>(&sandbox);
        world->queue({"photo.jpg"}, {{resizeToWidth(32), convertTo(OutputImageFormat::webp)}});
        world->select({0});
        window = &world->open();
        ASSERT_SOON(world->isReady());
        canvas = window->canvas();
        ASSERT_EQ(window->shownContent(), canvas);
    }

    ComparePreview& preview() const { return world->preview(); }
    QPoint handleCentre() const { return canvas->geometry().handleRect().center().toPoint(); }

    const BrewSandbox sandbox{{"imagemagick"}};
    std::unique_ptr<CompareWorld> world;
    ui::CompareWindow* window = nullptr;
    ui::CompareCanvas* canvas = nullptr;
};

TEST_F(CompareCanvasTest, TheHandleAndAPictureThatFitsMoveTheDividerWithinTheCanvas) {
    ASSERT_FALSE(canvas->geometry().pannable);
    const int width = canvas->width();
    const int middle = canvas->height() / 2;

    drag(*canvas, handleCentre(), {width / 4, middle + 30});
    EXPECT_DOUBLE_EQ(preview().split(), double(width / 4) / width);
    drag(*canvas, handleCentre(), {-200, middle});
    EXPECT_EQ(preview().split(), 0) << "past the left edge";
    drag(*canvas, handleCentre(), {width + 200, middle});
    EXPECT_EQ(preview().split(), 1) << "past the right edge";

    // Anywhere else on a picture that fits, a drag moves the divider to the pointer.
    const QPoint onThePicture = canvas->geometry().resultRect().center().toPoint() - QPoint(8, 0);
    drag(*canvas, onThePicture, onThePicture + QPoint(5, 40));
    EXPECT_DOUBLE_EQ(preview().split(), double(onThePicture.x() + 5) / width);
    EXPECT_EQ(preview().pan(), QSizeF(0, 0));
    EXPECT_FALSE(canvas->panStart());
}

// Tab reaches the divider and the zoom choices; the divider's arrows move it by a tenth, as a slider's,
// and the window's arrows still move through the files once the divider lets the keyboard go.
TEST_F(CompareCanvasTest, TabReachesTheDividerAndTheZoomAndTheArrowsMoveTheDivider) {
    window->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));
    window->setFocus(Qt::OtherFocusReason);
    QStringList visited;
    for (int press = 0; press < 10; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || visited.contains(now->objectName()))
            break;
        visited << now->objectName();
    }
    // The zoom choices are one Tab stop, the chosen one; the arrows go between them.
    for (const char* name : {"compareCanvas", "zoomFit"})
        EXPECT_TRUE(visited.contains(QLatin1String(name))) << name << ": " << visited.join(u' ').toStdString();
    auto* fit = canvas->findChild<QToolButton*>(QStringLiteral("zoomFit"));
    fit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(fit, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), canvas->findChild<QToolButton*>(QStringLiteral("zoomActual")));

    canvas->setFocus(Qt::TabFocusReason);
    preview().setSplit(0.5);
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(preview().split(), 0.6);
    QTest::keyClick(canvas, Qt::Key_Left);
    QTest::keyClick(canvas, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(preview().split(), 0.4);
    QTest::keyClick(canvas, Qt::Key_End);
    EXPECT_EQ(preview().split(), 1.0);
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_EQ(preview().split(), 1.0) << "never past the edge";
}

TEST_F(CompareCanvasTest, ALargerPicturePansWithinItsLimitFromWhereItIsDrawn) {
    // A canvas of its own over the same comparison, smaller than the result at 200 %.
    ui::CompareCanvas small(preview());
    small.resize(40, 30);
    small.show();
    canvas->findChild<QToolButton*>("zoomDouble")->click();
    EXPECT_EQ(preview().zoom(), CompareZoom::doubled);
    ASSERT_TRUE(small.geometry().pannable);
    EXPECT_EQ(small.geometry().panLimit, QSizeF(12, 9)); // (64 − 40) ÷ 2, (48 − 30) ÷ 2

    drag(small, {4, 4}, {34, 0});
    EXPECT_EQ(preview().pan(), QSizeF(12, -4));
    EXPECT_DOUBLE_EQ(preview().split(), 0.5) << "a pan leaves the divider";
    EXPECT_FALSE(small.panStart()) << "forgotten when the drag ends";

    // A stale stored offset is drawn clamped, and the next drag starts from there.
    preview().setPan({100, 100});
    EXPECT_EQ(small.geometry().offset, QSizeF(12, 9));
    drag(small, {4, 4}, {-1, 4});
    EXPECT_EQ(preview().pan(), QSizeF(7, 9));

    // Another zoom level starts centred.
    canvas->findChild<QToolButton*>("zoomActual")->click();
    EXPECT_EQ(preview().zoom(), CompareZoom::actual);
    EXPECT_EQ(preview().pan(), QSizeF(0, 0));
    EXPECT_TRUE(canvas->findChild<QToolButton*>("zoomActual")->isChecked());
    EXPECT_FALSE(canvas->findChild<QToolButton*>("zoomDouble")->isChecked());
}

TEST_F(CompareCanvasTest, OverlaysSitInTheirCornersWithTheirTexts) {
    const QRect bounds = canvas->rect();
    EXPECT_EQ(canvas->originalLabel()->text(), QStringLiteral("Original"));
    EXPECT_EQ(canvas->resultLabel()->text(), QStringLiteral("Result"));
    EXPECT_EQ(canvas->originalLabel()->geometry().topLeft(), QPoint(9, 9));
    EXPECT_EQ(canvas->resultLabel()->geometry().topRight(), QPoint(bounds.right() - 9, 9));
    QWidget* zoom = canvas->zoomControl();
    EXPECT_EQ(zoom->geometry().bottomRight(), bounds.bottomRight() - QPoint(10, 10));
    EXPECT_EQ(zoom->toolTip(), QStringLiteral("Zoom: Fit, or one result pixel per point, or two"));
    QStringList segments;
    for (const char* name : {"zoomFit", "zoomActual", "zoomDouble"})
        segments << canvas->findChild<QToolButton*>(name)->text();
    EXPECT_EQ(segments, (QStringList{"Fit", "100%", "200%"}));
    EXPECT_TRUE(canvas->findChild<QToolButton*>("zoomFit")->isChecked());

    // Only the handle explains itself; its tooltip goes elsewhere on the canvas.
    const auto askForToolTip = [&](QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, canvas->mapToGlobal(at));
        QApplication::sendEvent(canvas, &help);
    };
    askForToolTip(handleCentre());
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Drag to compare"));
    askForToolTip(handleCentre() + QPoint(0, 60)); // the divider line below it
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));

    // Resized, they follow their corners.
    window->window()->resize(600, 420);
    ASSERT_SOON(canvas->width() < bounds.width());
    EXPECT_EQ(canvas->resultLabel()->geometry().topRight(), QPoint(canvas->width() - 10, 9));
    EXPECT_EQ(zoom->geometry().bottomRight(), canvas->rect().bottomRight() - QPoint(10, 10));
}

TEST_F(CompareCanvasTest, AssistiveTechnologyReadsTheCanvasAsASliderAndEachColumnAsOneText) {
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(canvas);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(slider->text(QAccessible::Name), QStringLiteral("Divider between original and result"));
    QAccessibleValueInterface* value = slider->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toDouble(), 0.5);
    EXPECT_EQ(value->minimumValue().toDouble(), 0);
    EXPECT_EQ(value->maximumValue().toDouble(), 1);
    EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), 0.1);
    value->setCurrentValue(0.7);
    EXPECT_DOUBLE_EQ(preview().split(), 0.7);
    value->setCurrentValue(4.0);
    EXPECT_EQ(preview().split(), 1);
    // The corner labels are hidden; the zoom control is its one child.
    ASSERT_EQ(slider->childCount(), 1);
    EXPECT_EQ(slider->child(0)->object(), canvas->zoomControl());
    EXPECT_EQ(slider->child(0)->text(QAccessible::Name), QStringLiteral("Zoom"));

    ui::CompareFooter& footer = *window->footer();
    for (ui::CompareFooterColumn* column : {footer.originalColumn(), footer.resultColumn()}) {
        QAccessibleInterface* text = QAccessible::queryAccessibleInterface(column);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->role(), QAccessible::StaticText);
        EXPECT_EQ(text->childCount(), 0);
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(footer.originalColumn())->text(QAccessible::Name),
              QStringLiteral("Original, ") + preview().originalSpoken());
    EXPECT_TRUE(preview().originalSpoken().startsWith(QStringLiteral("JPEG, 64 by 48, ")));
}

// A 60 % red picture resized by the real ImageMagick keeps its colour and alpha: drawn on the canvas,
// the result's half reads as the original's does, not as the result laid over the original.
TEST(CompareCanvasTransparency, BothHalvesOfAHalfTransparentPictureLookTheSame) {
    QUORVELLE_REQUIRE_TOOL("magick");
    const BrewSandbox sandbox{{"imagemagick"}};
    CompareWorld world(&sandbox);
    world.state->pipelineState().setPipeline({{resizeToWidth(380)}});
    const auto picture = magickImage(world.folder / "glass.png", {"-size", "400x300", "xc:rgba(255,0,0,0.6)"},
                                     QStringLiteral("PNG32:"));
    world.state->addFiles({toQString(picture)});
    world.waitForPreview();
    world.select({0});
    ui::CompareCanvas* canvas = world.open().canvas();
    ASSERT_SOON(world.isReady());

    // Just either side of the divider, above the handle, inside both pictures.
    const ui::CompareCanvasGeometry layout = canvas->geometry();
    const QRectF both = layout.originalRect().intersected(layout.resultRect());
    ASSERT_FALSE(both.isEmpty());
    const int y = static_cast<int>(both.top() + both.height() / 4);
    const int divider = static_cast<int>(layout.dividerX);
    const QImage drawn = canvas->grab().toImage();
    drawn.save(QStringLiteral("compare-transparent.png")); // beside the tests in the build folder
    const qreal ratio = drawn.devicePixelRatio();
    const auto at = [&](int x) { return drawn.pixelColor(QPoint(x, y) * ratio); };
    const QColor original = at(divider - 8);
    const QColor result = at(divider + 8);
    SCOPED_TRACE(QStringLiteral("original %1, result %2").arg(original.name(), result.name()).toStdString());
    EXPECT_LE(std::abs(original.red() - result.red()), 2);
    EXPECT_LE(std::abs(original.green() - result.green()), 2);
    EXPECT_LE(std::abs(original.blue() - result.blue()), 2);
    // The picture itself, not the background alone.
    EXPECT_GT(original.red(), original.green() + 60);
}

} // namespace
} // namespace quorvelle::test
