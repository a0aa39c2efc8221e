/*
 * Checks how Command::shellLine joins a program and its arguments into one line that can be pasted
 * into a shell. Each case gives the unquoted arguments and the exact line expected, covering plain
 * names, spaces, shell characters and the frames pattern.
 */
#include "execution/CommandPreview.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using CommandPreview::Command;

TEST(CommandPreview, ShellLines) {
    // Plain words stay bare, while spaces, tabs, curly quotes and shell operators bring single
    // quotes. An empty argument becomes '' so that it still counts as one. A single quote closes
    // the quoting, is escaped and opens it again: it's.jpg becomes 'it'\''s.jpg'.
    const struct {
        Command command;
        QString expected;
    } cases[] = {
        {{"qpdf",
          {"--object-streams=generate", "--recompress-flate", "--compression-level=9", "Annual report.pdf",
           "Annual report.pdf"}},
         "qpdf --object-streams=generate --recompress-flate --compression-level=9 'Annual report.pdf' "
         "'Annual "
         "report.pdf'"},
        {{"pdftotext", {"-enc", "UTF-8", "-nopgbrk", "-layout", "--", "notes.pdf", "notes.txt"}},
         "pdftotext -enc UTF-8 -nopgbrk -layout -- notes.pdf notes.txt"},
        {{"qpdf", {"--rotate=-90", "scan.pdf", "scan.pdf"}}, "qpdf --rotate=-90 scan.pdf scan.pdf"},
        {{"magick", {"photo-1.jpg", "Café_été.png", "50%", "a@b,c+d"}},
         "magick photo-1.jpg Café_été.png 50% a@b,c+d"},
        {{"magick", {"a>b.png", "“quoted”.png", "", "x y", "tab\there"}},
         "magick 'a>b.png' '“quoted”.png' '' 'x y' 'tab\there'"},
        {{"exiftool", {"it's.jpg"}}, "exiftool 'it'\\''s.jpg'"},
        {{"cjpeg", {"./-dash.jpg"}}, "cjpeg ./-dash.jpg"},
        {{"magick", {"$(rm -rf ~)", "`x`", "a;b", "a*b"}}, "magick '$(rm -rf ~)' '`x`' 'a;b' 'a*b'"},
        // The frames pattern stays open for the shell; the folder part is quoted as usual.
        {{"gifski", {"--output", "My clip.gif", "My clip.frames/frame-*.png"}},
         "gifski --output 'My clip.gif' 'My clip.frames'/frame-*.png"},
        {{"gifski", {"clip.frames/frame-*.png"}}, "gifski clip.frames/frame-*.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.command.shellLine(), c.expected) << c.expected.toStdString();
}

} // namespace
} // namespace quorvelle
