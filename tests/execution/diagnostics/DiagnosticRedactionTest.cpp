#include "execution/diagnostics/DiagnosticRedaction.h"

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

} // namespace
} // namespace quorvelle
