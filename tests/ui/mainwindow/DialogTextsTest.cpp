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
    own.name = QStringLiteral("Web \"small\"");
    const Recipe builtIn = BuiltInRecipes::all().front();
    struct Case {
        const char* name;
        std::optional<Recipe> loaded;
        ui::RecipeSwitchTexts expected;
    };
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

TEST(RunConfirmationMessage, CountsTheOutputsWarningsAndSkips) {
    const QString tail =
        QStringLiteral("Originals are kept. Outputs go to a Quorvelle Output folder next to the originals.");
    struct Case {
        ExecutionPlan plan;
        QString expected;
    };
    const std::vector<Case> cases = {
        {planWith(12, 3, 2),
         QStringLiteral("12 files will be processed · 3 with warnings · 2 skipped · ") + tail},
        {planWith(1, 1, 0), QStringLiteral("1 file will be processed · 1 with warnings · ") + tail},
        {planWith(0, 0, 0, 2), QStringLiteral("0 files will be processed · 0 with warnings · ") + tail},
        {planWith(1234, 0, 1),
         QStringLiteral("1234 files will be processed · 0 with warnings · 1 skipped · ") + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(ui::runConfirmationMessage(c.plan), c.expected);
    }
}

} // namespace
} // namespace quorvelle
