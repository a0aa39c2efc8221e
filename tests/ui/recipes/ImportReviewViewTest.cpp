/*
 * Opens Recipe files through the application state and checks the review sheet that appears before
 * an import: its banner, choices, size and what each choice does to the library. A test writes a
 * file, hands its path to state, waits for the sheet, presses a key or clicks a button, then waits
 * for the sheet to go. The sheet closing and the library changing are separate events, so results
 * in the library are polled after the sheet is gone. A test that needs a conflict first puts a
 * Recipe in the library with writeLibraryRecipe.
 */
#include "ui/recipes/ImportReviewView.h"

#include "RecipeSheetsTesting.h"
#include "steps/PlanFixtures.h"
#include "ui/kit/SymbolLabel.h"

#include <QScrollArea>
#include <QScrollBar>

namespace quorvelle {
namespace {

using test::makeRecipe;
using test::unknownStep;
using test::writeRecipe;

using test::makeStep;

class ImportReviewViewTest : public test::RecipeWindowTest {
protected:
    static inline const QString sheetName = QStringLiteral("importReview");

    // Looks the sheet up by name on each call, because a test may open several in turn and a kept
    // pointer would outlive its sheet. The cast gives null when there is no such view, and most
    // uses here don't check for it, so wait with waitForShown first.
    ui::ImportReviewView* review() { return qobject_cast<ui::ImportReviewView*>(shown(sheetName)); }
    // Cancel is put first by this helper and the choices follow in the order of choiceButtons(),
    // so the expected lists say nothing about where Cancel sits on the sheet.
    QStringList buttonTitles() {
        QStringList titles{review()->findChild<QPushButton*>(QStringLiteral("cancel"))->text()};
        for (QPushButton* button : review()->choiceButtons())
            titles << button->text();
        return titles;
    }
    // Returns without waiting for the sheet; callers must wait for it before they use review().
    QString openFile(const Recipe& recipe, const char* fileName) {
        const QString path = writeRecipe(folder / fileName, recipe);
        state->openURLs({path});
        return path;
    }

    // As tall as its content: Cancel 16 above the bottom, the note right above the buttons, and every
    // warning in view without scrolling.
    void expectSizedToContent() {
        EXPECT_EQ(review()->width(), ui::ImportReviewView::sheetWidth);
        auto* cancel = review()->findChild<QPushButton*>(QStringLiteral("cancel"));
        auto* note = review()->findChild<QLabel*>(QStringLiteral("importNote"));
        // Mapped to the sheet's coordinates, since a widget's own y is relative to its direct
        // parent. With Cancel 24 high and its top at 360, the sheet must be exactly 400 high, and
        // the note must end at 348.
        const int cancelTop = cancel->mapTo(review(), QPoint(0, 0)).y();
        EXPECT_EQ(cancelTop + cancel->height() + 16, review()->height()) << "nothing under the buttons";
        EXPECT_EQ(note->mapTo(review(), QPoint(0, note->height())).y() + 12, cancelTop)
            << "no empty area over the buttons";
        // A wrapped label's needed height depends on the width it was given, so it is asked for at
        // the actual width; a smaller height would cut off the last lines.
        EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "the note shows whole";
        // The warnings area exists only for a Recipe that has warnings, so its checks are skipped
        // without it.
        if (auto* warnings = review()->findChild<QScrollArea*>(QStringLiteral("importWarnings"))) {
            EXPECT_EQ(warnings->verticalScrollBar()->maximum(), 0) << "a few warnings need no scrolling";
            EXPECT_GE(warnings->viewport()->height(),
                      warnings->widget()->heightForWidth(warnings->viewport()->width()));
        }
    }

    // GoogleTest builds a new fixture object for each test, so each one writes its files to its
    // own folder.
    std::filesystem::path folder = test::makeTempFolder();
};

// Runs four files through the sheet against one library that keeps what earlier rows imported. The
// order of the rows matters: the second expects one Recipe named Base, and the third adds another
// under that name.
TEST_F(ImportReviewViewTest, EachConflictHasItsBannerItsChoicesAndItsDefault) {
    const Recipe base = makeRecipe(QStringLiteral("Base"), {makeStep("rename")});
    writeLibraryRecipe(base, "Base.quorvellerecipe");

    // The three variants change one side of the match at a time. sameID is an exact copy; changed
    // keeps the id but has two steps instead of one; sameSteps has the same step under a new id
    // and a new name, and must still count as identical.
    Recipe sameID = base;
    Recipe changed = base;
    changed.pipeline.actions.push_back(makeStep("resize-image"));
    Recipe sameSteps = base;
    sameSteps.id = QUuid::createUuid();
    sameSteps.name = QStringLiteral("Base Again");
    const Recipe fresh = makeRecipe(QStringLiteral("Fresh"), {makeStep("resize-image")});

    struct Row {
        const char* label;
        Recipe file;
        // Also decides whether a banner is expected at all; bannerText and orange are read only
        // when there is one.
        QString bannerSymbol; // empty: none
        QString bannerText;
        bool orange;
        QStringList buttons;
        // After Return: the Recipe loaded and how many Recipes are named after it.
        std::function<bool(const Recipe& loaded)> outcome;
    };
    const Row rows[] = {
        {"no conflict",
         fresh,
         {},
         {},
         false,
         {"Cancel", "Import"},
         [&](const Recipe& loaded) { return loaded.id == fresh.id && summaryNamed("Fresh"); }},
        {"same id, same content",
         sameID,
         QStringLiteral("info.circle"),
         QStringLiteral("Your library already contains this exact Recipe (“Base”)."),
         false,
         {"Cancel", "Import as Copy", "Use Existing"},
         [&](const Recipe& loaded) { return loaded.id == base.id && countNamed("Base") == 1; }},
        {"same id, other content",
         changed,
         QStringLiteral("exclamationmark.circle"),
         QStringLiteral(
             "A Recipe with the same identity but different content exists (“Base”). It will never be "
             "replaced silently."),
         true,
         {"Cancel", "Replace Existing…", "Import as Copy"},
         [&](const Recipe& loaded) {
             // The copy gets an id of its own and keeps both steps, and the untouched original
             // still counts, which makes two Recipes named Base.
             return loaded.id != base.id && loaded.pipeline.actions.size() == 2 && countNamed("Base") == 2;
         }},
        {"same content, other id",
         sameSteps,
         QStringLiteral("info.circle"),
         QStringLiteral("An identical Recipe already exists as “Base”."),
         false,
         {"Cancel", "Import Anyway"},
         [&](const Recipe& loaded) { return loaded.id == sameSteps.id && summaryNamed("Base Again"); }},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The counter gives each row its own file, file1 to file4, so no row overwrites a file
        // opened before it.
        openFile(row.file, ("file" + std::to_string(++index) + ".quorvellerecipe").c_str());
        ASSERT_TRUE(waitForShown(sheetName));
        expectSizedToContent();
        EXPECT_EQ(review()->findChild<QLabel*>(QStringLiteral("importTitle"))->text(),
                  QStringLiteral("Import “") + row.file.name + QStringLiteral("”?"));
        EXPECT_EQ(review()->findChild<QLabel*>(QStringLiteral("importStepCount"))->text(),
                  QString::number(row.file.pipeline.actions.size()));
        auto* banner = review()->findChild<QWidget*>(QStringLiteral("conflictBanner"));
        EXPECT_EQ(banner != nullptr, !row.bannerSymbol.isEmpty());
        if (banner) {
            auto* symbol = banner->findChild<ui::SymbolLabel*>(QStringLiteral("conflictSymbol"));
            EXPECT_EQ(symbol->symbolName(), row.bannerSymbol);
            EXPECT_EQ(symbol->tone(), row.orange ? ui::Tone::warning : ui::Tone::primary);
            EXPECT_EQ(banner->findChild<QLabel*>(QStringLiteral("conflictText"))->text(), row.bannerText);
        }
        EXPECT_EQ(buttonTitles(), row.buttons);
        // The last choice is the default one, so the Return below takes the last title in
        // row.buttons: Import, Use Existing, Import as Copy and Import Anyway in turn.
        EXPECT_TRUE(review()->choiceButtons().back()->isDefault());

        QTest::keyClick(review(), Qt::Key_Return);
        ASSERT_TRUE(waitForGone(sheetName));
        EXPECT_FALSE(state->pendingImport().has_value());
        // The import finishes some time after the sheet has closed. The loaded Recipe is tested
        // for presence before the outcome reads it, as the condition is also evaluated while
        // nothing is loaded yet.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !recipes().isImporting() && recipes().loadedRecipe() &&
                       row.outcome(*recipes().loadedRecipe());
            },
            20000));
    }
}

// The same conflicting file is opened twice, first cancelled and then accepted, so the second half
// also shows that a cancelled file can be reviewed again.
TEST_F(ImportReviewViewTest, OnlyReplaceExistingReplacesAndEscapeAlwaysCancels) {
    const Recipe base = makeRecipe(QStringLiteral("Base"), {makeStep("rename")});
    writeLibraryRecipe(base, "Base.quorvellerecipe");
    // Keeps the id of Base and changes the name and the steps, which is the conflict that offers
    // Replace Existing.
    Recipe changed = base;
    changed.name = QStringLiteral("Base, changed");
    changed.pipeline.actions.push_back(makeStep("resize-image"));

    openFile(changed, "changed.quorvellerecipe");
    ASSERT_TRUE(waitForShown(sheetName));
    QTest::keyClick(review(), Qt::Key_Escape);
    ASSERT_TRUE(waitForGone(sheetName));
    // Nothing signals that an import did not happen, so the event loop runs for a moment to let a
    // mistaken one show up before the checks.
    QTest::qWait(50);
    EXPECT_FALSE(recipes().loadedRecipe().has_value()) << "nothing imported";
    EXPECT_EQ(summaryNamed("Base")->actionCount, 1);

    openFile(changed, "changed-again.quorvellerecipe");
    ASSERT_TRUE(waitForShown(sheetName));
    // Clicked by name because Return would take Import as Copy, the default for this conflict.
    review()->findChild<QPushButton*>(QStringLiteral("replaceExisting"))->click();
    ASSERT_TRUE(waitForGone(sheetName));
    ASSERT_TRUE(QTest::qWaitFor([&] { return summaryNamed("Base, changed").has_value(); }, 20000));
    // The new name under the old id, with no Recipe left under the old name, tells a replacement
    // from an added copy.
    EXPECT_EQ(summaryNamed("Base, changed")->id, base.id);
    EXPECT_FALSE(summaryNamed("Base").has_value());
}

TEST_F(ImportReviewViewTest, TheNextWaitingFileIsReviewedOnceAChoiceClosesTheSheet) {
    const Recipe first = makeRecipe(QStringLiteral("First"), {makeStep("rename")});
    const Recipe second = makeRecipe(QStringLiteral("Second"), {makeStep("resize-image")});
    // Both paths go in with one call; the second file has to wait until the first sheet is
    // answered.
    state->openURLs({writeRecipe(folder / "first.quorvellerecipe", first),
                     writeRecipe(folder / "second.quorvellerecipe", second)});
    ASSERT_TRUE(waitForShown(sheetName));
    EXPECT_EQ(review()->evaluation().opened.recipe.name, QStringLiteral("First"));
    review()->findChild<QPushButton*>(QStringLiteral("import"))->click();
    // Waits for the name and not just for a sheet, since the first sheet may still be showing.
    // review() is tested first because it can be null between the two.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return review() && review()->evaluation().opened.recipe.name == "Second"; }, 20000));
    EXPECT_TRUE(state->externalOpenQueue().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return summaryNamed("First").has_value(); }, 20000));
}

TEST_F(ImportReviewViewTest, DescriptionAndManyWarningsStayInsideTheSheet) {
    std::vector<ActionInstance> steps;
    for (int index = 0; index < 30; ++index)
        steps.push_back(unknownStep());
    // Twenty words of 40 letters, each with a space, make 820 characters: too long for the sheet,
    // yet with places to wrap.
    const QString longDescription = QString(40, u'x').append(u' ').repeated(20);
    openFile(makeRecipe(QStringLiteral("Odd"), steps, longDescription), "odd.quorvellerecipe");
    ASSERT_TRUE(waitForShown(sheetName));
    ASSERT_FALSE(review()->evaluation().opened.warnings.empty());
    // The content asks for more than the sheet may take, so the height stops at exactly
    // tallestSheet.
    EXPECT_EQ(review()->size(), QSize(ui::ImportReviewView::sheetWidth, ui::ImportReviewView::tallestSheet));
    auto* warnings = review()->findChild<QScrollArea*>(QStringLiteral("importWarnings"));
    ASSERT_NE(warnings, nullptr);
    // Compared with the evaluation's own list and not with 30, so the test holds however many
    // warnings the steps give, as long as each has its row.
    EXPECT_EQ(warnings->widget()->findChildren<QLabel*>(QStringLiteral("compatibilityWarning")).size(),
              static_cast<qsizetype>(review()->evaluation().opened.warnings.size()));
    // The buttons stay on the sheet, the warnings scroll.
    QPushButton* import = review()->findChild<QPushButton*>(QStringLiteral("import"));
    EXPECT_LE(import->mapTo(review(), QPoint(0, import->height())).y(), review()->height());
    EXPECT_LE(warnings->geometry().bottom(), review()->height());

    auto* description = review()->findChild<QLabel*>(QStringLiteral("importDescription"));
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(description->text().endsWith(QStringLiteral("…")));
    // Less than four line heights, so the shortened description takes three lines at most.
    EXPECT_LT(description->heightForWidth(description->width()),
              4 * description->fontMetrics().lineSpacing());
    QTest::keyClick(review(), Qt::Key_Escape);
    ASSERT_TRUE(waitForGone(sheetName));

    // With no description and no warnings the two widgets are absent, not merely hidden or empty.
    openFile(makeRecipe(QStringLiteral("Plain"), {makeStep("rename")}), "plain.quorvellerecipe");
    ASSERT_TRUE(waitForShown(sheetName));
    EXPECT_EQ(review()->findChild<QLabel*>(QStringLiteral("importDescription")), nullptr);
    EXPECT_EQ(review()->findChild<QScrollArea*>(QStringLiteral("importWarnings")), nullptr);
}

// A step of a kind this version lacks is named as a person reads it, and the sheet is no taller than
// what it says.
TEST_F(ImportReviewViewTest, AStepThisVersionDoesntKnowIsNamedReadablyInASheetSizedToIt) {
    ActionInstance sharpen = unknownStep();
    sharpen.definitionID = QStringLiteral("com.harvik.quorvelle.action.sharpen-image");
    // Only the sharpen step is unknown; the resize step beside it must add no warning, hence the
    // single row expected below.
    openFile(makeRecipe(QStringLiteral("Crisp"), {makeStep("resize-image"), sharpen}),
             "crisp.quorvellerecipe");
    ASSERT_TRUE(waitForShown(sheetName));
    QCoreApplication::processEvents();
    auto* warnings = review()->findChild<QScrollArea*>(QStringLiteral("importWarnings"));
    ASSERT_NE(warnings, nullptr);
    const QList<QLabel*> rows =
        warnings->widget()->findChildren<QLabel*>(QStringLiteral("compatibilityWarning"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->text(),
              QStringLiteral("This Recipe has a step this version doesn't know (sharpen-image). "
                             "It will be kept but never runs."));
    // Looks at the text of every label on the sheet, so the full identifier can't turn up outside
    // the warning either.
    for (const QLabel* label : review()->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("com.harvik"))) << label->text().toStdString();
    expectSizedToContent();
    EXPECT_LT(review()->height(), ui::ImportReviewView::tallestSheet);

    // Return takes the default choice: imported with the step kept.
    QTest::keyClick(review(), Qt::Key_Return);
    ASSERT_TRUE(waitForGone(sheetName));
    ASSERT_TRUE(QTest::qWaitFor([&] { return summaryNamed("Crisp").has_value(); }, 20000));
}

// A crafted identifier can't rewrite the warning it is quoted in: its controls are shown, not obeyed,
// and its length is bounded.
TEST_F(ImportReviewViewTest, AnUnknownStepsIdentifierIsShownSafelyAndShort) {
    ActionInstance crafted = unknownStep();
    // Holds text that looks like QString::arg place markers, three right-to-left overrides, which
    // would reorder the text after them, and a long tail.
    crafted.definitionID = "com.evil.%1.%2" + QString(3, QChar(0x202E)) + QString(100, u'x');
    openFile(makeRecipe(QStringLiteral("Crafted"), {crafted}), "crafted.quorvellerecipe");
    ASSERT_TRUE(waitForShown(sheetName));
    QCoreApplication::processEvents();
    auto* warnings = review()->findChild<QScrollArea*>(QStringLiteral("importWarnings"));
    ASSERT_NE(warnings, nullptr);
    const QList<QLabel*> rows =
        warnings->widget()->findChildren<QLabel*>(QStringLiteral("compatibilityWarning"));
    ASSERT_EQ(rows.size(), 1);
    // Only the part after the last dot is quoted. Its %2 stays as written, each override becomes a
    // replacement character, and 2 + 3 + 34 characters plus the ellipsis make 40 in place of the
    // full 105.
    EXPECT_EQ(rows[0]->text(), "This Recipe has a step this version doesn't know (%2" +
                                   QString(3, QChar::ReplacementCharacter) + QString(34, u'x') +
                                   "\u2026). It will be kept but never runs.");
    QTest::keyClick(review(), Qt::Key_Escape);
    ASSERT_TRUE(waitForGone(sheetName));
}

} // namespace
} // namespace quorvelle
