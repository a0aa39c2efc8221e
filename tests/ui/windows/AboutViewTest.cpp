#include "ui/windows/AboutView.h"

#include "support/QtPrinters.h"
#include "ui/mainwindow/WindowRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(AppVersion, TheBundlesTextsOrAQuestionMark) {
    // Each text falls back on its own: with only the short version present, the result is "1.4"
    // and "?". A value of the wrong type counts as absent too, so the number 14 gives "?" and not
    // "14".
    const std::vector<std::tuple<BundleInformation, QString, QString>> cases = {
        {{{BundleKeys::shortVersion, "1.4"}, {BundleKeys::version, "212"}}, "1.4", "212"},
        {{{BundleKeys::shortVersion, "1.4"}}, "1.4", "?"},
        {{{BundleKeys::shortVersion, 14}, {BundleKeys::version, QVariant()}}, "?", "?"},
        {{}, "?", "?"},
    };
    for (const auto& [bundle, shortVersion, build] : cases) {
        SCOPED_TRACE((shortVersion + " " + build).toStdString());
        EXPECT_EQ(ui::AppVersion::of(bundle), (ui::AppVersion{shortVersion, build}));
    }
    // The real values change between builds, so only their presence is checked.
    const ui::AppVersion built = ui::AppVersion::of(mainBundleInformation());
    EXPECT_NE(built.shortVersion, "?");
    EXPECT_NE(built.build, "?");
}

class AboutViewTest : public ::testing::Test {
protected:
    // Both ids must be declared before a button is clicked; a plain label is content enough, since
    // the tests look only at which window opens.
    void SetUp() override {
        for (const char* id : {"help", "diagnostics"})
            windows.declare({QString::fromLatin1(id), QString::fromLatin1(id), QSize(300, 200),
                             [] { return new QLabel(QStringLiteral("content")); }});
    }
    // The name must belong to a QLabel inside the view, as the result of findChild is used without
    // a null check.
    QString labelText(const ui::AboutView& view, const char* name) {
        return view.findChild<QLabel*>(QString::fromLatin1(name))->text();
    }

    // GoogleTest builds a new fixture for each test, so no window opened by one test is still
    // registered in the next.
    ui::WindowRegistry windows;
};

TEST_F(AboutViewTest, ShowsTheVersionTaglineToolsAndCredit) {
    for (const auto& [shortVersion, build, line] : std::vector<std::tuple<QString, QString, QString>>{
             {"0.1.0", "7", "Version 0.1.0 (7)"}, {"?", "?", "Version ? (?)"}}) {
        SCOPED_TRACE(line.toStdString());
        ui::AboutView view(windows, {shortVersion, build});
        EXPECT_EQ(labelText(view, "aboutName"), "Quorvelle");
        EXPECT_EQ(labelText(view, "aboutVersion"), line);
        EXPECT_TRUE(view.findChild<QLabel*>("aboutVersion")->textInteractionFlags() &
                    Qt::TextSelectableByMouse);
        EXPECT_EQ(labelText(view, "aboutTagline"), "Drop files, stack actions, run.");
        EXPECT_EQ(
            labelText(view, "aboutTools"),
            "Powered by open-source tools (ImageMagick, ExifTool, jpegoptim, oxipng, MozJPEG, qpdf, Poppler, "
            "FFmpeg, JPEG XL, and gifski) installed on your computer.");
        EXPECT_TRUE(labelText(view, "aboutCredit")
                        .endsWith("Command-line tools are separate projects with their own licenses."));
    }
}

TEST_F(AboutViewTest, ToolListFollowsTheLocalesListFormat) {
    EXPECT_TRUE(ui::AboutView::toolList().endsWith(", and gifski"));
    // The default locale is process-wide, so it is set back before the German text is checked;
    // other tests expect the English ", and gifski".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = ui::AboutView::toolList();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(german.endsWith(" und gifski")) << german.toStdString();
    EXPECT_TRUE(german.startsWith("ImageMagick, ExifTool, "));
}

TEST_F(AboutViewTest, ButtonsOpenHelpAndDiagnosticsOnce) {
    ui::AboutView view(windows, {"1", "1"});
    // The spy records only what is emitted after it is connected, so it comes before the first
    // click.
    QSignalSpy opened(&windows, &ui::WindowRegistry::windowOpened);
    QTest::mouseClick(view.findChild<QPushButton*>("aboutAcknowledgments"), Qt::LeftButton);
    QWidget* help = windows.window("help");
    ASSERT_NE(help, nullptr);
    QTest::mouseClick(view.findChild<QPushButton*>("aboutPrivacy"), Qt::LeftButton);
    // The same pointer shows that the second button reused the open help window.
    EXPECT_EQ(windows.window("help"), help);
    QTest::mouseClick(view.findChild<QPushButton*>("aboutDiagnostics"), Qt::LeftButton);
    QWidget* diagnostics = windows.window("diagnostics");
    ASSERT_NE(diagnostics, nullptr);
    EXPECT_TRUE(diagnostics->isVisible());
    QTest::mouseClick(view.findChild<QPushButton*>("aboutDiagnostics"), Qt::LeftButton);
    EXPECT_EQ(windows.window("diagnostics"), diagnostics);
    // Four clicks give four signals though only two windows exist: reopening is announced as well.
    // The assertion also guards the indexing below.
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened[0][0].toString(), "help");
    EXPECT_EQ(opened[1][0].toString(), "help");
    EXPECT_EQ(opened[2][0].toString(), "diagnostics");
}

TEST_F(AboutViewTest, KeepsItsWidthAndGrowsInHeight) {
    ui::AboutView view(windows, {"1", "1"});
    view.show();
    // The label sizes below are read after the window is exposed, when the layout has been
    // applied.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.width(), ui::AboutView::contentWidth);
    auto* tools = view.findChild<QLabel*>("aboutTools");
    EXPECT_TRUE(tools->wordWrap());
    EXPECT_LE(tools->width(), ui::AboutView::contentWidth - 2 * 24);
    EXPECT_GT(tools->height(), tools->fontMetrics().height() * 2)
        << "the tool sentence wraps onto several lines";
}

} // namespace
} // namespace quorvelle
