/*
 * Checks the wording of the Recipe switch question and of the run confirmation without opening a
 * dialog. The first test gives recipeSwitchTexts each kind of loaded Recipe. The others build
 * execution plans by hand, file by file, and compare the whole message that runConfirmationMessage
 * makes of them: a line of counts, then a sentence for each kind of warning where files carry any.
 */
#include "recipes/BuiltInRecipes.h"
#include "ui/mainwindow/RecipeSwitchTexts.h"
#include "ui/mainwindow/RunConfirmationMessage.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(RecipeSwitchTexts, DependOnWhatIsLoaded) {
    Recipe own;
    own.id = QUuid::createUuid();
    // The straight quotes in the name have to come through unchanged inside the curly ones of the
    // title.
    own.name = QStringLiteral("Web \"small\"");
    // Whichever built-in Recipe comes first will do, so the expected title below takes its name
    // from here.
    const Recipe builtIn = BuiltInRecipes::all().front();
    struct Case {
        const char* name;
        std::optional<Recipe> loaded;
        ui::RecipeSwitchTexts expected;
    };
    // Only the user's own Recipe can be saved in place, with the last field true. With nothing
    // loaded or a built-in one, the button offers to save a new Recipe.
    const std::vector<Case> cases = {
        {"nothing loaded",
         std::nullopt,
         {QStringLiteral("Save these steps as a Recipe?"),
          QStringLiteral("These steps aren't saved as a Recipe yet."), QStringLiteral("Save as Recipe…"),
          false}},
        {"own Recipe",
         own,
         {QStringLiteral("Save changes to \u201CWeb \"small\"\u201D?"),
          QStringLiteral("Your steps have changed since this Recipe was last saved."),
          QStringLiteral("Save and Continue"), true}},
        {"built-in Recipe",
         builtIn,
         {QStringLiteral("Save changes to \u201C%1\u201D?").arg(builtIn.name),
          QStringLiteral("Your steps have changed since this Recipe was last saved."),
          QStringLiteral("Save as Recipe…"), false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::recipeSwitchTexts(c.loaded), c.expected);
    }
}

// Warnings are counted among the outputs and not on top of them: planWith(12, 3, 2) makes 14
// files, 3 with a warning, 9 ready and 2 skipped. Only outputs get a file name.
ExecutionPlan planWith(int outputs, int warnings, int skipped, int unsupported = 0) {
    ExecutionPlan plan;
    auto add = [&plan](PlannedRowStatus status, bool output) {
        PlannedFile file;
        file.status = std::move(status);
        if (output)
            file.resolvedFileName = QStringLiteral("out.jpg");
        plan.files.push_back(file);
    };
    for (int i = 0; i < outputs; ++i)
        add(i < warnings ? PlannedRowStatus::warning() : PlannedRowStatus::ready(), true);
    for (int i = 0; i < skipped; ++i)
        add(PlannedRowStatus::skipped(), false);
    for (int i = 0; i < unsupported; ++i)
        add(PlannedRowStatus::unsupported(QStringLiteral("no")), false);
    return plan;
}

// The question says what the warnings are: one sentence a kind, for the files of that kind, the kind of
// most files first; a sentence that names its file stands for all of them.
TEST(RunConfirmationMessage, SaysWhatTheWarningsAre) {
    const QString counts = QStringLiteral("7 files will be processed · 7 with warnings · Originals are kept. "
                                          "Outputs go to a Quorvelle Output folder next to the originals.");
    // Seven files in all: four numbered, one stretched, one stretched and shortened, one animated.
    ExecutionPlan plan;
    // A numbered file has the status conflict and not warning, yet it belongs to the "7 with
    // warnings".
    const auto add = [&plan](QStringList warnings, bool numbered = false) {
        PlannedFile file;
        file.status = numbered ? PlannedRowStatus::conflict() : PlannedRowStatus::warning();
        file.resolvedFileName = QStringLiteral("out.jpg");
        file.collisionAdjusted = numbered;
        for (const QString& warning : warnings)
            file.warnings.push_back({warning});
        plan.files.push_back(file);
    };
    const QString stretched =
        QStringLiteral("Exact Size changes the aspect ratio. The image will be stretched.");
    // The arg call fills both places, giving "a.jpg" and "a-2.jpg". The four sentences all differ,
    // but are expected as one line with a count.
    for (const char* name : {"a", "b", "c", "d"})
        add({QStringLiteral("“%1.jpg” conflicts with another output or an existing file. It will be saved as "
                            "“%1-2.jpg”.")
                 .arg(QLatin1String(name))},
            true);
    add({stretched});
    // One file with two kinds of warning: it counts once in the seven files, but in both
    // sentences, making 2 stretched and 1 shortened.
    add({stretched,
         QStringLiteral("“long.jpg” is longer than a file name can be. It will be saved as “lo.jpg”.")});
    add({QStringLiteral("Animated GIF support is limited. Animation may not be preserved.")});
    // The kinds are expected by their number of files, 4, 2, 1 and 1, and the two equal ones in
    // the order they were added. The sentence of a single file has no count before it.
    EXPECT_EQ(
        ui::runConfirmationMessage(plan),
        counts + QStringLiteral("\n\n4 outputs get a number because their names are taken.\n"
                                "2 files: Exact Size changes the aspect ratio. The image will be stretched.\n"
                                "1 output name is shortened to fit.\n"
                                "Animated GIF support is limited. Animation may not be preserved."));

    // One kind alone.
    plan.files.resize(4);
    // The first four files are the numbered ones. Only the end is compared, since the counts at
    // the start change with the plan.
    EXPECT_TRUE(ui::runConfirmationMessage(plan).endsWith(
        QStringLiteral(" next to the originals.\n\n4 outputs get a number because their names are taken.")));
}

TEST(RunConfirmationMessage, CountsTheOutputsWarningsAndSkips) {
    const QString tail =
        QStringLiteral("Originals are kept. Outputs go to a Quorvelle Output folder next to the originals.");
    struct Case {
        ExecutionPlan plan;
        QString expected;
    };
    // The skipped part is left out at zero while the warnings part stays. One file takes the
    // singular, unsupported files appear in none of the counts, and 1234 is written without a
    // separator.
    const std::vector<Case> cases = {
        {planWith(12, 3, 2),
         QStringLiteral("12 files will be processed · 3 with warnings · 2 skipped · ") + tail},
        {planWith(1, 1, 0), QStringLiteral("1 file will be processed · 1 with warnings · ") + tail},
        {planWith(0, 0, 0, 2), QStringLiteral("0 files will be processed · 0 with warnings · ") + tail},
        {planWith(1234, 0, 1),
         QStringLiteral("1234 files will be processed · 0 with warnings · 1 skipped · ") + tail},
    };
    for (const Case& c : cases) {
        // The cases have no names, so the expected text tells them apart in a failure.
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(ui::runConfirmationMessage(c.plan), c.expected);
    }
}

} // namespace
} // namespace quorvelle
