/*
 * Runs fittedWindowGeometry over a table of screen areas and centre points, and compares each
 * result with the exact rectangle expected. It then adds the frame's margins back and checks that
 * the whole window, frame included, still lies inside the available area.
 */
#include "ui/kit/WindowFitting.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>

namespace quorvelle::ui {
namespace {

struct FitCase {
    const char* what;
    WindowRoom room;
    QPoint centre;
    QRect expected; // without the frame
};

const QMargins noFrame;
const QMargins titleBar(1, 30, 1, 1);

// QRect centres by its inclusive edges, so 600 wide on x = 960 starts at 960 - 599 / 2 = 661. With
// a title bar the frame comes off the area first: 672 - 30 - 1 leaves a height of 641, and the top
// is 28 + 30 = 58.
const FitCase fitCases[] = {
    {"fits: centred on the point",
     {{600, 400}, noFrame, {0, 0, 1920, 1080}},
     {960, 540},
     {661, 341, 600, 400}},
    {"the main window on a 1024 × 700 screen: shrunk to it",
     {{1120, 680}, noFrame, {0, 0, 1024, 700}},
     {512, 350},
     {0, 11, 1024, 680}},
    {"with a title bar, below a top panel",
     {{1120, 680}, titleBar, {0, 28, 1024, 672}},
     {512, 364},
     {1, 58, 1022, 641}},
    {"below its least on a screen smaller still",
     {{1120, 680}, noFrame, {0, 0, 800, 500}},
     {400, 250},
     {0, 0, 800, 500}},
    {"centred past the bottom right: moved back inside",
     {{600, 520}, noFrame, {0, 0, 1600, 1000}},
     {1500, 900},
     {1000, 480, 600, 520}},
    {"centred past the top left: moved back inside",
     {{400, 300}, titleBar, {0, 0, 1280, 720}},
     {10, 10},
     {1, 30, 400, 300}},
    {"on a second screen to the right",
     {{860, 640}, noFrame, {1920, 0, 1366, 768}},
     {2603, 384},
     {2174, 65, 860, 640}},
};

class FittedWindowGeometry : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittedWindowGeometry, LiesInsideTheRoomAtItsSizeOrShrunk) {
    const FitCase& fit = GetParam();
    const QRect fitted = fittedWindowGeometry(fit.room, fit.centre);
    EXPECT_EQ(fitted, fit.expected);
    EXPECT_TRUE(fit.room.available.contains(fitted.marginsAdded(fit.room.frame))) << "off the screen";
}

INSTANTIATE_TEST_SUITE_P(Cases, FittedWindowGeometry, ::testing::ValuesIn(fitCases),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                             // GoogleTest takes only letters, digits and underscores here, so
                             // spaces, colons and the × are dropped; descriptions that differ only
                             // in those would clash. The cast keeps the bytes of × from reaching
                             // isalnum as negative values.
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

} // namespace
} // namespace quorvelle::ui
