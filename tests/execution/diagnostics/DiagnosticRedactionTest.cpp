#include "execution/diagnostics/DiagnosticRedaction.h"

#include "core/plan/PlannedFile.h"

#include <gtest/gtest.h>
#include <vector>

namespace quorvelle {
namespace {

TEST(RedactForDiagnostics, RemovesNamesPathsAndUserFolders) {
    struct Case {
        QString message;
        QString stored;
    };
    const std::vector<Case> cases = {
        {"Couldn’t open “holiday photo.jpg”.", "Couldn’t open “<file>”."},
        {"Failed: /Users/ann/Desktop/x.png", "Failed: <path>"},
        {"error:/Volumes/Disk/a.pdf", "error:<path>"},
        {"/usr/local/bin/brew failed", "<path> failed"},
        {"name=/Users/ann/a.txt", "name=<path>"},
        {"owner=/Users/bob", "owner=~"},
        {"owner=/home/bob", "owner=~"},
        {"photo.JPG was skipped", "<file> was skipped"},
        {"a.jpgx", "a.jpgx"},
        {"see “x.png” and 'y.gif'", "see “<file>” and '<file>'"},
        {"cd ~/Pictures/a b", "cd <path> b"},
        {"Recipe Night.quorvellerecipe saved", "Recipe <file> saved"},
        {"no personal data here", "no personal data here"},
        // ImageMagick quotes from a grave accent to an apostrophe.
        {"no images defined `/tmp/Quorvelle-1/artifact-1.png' @ error", "no images defined `<path>' @ error"},
        {"unable to open `photo.png'", "unable to open `<file>'"},
        // Audio, video and documents too.
        {"song.wav, b.mp3, c.m4a, d.aac, e.flac, f.ogg, g.opus", "<file>, <file>, <file>, <file>, <file>, "
                                                                 "<file>, <file>"},
        {"h.mov i.mkv j.avi k.webm l.pdf m.txt", "<file> <file> <file> <file> <file> <file>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(redactForDiagnostics(c.message, "/Users/ann"), c.stored) << c.message.toStdString();

    // On Linux the home folder is under /home.
    EXPECT_EQ(redactForDiagnostics("file=/home/ann/Pictures/a.png", "/home/ann"), "file=<path>");
    EXPECT_EQ(redactForDiagnostics("in /home/ann", "/"), "in <path>");

    // A quoted text over 300 characters is not one name, but the later steps still apply inside it.
    const QString longQuote = "“" + QString(301, 'x') + " a.png”";
    EXPECT_EQ(redactForDiagnostics(longQuote, "/Users/ann"), "“" + QString(301, 'x') + " <file>”");
}

// The names a run handled go whole, wherever they stand and whatever they hold; the patterns alone
// cannot know where such a name ends.
TEST(RedactForDiagnostics, TheHandledNamesGoWholeBeforeThePatterns) {
    const QString folder = "/home/ann/My \"Photos\"";
    const std::vector<QString> names = {
        "with space.jpg", "tab\tname.jpg",    "new\nline.png", "quote\"and'x.jpg",
        "emoji 😀.png",    "$(touch x).png",   "noextension",   "back`tick.gif",
        "-leading.jpg",   QString(251, u'n'), "café.mov",
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        HandledNames handled;
        handled.paths = {folder + "/" + name, "/out/" + name};
        handled.folders = {folder, "/out", "/tmp"};
        handled.names = {name};
        const QString message = "Arguments: " + name + " -resize 50% artifact-1.png\nstderr: convert: `" +
                                folder + "/" + name + "' @ error; `/tmp/Quorvelle-1/artifact-1.png'; " +
                                "wrote /out/" + name + "; folder " + folder + "/other name.jpg";
        EXPECT_EQ(redactForDiagnostics(message, handled, "/home/ann"),
                  "Arguments: <file> -resize 50% <file>\nstderr: convert: `<path>' @ error; `<path>'; "
                  "wrote <path>; folder <path> <file>");
    }

    // A name that is part of a longer word is another name; one that is a word goes wherever it stands.
    HandledNames shortName;
    shortName.names = {"in"};
    EXPECT_EQ(redactForDiagnostics("Arguments: in -resize; invalid", shortName, "/home/ann"),
              "Arguments: <file> -resize; invalid");
    // A path's bytes that are not UTF-8 reach a message as U+FFFD, or kept, by whoever decoded them.
    HandledNames odd = HandledNames::of([] {
        PlannedFile file;
        file.input.sourceURL = std::string("/data/bad-\xff\xfe-\xe9.jpg");
        file.input.displayName = "bad-\uFFFD\uFFFD-\uFFFD.jpg";
        return file;
    }());
    EXPECT_EQ(redactForDiagnostics("Missing: bad-\uFFFD\uFFFD-\uFFFD.jpg at /data", odd, "/home/ann"),
              "Missing: <file> at <path>");
}

// Tools print a name's control characters, direction overrides and stray bytes their own way: FFmpeg
// as "?", others escaped or dropped. Each such form goes whole; a form no tool was known to use still
// loses the name's longer printable runs.
TEST(RedactForDiagnostics, TheNamesGoInTheFormsToolsPrintThemIn) {
    struct Case {
        std::string name;  // the file's bytes
        QStringList shown; // as tools print it
    };
    const std::vector<Case> cases = {
        {"tape\x02 hidden words.wav",
         {"tape? hidden words.wav", "tape hidden words.wav", "tape\\x02 hidden words.wav",
          "tape\\002 hidden words.wav", "tape\\u0002 hidden words.wav"}},
        {"tab\tand\x1b[31m red.wav",
         {"tab\tand?[31m red.wav", "tab\\tand\\x1b[31m red.wav", "tab\\011and\\033[31m red.wav",
          "tab?and?[31m red.wav"}},
        {"new\nline\x7f.wav", {"new?line?.wav", "new\\nline\\x7f.wav", "new\\012line\\177.wav"}},
        {"\u202Eevil name.wav",
         {"?evil name.wav", "evil name.wav", "\\xe2\\x80\\xaeevil name.wav", "\\u202eevil name.wav",
          "\\342\\200\\256evil name.wav"}},
        {"bad-\xff\xfe-\xe9.wav",
         {"bad-?\?-?.wav", "bad--.wav", "bad-\\xff\\xfe-\\xe9.wav", "bad-\\377\\376-\\351.wav"}},
    };
    for (const Case& item : cases) {
        const HandledNames handled = HandledNames::of([&] {
            PlannedFile file;
            file.input.sourceURL = "/home/ann/Music" / std::filesystem::path(item.name);
            file.input.displayName = QString::fromUtf8(item.name);
            return file;
        }());
        for (const QString& shown : item.shown) {
            SCOPED_TRACE(shown.toStdString());
            EXPECT_EQ(redactForDiagnostics("file:/home/ann/Music/" + shown + ": Invalid data", handled,
                                           "/home/ann"),
                      "file:<path>: Invalid data");
            EXPECT_EQ(redactForDiagnostics("Arguments: -i " + shown + " -y", handled, "/home/ann"),
                      "Arguments: -i <file> -y");
        }
    }

    // Caret notation is in no table: what is left is shorter than six characters.
    const HandledNames tape = HandledNames::of([] {
        PlannedFile file;
        file.input.sourceURL = "/home/ann/Music/tape\x02 hidden words.wav";
        return file;
    }());
    EXPECT_EQ(
        redactForDiagnostics("file:/home/ann/Music/tape^B hidden words.wav: Invalid", tape, "/home/ann"),
        "file:<path>^B <file>: Invalid");
    EXPECT_EQ(redactForDiagnostics("tape^B hidden words.wav", tape, "/home/ann"), "tape^B <file>");
    // Quoted as a shell or Python quotes it.
    EXPECT_EQ(redactForDiagnostics("Arguments: $'tape\\002 hidden words.wav' 'tape\\x02 hidden words.wav'",
                                   tape, "/home/ann"),
              "Arguments: $'<file>' '<file>'");
    // A name of nothing printable has no form worth replacing: "?" would stand everywhere.
    const HandledNames unprintable = HandledNames::of([] {
        PlannedFile file;
        file.input.sourceURL = "/data/\x01";
        return file;
    }());
    EXPECT_EQ(redactForDiagnostics("Why? Because.", unprintable, "/home/ann"), "Why? Because.");
}

} // namespace
} // namespace quorvelle
