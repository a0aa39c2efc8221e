/*
 * Tests the rename settings, where the chosen operation decides which controls are visible. One
 * test compares the visible controls with a stored record, one makes a single edit per case and
 * checks the record and undo entry it leaves, and one opens the token list. Controls of the other
 * operations can stay in the view while hidden, so the helpers here filter by visibility.
 */
#include "InspectorTesting.h"
#include "core/steps/RenameParameters.h"
#include "ui/inspectors/InspectorRow.h"
#include "ui/inspectors/WholeNumberField.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace quorvelle::test {
namespace {

const QString renameID = QStringLiteral("com.harvik.quorvelle.action.rename");

// Starts from the defaults, so a case names only what differs. Find and Replace is the default
// operation, which is why its cases set no operation.
RenameParameters with(const std::function<void(RenameParameters&)>& change) {
    RenameParameters p;
    change(p);
    return p;
}

class RenameInspector : public InspectorFixture {
public:
    QComboBox* menu(const char* row) const { return child<QWidget>(row)->findChild<QComboBox*>(); }

    // These fields share one object name, so the placeholder tells them apart, and the visibility
    // check passes over those of other operations. Without a match it records a failure and
    // returns null.
    QLineEdit* text(const QString& title) const {
        for (QLineEdit* field : view->findChildren<QLineEdit*>(QStringLiteral("renameText")))
            if (field->placeholderText() == title && field->isVisibleTo(view.get()))
                return field;
        ADD_FAILURE() << "no visible field " << title.toStdString();
        return nullptr;
    }

    // The controls shown below the operation row, as "Label=value" in order.
    QStringList shown() const {
        QStringList lines;
        // The lines are not sorted by position: they come in object tree order, and the expected
        // lists depend on it.
        for (QWidget* widget : view->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(view.get()))
                continue;
            // Further down, a line edit whose parent is a combo box is skipped, because the menu's
            // row already gives that text. A row without a combo box adds no line itself; the line
            // edit inside it does.
            if (widget->objectName() == QLatin1String("renameSanitizeCaption"))
                lines.push_back(QStringLiteral("caption"));
            else if (widget->objectName() == QLatin1String("renameTokensDisclosure"))
                lines.push_back(QStringLiteral("Tokens"));
            else if (auto* field = qobject_cast<QLineEdit*>(widget);
                     field && !qobject_cast<QComboBox*>(widget->parent()))
                lines.push_back(field->accessibleName() + QLatin1Char('=') + field->text());
            else if (auto* row = qobject_cast<ui::InspectorRow*>(widget))
                if (auto* box = row->findChild<QComboBox*>())
                    lines.push_back(row->label() + QLatin1Char('=') + box->currentText());
        }
        return lines;
    }
};

TEST_F(RenameInspector, ShowsOnlyTheChosenOperationsControls) {
    const struct {
        const char* name;
        RenameParameters stored;
        QStringList shown;
    } cases[] = {
        {"find and replace",
         with([](auto& p) {
             p.findText = "IMG";
             p.replaceText = "photo";
         }),
         {"Operation=Find and Replace", "Find=IMG", "Replace with=photo"}},
        {"prepend",
         with([](auto& p) {
             p.operation = RenameOperation::prepend;
             p.prependText = "a-";
         }),
         {"Operation=Prepend", "Prepend=a-"}},
        {"append",
         with([](auto& p) {
             p.operation = RenameOperation::append;
             p.appendText = "-b";
         }),
         {"Operation=Append", "Append=-b"}},
        {"sequence with a padding the menu lacks",
         with([](auto& p) {
             p.operation = RenameOperation::sequence;
             p.sequencePrefix = "x";
             // Below the 0 at which the stepper's down button stops, but still shown as stored.
             p.sequenceStart = -7;
             // The menu has no entry for 9, so it shows no text and the line reads "Padding=". The
             // stored 9 must survive being shown.
             p.sequencePadding = 9;
             p.sequenceSuffix = "y";
         }),
         {"Operation=Sequence Number", "Prefix=x", "Start at=-7", "Padding=", "Suffix=y"}},
        {"change case",
         with([](auto& p) {
             p.operation = RenameOperation::changeCase;
             p.caseStyle = CaseStyle::capitalized;
         }),
         {"Operation=Change Case", "Case=Title Case"}},
        {"sanitize",
         with([](auto& p) { p.operation = RenameOperation::sanitize; }),
         {"Operation=Sanitize Filename", "caption"}},
        {"custom pattern",
         with([](auto& p) { p.operation = RenameOperation::customPattern; }),
         {"Operation=Custom Pattern", "Pattern={name}", "Tokens"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = *c.stored.encodedData();
        showStep(renameID, data);
        EXPECT_EQ(shown(), c.shown);
        // Showing must leave the bytes alone, even where a control can't represent the value, as
        // with the padding of 9.
        EXPECT_EQ(stored().parameterData, data);
        EXPECT_EQ(undo->count(), 0);
    }
    EXPECT_EQ(
        view->inspector()->toolTip(),
        QStringLiteral("Rename changes the name only. The extension always follows the file's format."));
    // The last case showed the custom pattern, so this caption is hidden by now. child() still
    // finds it, because hidden widgets stay in the object tree.
    EXPECT_EQ(
        child<QLabel>("renameSanitizeCaption")->text(),
        QStringLiteral("Replaces / \\ : * ? \" < > | and control characters with hyphens, and trims stray "
                       "spaces and dots."));
}

TEST_F(RenameInspector, EachEditStoresItsRecord) {
    // Shared by the typing and the step-up case. Starting from 5 makes the results, -20 and 6,
    // easy to tell from an unchanged field.
    const RenameParameters sequence = with([](auto& p) {
        p.operation = RenameOperation::sequence;
        p.sequenceStart = 5;
    });
    const struct {
        const char* name;
        RenameParameters start;
        std::function<void(RenameInspector&)> edit;
        RenameParameters stored;
    } cases[] = {
        {"a keystroke",
         {},
         [](RenameInspector& t) { QTest::keyClick(t.text("Find"), Qt::Key_A); },
         with([](auto& p) { p.findText = "a"; })},
        {"operation keeps the fields", with([](auto& p) { p.findText = "IMG"; }),
         [](RenameInspector& t) { t.menu("renameOperation")->activated(3); }, with([](auto& p) {
             // The text is kept although its field is hidden after the switch. Index 3 in the
             // operation menu is Sequence Number.
             p.findText = "IMG";
             p.operation = RenameOperation::sequence;
         })},
        {"start typed outside the stepper's range", sequence,
         [](RenameInspector& t) {
             // Selecting first makes the typed text replace the 5. Three keys are typed, yet a
             // single undo entry is expected, so the number has to be stored on Return and not
             // with each key, unlike the text field in the first case. Typing isn't held to the
             // stepper's range either, so -20 is stored as it is.
             auto* field = t.child<ui::WholeNumberField>("renameStart");
             field->selectAll();
             QTest::keyClicks(field, QStringLiteral("-20"));
             QTest::keyClick(field, Qt::Key_Return);
         },
         with([](auto& p) {
             p.operation = RenameOperation::sequence;
             p.sequenceStart = -20;
         })},
        {"stepper up", sequence, [](RenameInspector& t) { t.child<QToolButton>("renameStartUp")->click(); },
         with([](auto& p) {
             p.operation = RenameOperation::sequence;
             p.sequenceStart = 6;
         })},
        {"stepper down stops at 0", with([](auto& p) {
             p.operation = RenameOperation::sequence;
             // One step down from -3 would be -4, but the result is held at 0, so the down button
             // raises the number here.
             p.sequenceStart = -3;
         }),
         [](RenameInspector& t) { t.child<QToolButton>("renameStartDown")->click(); }, with([](auto& p) {
             p.operation = RenameOperation::sequence;
             p.sequenceStart = 0;
         })},
        {"padding", with([](auto& p) {
             // Starts from a padding the menu can't show, so the edit also proves that choosing an
             // entry works from an empty display. Index 1 stands for 2.
             p.operation = RenameOperation::sequence;
             p.sequencePadding = 9;
         }),
         [](RenameInspector& t) { t.menu("renamePadding")->activated(1); }, with([](auto& p) {
             p.operation = RenameOperation::sequence;
             p.sequencePadding = 2;
         })},
        {"case", with([](auto& p) { p.operation = RenameOperation::changeCase; }),
         [](RenameInspector& t) { t.menu("renameCase")->activated(1); }, with([](auto& p) {
             // Index 1 in the case menu is uppercase.
             p.operation = RenameOperation::changeCase;
             p.caseStyle = CaseStyle::uppercase;
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showStep(renameID, *c.start.encodedData());
        c.edit(*this);
        // Each case has its own undo stack from showStep, so a count of one means this edit and no
        // other.
        expectOneEdit(c.stored);
    }
}

TEST_F(RenameInspector, TheTokenListOpensAndCanBeSelected) {
    showStep(renameID, *with([](auto& p) { p.operation = RenameOperation::customPattern; }).encodedData());
    auto* tokens = child<QLabel>("renameTokens");
    // The label exists before the list is opened and is only hidden, so the same pointer serves
    // before and after the click.
    EXPECT_FALSE(tokens->isVisibleTo(view.get()));
    child<QToolButton>("renameTokensDisclosure")->click();
    EXPECT_TRUE(tokens->isVisibleTo(view.get()));
    EXPECT_TRUE(tokens->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    // The tokens stand one to a line, so adding or removing one changes this count.
    EXPECT_EQ(tokens->text().split(QLatin1Char('\n')).size(), 8);
    EXPECT_TRUE(
        tokens->text().startsWith(QStringLiteral("{name} current name\n{original-name} original name")));
}

} // namespace
} // namespace quorvelle::test
