/*
 * Pins the wording of the built-in help and drives the window that displays it with simulated
 * mouse and key input. The first two tests read the topic table directly; the others go through a
 * fixture that shows a new HelpView for each test and looks up its child widgets. A choice travels
 * from a sidebar click or setSelection to the title and body labels, or to a placeholder page when
 * no topic matches. The tests read the body's words through the label's accessible name, because
 * the label's own text can hold link markup. Addresses clicked in the body end up in a recorder
 * that the tests inspect.
 */
#include "ui/windows/HelpView.h"

#include "LaidOutLabel.h"
#include "ScriptedServices.h"
#include "UiTesting.h"
#include "core/steps/AnyActionDefinition.h"
#include "execution/process/ToolCatalog.h"
#include "ui/windows/HelpTopics.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using ui::HelpTopic;
using ui::HelpView;

TEST(HelpTopics, NineteenTopicsInSidebarOrderEachFoundByItsExactId) {
    const std::vector<std::pair<QString, QString>> expected = {
        {"getting-started", "Getting Started"},
        {"files", "Files and Folders"},
        {"actions", "Steps"},
        {"preview", "The File List"},
        {"running", "Running Safely"},
        {"output", "Output Locations"},
        {"recipes", "Recipes"},
        {"tool-setup", "Tool Setup"},
        {"homebrew", "Homebrew"},
        {"optimize", "Optimize Image"},
        {"strip-metadata", "Strip Metadata"},
        {"pdf", "PDF Steps"},
        {"video", "Video Steps"},
        {"shortcuts", "Keyboard Shortcuts"},
        {"troubleshooting", "Troubleshooting"},
        {"diagnostics", "Diagnostics"},
        {"privacy", "Privacy"},
        {"updates", "Updating Quorvelle"},
        {"acknowledgements", "Acknowledgments"},
    };
    const std::vector<HelpTopic>& topics = HelpTopic::all();
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(topics.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(expected[index].first.toStdString());
        EXPECT_EQ(topics[index].id, expected[index].first);
        EXPECT_EQ(topics[index].title, expected[index].second);
        // Position and lookup are checked together: the topic found by id must equal the one at
        // the same place in the list.
        const HelpTopic* found = HelpTopic::lookup(expected[index].first);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, topics[index]);
    }
    // Lookup is case-sensitive and matches ids, not titles. The last topic has the id
    // "acknowledgements" but the title "Acknowledgments", so the title's spelling in lower case
    // finds nothing, and neither does a null string.
    EXPECT_EQ(HelpTopic::lookup(QStringLiteral("Getting-Started")), nullptr);
    EXPECT_EQ(HelpTopic::lookup(QStringLiteral("acknowledgments")), nullptr);
    EXPECT_EQ(HelpTopic::lookup(QString()), nullptr);
}

// Each topic is paired with phrases its body must contain word for word, so a change to a
// shortcut, a number or a button name in the help text has to be repeated here. The match is by
// substring and case-sensitive, and the order of the phrases doesn't matter.
TEST(HelpTopics, BodiesCarryTheirRulesNumbersAndNamesInThisDesktopsWords) {
    const std::vector<std::pair<QString, QStringList>> facts = {
        {"getting-started",
         {"Drop files, stack actions, run.", "Ctrl+O", "Ctrl+Shift+O", "Add Step", "“Quorvelle Output”",
          "4. Click Run"}},
        {"files",
         {"HEIC/HEIF", "Hidden files are skipped", "Edit → Clear All", "Rename works on every file"}},
        {"actions", {"Move Up", "Move Down", "Optimize on a WebP image", "its settings stay"}},
        {"preview",
         {"a promise, not a guess", "“—”", "“Copy”", "orange triangle", "half-filled circle",
          "in the file manager"}},
        {"running", {"Ctrl+.", "Try Failed Again", "format and dimensions"}},
        {"output", {"photo.webp", "photo-2.webp", "“Quorvelle Output”"}},
        {"recipes", {"Ctrl+S", ".quorvellerecipe", "double-click in the file manager", "never run"}},
        {"tool-setup", {"Ctrl+Shift+T", "Technical Log", "View → Show Commands", "ImageMagick, MozJPEG"}},
        {"homebrew", {"https://brew.sh", "never installs Homebrew"}},
        {"optimize", {"jpegoptim", "oxipng", "“Smaller File”", "“already optimized” counts as success"}},
        {"strip-metadata", {"ExifTool", "colour profile stays", "orientation tag is preserved"}},
        {"pdf", {"90° right, 90° left or 180°", "qpdf", "pdftotext", "no OCR", "Password-protected"}},
        {"video",
         {"MP4 for Web", "Smaller MP4", "Audio Only", ".m4a", "640 pixels", "from 320 to 1280",
          "Keep Sound is on by default", "MKV and WebM"}},
        {"shortcuts",
         {"Ctrl+O Add Files · Ctrl+Shift+O Add Folder · Ctrl+R Run · Ctrl+. Stop", "Ctrl+Alt+O Import Recipe",
          "Ctrl+Z / Ctrl+Shift+Z undo and redo step edits", "Ctrl+, Settings", "Space or Ctrl+Y",
          "Ctrl+Shift+L Library window"}},
        {"troubleshooting",
         {"Set Up Tools…", "Run…", "“Destination changed after preview”", "brew --version", "Technical Log"}},
        {"diagnostics", {"no file names, no full paths, no file contents", "nothing is uploaded"}},
        {"privacy", {"on this computer", "no analytics in this beta", "PRIVACY.md"}},
        {"updates",
         {"Check for Updates…", "signed and verified", "Settings → Updates",
          "No system profile information is sent."}},
        {"acknowledgements",
         {"ImageMagick License", "IJG, zlib and BSD-3-Clause", "Artistic License or GPL", "GPL-3.0",
          "Apache-2.0", "GPL-2.0 or GPL-3.0", "GPL-2.0 or later as built by Homebrew", "AGPL-3.0",
          "BSD-2-Clause", "https://gif.ski", "Steps → Tool Setup…"}},
    };
    // Together with the lookup in the loop this shows up a new topic that has no phrases here.
    ASSERT_EQ(facts.size(), HelpTopic::all().size());
    for (const auto& [id, phrases] : facts) {
        SCOPED_TRACE(id.toStdString());
        const HelpTopic* topic = HelpTopic::lookup(id);
        ASSERT_NE(topic, nullptr);
        for (const QString& phrase : phrases)
            EXPECT_TRUE(topic->body.contains(phrase)) << phrase.toStdString();
        // "Mac" and "macOS" are both needed, since the case-sensitive search for "Mac" doesn't
        // match "macOS". The key symbols are not ASCII, hence the explicit UTF-8 conversion.
        for (const char* macWord : {"Finder", "Mac", "macOS", "⌘", "⇧", "⌥"})
            EXPECT_FALSE(topic->body.contains(QString::fromUtf8(macWord))) << macWord;
        // A body has no blank space or line break at either end.
        EXPECT_EQ(topic->body, topic->body.trimmed());
    }
    // Four line breaks mean five lines, so the shortcut groups stay on separate lines rather than
    // running together.
    EXPECT_EQ(HelpTopic::lookup(QStringLiteral("shortcuts"))->body.count(QLatin1Char('\n')), 4);
}

// Holds one visible help window per test. The accessors dereference what findChild returns, so
// renaming an object in the view makes these tests crash rather than fail with a message.
class HelpViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The smallest allowed size is the hardest case for scrolling and wrapping. Simulated
        // clicks need laid-out geometry, so no test starts before the window is exposed.
        view.resize(HelpView::minimumSize);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    QListWidget& sidebar() { return *view.findChild<QListWidget*>("helpSidebar"); }
    QStackedWidget& detail() { return *view.findChild<QStackedWidget*>(); }
    QString shownTitle() { return view.findChild<QLabel*>("helpTitle")->text(); }
    QLabel& body() { return *view.findChild<QLabel*>("helpBody"); }
    bool showsPlaceholder() { return detail().currentWidget()->objectName() == "helpPlaceholder"; }
    // visualItemRect answers in viewport coordinates, so the click must go to the viewport and not
    // to the list itself. The row has to be scrolled into view first, or the point lies outside
    // the viewport.
    void clickRow(int row) {
        QListWidget& list = sidebar();
        const QRect rect = list.visualItemRect(list.item(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Declared before the view because members are built in this order and the view's constructor
    // takes it; it is also destroyed after the view.
    test::RecordingWebLinks webLinks;
    HelpView view{webLinks};
};

TEST_F(HelpViewTest, OpensOnGettingStartedAndFollowsTheSidebar) {
    ASSERT_EQ(sidebar().count(), 19);
    for (int row = 0; row < sidebar().count(); ++row)
        EXPECT_EQ(sidebar().item(row)->text(), HelpTopic::all()[static_cast<std::size_t>(row)].title);
    // No test code has chosen anything yet, so this is the view's own starting selection.
    EXPECT_EQ(view.selection(), QStringLiteral("getting-started"));
    EXPECT_EQ(sidebar().currentRow(), 0);
    EXPECT_FALSE(showsPlaceholder());
    EXPECT_EQ(shownTitle(), QStringLiteral("Getting Started"));
    EXPECT_TRUE(body().accessibleName().startsWith(QStringLiteral("Drop files, stack actions, run.")));

    // Rows count from 0, so row 11 is the twelfth topic, "pdf".
    clickRow(11);
    EXPECT_EQ(view.selection(), QStringLiteral("pdf"));
    EXPECT_EQ(shownTitle(), QStringLiteral("PDF Steps"));
    EXPECT_EQ(body().accessibleName(), HelpTopic::lookup(QStringLiteral("pdf"))->body);
}

TEST_F(HelpViewTest, NoSelectionOrAnUnknownIdShowsChooseATopic) {
    // Ctrl+click on the selected row takes its selection away, which is how a user gets to a
    // window with no topic chosen.
    QTest::mouseClick(sidebar().viewport(), Qt::LeftButton, Qt::ControlModifier,
                      sidebar().visualItemRect(sidebar().item(0)).center());
    EXPECT_EQ(view.selection(), std::nullopt);
    EXPECT_TRUE(showsPlaceholder());
    EXPECT_EQ(view.findChild<QLabel*>("helpPlaceholderTitle")->text(), QStringLiteral("Choose a topic"));
    EXPECT_FALSE(view.findChild<QLabel*>("helpPlaceholderSymbol")->pixmap().isNull());

    // Going through a valid topic first proves that the placeholder goes away, and that the
    // unknown id below brings it back instead of leaving the earlier page up.
    view.setSelection(QStringLiteral("video"));
    EXPECT_FALSE(showsPlaceholder());
    EXPECT_EQ(shownTitle(), QStringLiteral("Video Steps"));
    view.setSelection(QStringLiteral("no-such-topic"));
    EXPECT_TRUE(showsPlaceholder());
    // The sidebar must not keep "Video Steps" highlighted beside the placeholder.
    EXPECT_TRUE(sidebar().selectedItems().isEmpty());
}

// The pages about steps and tools name every step kind and tool, and say where what they promise is
// shown: the Copy button on the system route, brew --version only where Homebrew is in use.
TEST_F(HelpViewTest, TheStepsAndToolsPagesNameEveryKindAndToolAndWhereEachWayApplies) {
    // Opens a topic by a real click and returns its body. The id must exist: for an unknown one
    // find_if gives the end, so the row would be 19, one past the last item, and item() would
    // return null.
    const auto shown = [&](const char* id) {
        const auto& topics = HelpTopic::all();
        const auto at = std::find_if(topics.begin(), topics.end(),
                                     [id](const HelpTopic& topic) { return topic.id == QLatin1String(id); });
        const int row = int(at - topics.begin());
        // At the minimum window size a row may lie below the visible part of the list, where a
        // click wouldn't reach it.
        sidebar().scrollToItem(sidebar().item(row));
        clickRow(row);
        EXPECT_EQ(view.selection(), QString::fromLatin1(id));
        return body().accessibleName();
    };
    const QString gettingStarted = shown("getting-started");
    const QString steps = shown("actions");
    for (const AnyActionDefinition& kind : AnyActionDefinition::builtIns()) {
        // The pages use the short names of the image steps ("Resize", "Optimize").
        const QString name = QString(kind.displayName).remove(QStringLiteral(" Image"));
        EXPECT_TRUE(gettingStarted.contains(name)) << name.toStdString();
        EXPECT_TRUE(steps.contains(name)) << name.toStdString();
    }

    const QString toolSetup = shown("tool-setup");
    for (const ToolDefinition& tool : toolDefinitions())
        EXPECT_TRUE(toolSetup.contains(tool.displayName)) << tool.displayName.toStdString();
    EXPECT_TRUE(toolSetup.contains(QStringLiteral(
        "Without Homebrew, on a system whose package manager Quorvelle knows (apt, dnf, pacman "
        "or zypper), a missing tool shows the command that installs it, with a Copy button")));
    EXPECT_TRUE(toolSetup.contains(QStringLiteral("“comes with Quorvelle”")));

    const QString troubleshooting = shown("troubleshooting");
    const qsizetype brew = troubleshooting.indexOf(QStringLiteral("brew --version"));
    ASSERT_GE(brew, 0);
    // Searches backwards from the command to the nearest start of this advice, so the check that
    // follows concerns the passage that contains "brew --version" and not another one on the page.
    const qsizetype sentence = troubleshooting.lastIndexOf(QStringLiteral("A tool won't install:"), brew);
    ASSERT_GE(sentence, 0);
    EXPECT_TRUE(
        troubleshooting.mid(sentence).startsWith(QStringLiteral("A tool won't install: with Homebrew,")));
    EXPECT_TRUE(
        troubleshooting.contains(QStringLiteral("Without Homebrew, run the command Tool Setup shows")));
}

TEST_F(HelpViewTest, ALongBodyIsSelectableAndScrollsInsteadOfBeingCut) {
    view.setSelection(QStringLiteral("acknowledgements"));
    QLabel& text = body();
    EXPECT_TRUE(text.textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(text.textInteractionFlags() & Qt::TextSelectableByKeyboard);
    // The label gets its final height only when the layout has run after the text change, so the
    // test waits until the height covers all wrapped lines at the current width.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text.height() >= text.heightForWidth(text.width()); }));
    EXPECT_LE(text.width(), 560);
    auto* scroll = view.findChild<QScrollArea*>("helpScroll");
    // A maximum above 0 means the content is taller than the visible area and can be scrolled.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

// The point of `address` in the body as the label lays it out.
QPoint pointOf(QLabel& label, const QString& address) {
    // Rebuilds the label's layout as a text document, since QLabel gives no position for a
    // character.
    const std::unique_ptr<QTextDocument> document = test::laidOut(label);
    const qsizetype at = document->toPlainText().indexOf(address);
    if (at < 0) {
        // ASSERT macros can't be used in a function that returns a value, so the failure is
        // recorded by hand and a null point returned.
        ADD_FAILURE() << address.toStdString() << " not laid out";
        return {};
    }
    const QTextBlock block = document->findBlock(int(at));
    const int middle = int(at + address.size() / 2) - block.position();
    const QTextLine line = block.layout()->lineForTextPosition(middle);
    const QPointF inBlock(line.cursorToX(middle), line.y() + line.height() / 2);
    // Adds up the offsets from line to block, block to document and document to label, because
    // mouseClick expects label coordinates.
    return (inBlock + block.layout()->position()).toPoint() + label.contentsRect().topLeft();
}

// A page's addresses open in the browser, or say why not with the address to copy; a copy of the page
// is its text as written, without marks the layout put in.
TEST_F(HelpViewTest, AddressesAreLinksAndACopyOfThePageIsItsPlainText) {
    clickRow(8);
    ASSERT_EQ(view.selection(), QStringLiteral("homebrew"));
    QLabel& text = body();
    // The point is computed from the label's geometry, so the height must have settled or the
    // click could miss the link.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text.height() >= text.heightForWidth(text.width()); }));
    const QString brew = QStringLiteral("https://brew.sh");
    const QPoint link = pointOf(text, brew);
    QTest::mouseClick(&text, Qt::LeftButton, {}, link);
    EXPECT_EQ(webLinks.opened, QList<QUrl>{QUrl(brew)});

    // From here the recorder reports that no browser opened, so the same click has to lead to the
    // alert.
    webLinks.answers = false;
    QTest::mouseClick(&text, Qt::LeftButton, {}, link);
    QDialog* alert = nullptr;
    // The alert may appear after the click returns; the assignment inside the condition keeps the
    // dialog that ended the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = test::shownDialog(view, "noWebBrowserAlert")); }));
    auto* box = qobject_cast<QMessageBox*>(alert);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("No web browser could be opened for https://brew.sh."));
    EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse);
    box->accept();

    // The tools' list: every address a link, and a copy of the whole page is the text as written.
    view.setSelection(QStringLiteral("acknowledgements"));
    const QString written = HelpTopic::lookup(QStringLiteral("acknowledgements"))->body;
    EXPECT_EQ(text.text().count(QStringLiteral("<a href=")), written.count(QStringLiteral("https://")));
    EXPECT_TRUE(text.text().contains(QStringLiteral("<a href=\"https://github.com/mozilla/mozjpeg\">")));
    // The label handles Ctrl+A and Ctrl+C only while it has the keyboard focus.
    text.setFocus();
    QTest::keyClick(&text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&text, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    // Compared as standard strings so that a failure prints readable text.
    EXPECT_EQ(copied.toStdString(), written.toStdString());
    // U+2060 is the invisible word joiner. It can influence where lines break, but would spoil an
    // address pasted elsewhere.
    EXPECT_FALSE(copied.contains(QChar(0x2060)));
}

} // namespace
} // namespace quorvelle
