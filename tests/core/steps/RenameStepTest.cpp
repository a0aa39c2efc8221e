/*
 * Applies the rename step to made-up file states and compares the complete outcome with an
 * expected one. Three builders supply the parameters, the incoming state and the preview context,
 * and the state builder also makes the expected result, so a rename that disturbs the extension,
 * format, size or byte count shows up as a difference. The tests cover ordinary names, names whose
 * bytes are not UTF-8, results that end up empty, and files that are not images.
 */
#include "core/steps/RenameStep.h"

#include "core/text/PathNames.h"

#include <gtest/gtest.h>
#include <limits>

namespace quorvelle {
namespace {

// Sets the operation before the callback runs, so the callback has to fill in just the fields that
// operation uses.
RenameParameters with(RenameOperation operation, std::function<void(RenameParameters&)> set = {}) {
    RenameParameters parameters;
    parameters.operation = operation;
    // The callback defaults to an empty std::function, and calling an empty one throws
    // std::bad_function_call.
    if (set)
        set(parameters);
    return parameters;
}

// Serves for both input and expectation. Apart from the stem every value is fixed, so comparing
// the two states asserts that nothing except the name changed.
VirtualFileState stateNamed(const QString& stem) {
    VirtualFileState state;
    state.stem = stem;
    state.fileExtension = "jpg";
    state.format = ImageFormat::jpeg;
    state.pixelSize = PixelSize{64, 48};
    // A rename leaves the content alone, so this exact count is expected to survive the step.
    state.exactByteCount = 1234;
    return state;
}

// The index counts from zero: with the default start of 1, index 2 produces 003. The original stem
// and extension differ from those of the current state, so a pattern that mixed up {original-ext}
// and {ext} would print HEIC where jpg is expected.
PreviewContext contextAt(std::int64_t index) {
    PreviewContext context;
    context.eligibleIndex = index;
    context.original.stem = "IMG_0042";
    context.original.fileExtension = "HEIC";
    context.original.parentFolderName = "Trip";
    // The modification date stays unset, which lets the token row check that an unknown date
    // expands to nothing.
    context.original.creationDate = QDateTime(QDate(2024, 3, 9), QTime(12, 0), Qt::LocalTime);
    return context;
}

TEST(RenameStep, Names) {
    // Built from a character because a QString made from the literal "\0" would stop at the
    // terminator and be empty.
    const QString nul(QChar(u'\0'));
    // Each row is a label, the parameters, the incoming stem, the file's index and the resulting
    // stem. The sequence rows add the index to the start value, and the row that starts at the
    // largest 64-bit integer expects index 1 to stay at that maximum instead of wrapping to a
    // negative number. A negative start is printed without padding, as "-5".
    const struct {
        const char* label;
        RenameParameters parameters;
        QString stem;
        std::int64_t index;
        QString expected;
    } cases[] = {
        {"find and replace", with(RenameOperation::findReplace, [](auto& p) { p.findText = "IMG_"; }),
         "IMG_0042", 0, "0042"},
        {"case matters", with(RenameOperation::findReplace, [](auto& p) { p.findText = "img_"; }), "IMG_0042",
         0, "IMG_0042"},
        {"no overlaps",
         with(RenameOperation::findReplace,
              [](auto& p) {
                  // Matches are taken from left to right without overlap: in "aaa" the first two
                  // letters become "b", the search goes on behind them, and the remaining "a"
                  // stays, giving "ba".
                  p.findText = "aa";
                  p.replaceText = "b";
              }),
         "aaa", 0, "ba"},
        {"nothing to find", with(RenameOperation::findReplace), "photo", 0, "photo"},
        {"prepend a path", with(RenameOperation::prepend, [](auto& p) { p.prependText = "2024/"; }), "trip",
         0, "2024-trip"},
        {"append quotes and dots",
         with(RenameOperation::append, [](auto& p) { p.appendText = R"( "final".v2)"; }), "l'été", 0,
         R"(l'été "final".v2)"},
        {"sequence", with(RenameOperation::sequence, [](auto& p) { p.sequencePrefix = "trip-"; }), "x", 2,
         "trip-003"},
        {"sequence unpadded", with(RenameOperation::sequence, [](auto& p) { p.sequencePadding = 0; }), "x", 0,
         "1"},
        {"sequence never wraps",
         with(RenameOperation::sequence,
              [](auto& p) { p.sequenceStart = std::numeric_limits<std::int64_t>::max(); }),
         "x", 1, QString::number(std::numeric_limits<std::int64_t>::max())},
        {"sequence negative", with(RenameOperation::sequence, [](auto& p) { p.sequenceStart = -5; }), "x", 0,
         "-5"},
        {"title case",
         with(RenameOperation::changeCase, [](auto& p) { p.caseStyle = CaseStyle::capitalized; }),
         "HELLO wORLD", 0, "Hello World"},
        {"upper case", with(RenameOperation::changeCase, [](auto& p) { p.caseStyle = CaseStyle::uppercase; }),
         "Straße", 0, "STRASSE"},
        {"sanitize", with(RenameOperation::sanitize), "a/b:c", 0, "a-b-c"},
        {"sanitize hidden", with(RenameOperation::sanitize), " .hidden. ", 0, "hidden"},
        {"pattern",
         with(RenameOperation::customPattern, [](auto& p) { p.customPattern = "{folder}/{name}"; }), "photo",
         0, "Trip-photo"},
        {"pattern tokens",
         with(RenameOperation::customPattern,
              [](auto& p) {
                  // Index 2 gives 003, the size comes from the state, and the original name comes
                  // from the context. {modified} has no date and vanishes, so the dot follows
                  // directly after 2024-03-09.
                  p.customPattern = "{folder}-{sequence} {original-name}.{original-ext} {width}x{height} "
                                    "{created}{modified}.{ext}";
              }),
         "photo", 2, "Trip-003 IMG_0042.HEIC 64x48 2024-03-09.jpg"},
        // A NUL from a Recipe's JSON would cut the path short.
        {"NUL in a pattern",
         with(RenameOperation::customPattern, [&](auto& p) { p.customPattern = "a" + nul + "b"; }), "photo",
         0, "a-b"},
        {"NUL in appended text", with(RenameOperation::append, [&](auto& p) { p.appendText = nul + "x"; }),
         "photo", 0, "photo-x"},
    };
    for (const auto& c : cases) {
        const ActionOutcome outcome = RenameStep::apply(c.parameters, stateNamed(c.stem), contextAt(c.index));
        VirtualFileState expected = stateNamed(c.expected);
        EXPECT_EQ(outcome, ActionOutcome::applied(expected)) << c.label;
    }
}

// A Latin-1 name (old archives, other systems' disks) keeps its bytes: each operation changes what it
// can decode and leaves every byte that is not UTF-8 where it is.
TEST(RenameStep, EveryOperationKeepsTheBytesOfANameThatIsNotUTF8) {
    // Turns raw bytes into the text form in which stems are held. Input and expectation both pass
    // through it, so the comparison shows whether the undecodable bytes survived.
    const auto key = [](const char* bytes) { return keyText(std::filesystem::path(bytes)); };
    const auto casing = [](CaseStyle style) {
        return with(RenameOperation::changeCase, [style](auto& p) { p.caseStyle = style; });
    };
    // Stems stay plain byte strings here because bytes such as \xe4 followed by r are not valid
    // UTF-8. A hex escape also swallows every hex digit after it, so a letter from a to f directly
    // behind one would need a split literal. In the "capitalized" row \xe9 counts as the first
    // character of its word: it cannot be changed, and the t after it stays lowercase.
    const struct {
        const char* label;
        RenameParameters parameters;
        const char* stem;
        const char* expected;
    } cases[] = {
        {"upper case", casing(CaseStyle::uppercase), "b\xe4r caf\xe9", "B\xe4R CAF\xe9"},
        {"lower case", casing(CaseStyle::lowercase), "B\xc4R Caf\xc9", "b\xc4r caf\xc9"},
        {"capitalized", casing(CaseStyle::capitalized), "b\xe4R \xe9t\xc9", "B\xe4r \xe9t\xc9"},
        {"sanitize", with(RenameOperation::sanitize), " b\xefr:x? ", "b\xefr-x-"},
        {"find and replace", with(RenameOperation::findReplace, [](auto& p) { p.findText = "r"; }), "b\xe4r",
         "b\xe4"},
        {"prepend", with(RenameOperation::prepend, [](auto& p) { p.prependText = "x-"; }), "\xe4", "x-\xe4"},
        {"append", with(RenameOperation::append, [](auto& p) { p.appendText = "-x"; }), "\xe4", "\xe4-x"},
        {"pattern", with(RenameOperation::customPattern, [](auto& p) { p.customPattern = "{name}-1"; }),
         "b\xe4r", "b\xe4r-1"},
    };
    for (const auto& c : cases) {
        // Every row uses index 0, since none of these operations numbers files.
        const ActionOutcome outcome = RenameStep::apply(c.parameters, stateNamed(key(c.stem)), contextAt(0));
        EXPECT_EQ(outcome, ActionOutcome::applied(stateNamed(key(c.expected)))) << c.label;
    }
    // Two names that differ only in such a byte stay two names.
    const RenameParameters upper = casing(CaseStyle::uppercase);
    // If undecodable bytes were swapped for one common replacement character, both names would
    // come out equal and two different files would claim the same output name.
    EXPECT_NE(RenameStep::apply(upper, stateNamed(key("b\xe4r")), contextAt(0)),
              RenameStep::apply(upper, stateNamed(key("b\xefr")), contextAt(0)));
}

// Reaches an unusable name in four ways: the whole text is removed, trimming leaves nothing, the
// replacement is "..", and the pattern is ".". Each one must still count as applied, with the
// fallback name and a warning.
TEST(RenameStep, AnEmptyNameBecomesUntitledWithAWarning) {
    // No replacement is given, so the default empty text takes the place of the whole stem.
    const RenameParameters removeAll =
        with(RenameOperation::findReplace, [](auto& p) { p.findText = "photo"; });
    const RenameParameters onlyDots = with(RenameOperation::sanitize);
    // A stem of "." or ".." on a file without extension would name the output folder or its parent.
    const RenameParameters parent = with(RenameOperation::findReplace, [](auto& p) {
        p.findText = "photo";
        p.replaceText = "..";
    });
    const RenameParameters here =
        with(RenameOperation::customPattern, [](auto& p) { p.customPattern = "."; });
    const std::pair<RenameParameters, QString> cases[] = {
        {removeAll, "photo"}, {onlyDots, "..."}, {parent, "photo"}, {here, "photo"}};
    // Runs each case with and without an extension, because the fallback must not depend on one
    // being there.
    for (const auto& [parameters, stem] : cases)
        for (const QString& extension : {QString("jpg"), QString()}) {
            VirtualFileState state = stateNamed(stem);
            state.fileExtension = extension;
            VirtualFileState expected = stateNamed("untitled");
            expected.fileExtension = extension;
            EXPECT_EQ(RenameStep::apply(parameters, state, contextAt(0)),
                      ActionOutcome::applied(expected,
                                             {{"Rename produced an empty name. “untitled” will be used."}}))
                << stem.toStdString() << " " << extension.toStdString();
        }
}

// Renaming needs no image format: one state describes a PDF, and the other has neither a format
// nor PDF data nor an extension.
TEST(RenameStep, EveryKindOfFileIsRenamed) {
    VirtualFileState pdf;
    pdf.stem = "doc";
    pdf.fileExtension = "pdf";
    pdf.pdf = PDFState{3, true};
    VirtualFileState other;
    other.stem = "notes";
    const RenameParameters prefix = with(RenameOperation::prepend, [](auto& p) { p.prependText = "new-"; });
    // Takes each state by value because the loop body changes it.
    for (VirtualFileState state : {pdf, other}) {
        SCOPED_TRACE(state.stem.toStdString());
        const ActionOutcome outcome = RenameStep::apply(prefix, state, contextAt(0));
        // Turns the input into the expectation, so it has to come after the call above. Otherwise
        // the step would add the prefix a second time.
        state.stem = "new-" + state.stem;
        EXPECT_EQ(outcome, ActionOutcome::applied(state));
    }
}

} // namespace
} // namespace quorvelle
