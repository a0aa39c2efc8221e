/*
 * Holds the help texts as one fixed, ordered list of topics, each with an id, a translated title
 * and a translated body. The list is built on the first call of all() and kept from then on, and
 * lookup searches it by id. Translations and shortcut names are resolved during that build, so
 * translators must be installed before the first call, and a later language change does not reach
 * the texts. Bodies are plain text laid out with line breaks and bullet characters.
 */
#include "ui/windows/HelpTopics.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QStringList>
#include <QSysInfo>

namespace quorvelle::ui {
namespace {

// A shortcut as the menus show it on this desktop ("Ctrl+Shift+O").
QString keys(const char* portable) {
    // The result is put into a body through a placeholder, so translators never handle key names.
    // The combinations passed in are literals and are not read from the menus, so a shortcut
    // changed there must be changed here too.
    return QKeySequence(QString::fromLatin1(portable)).toString(QKeySequence::NativeText);
}

// The whole source string is the translation key, so even a changed space in a body detaches it
// from its translation and the source text appears instead. Qt reads the source as UTF-8, which
// the bullets, arrows and curly quotes in the bodies need.
QString text(const char* source) {
    return QCoreApplication::translate("HelpTopics", source);
}

// The order of the add calls is the order of the list that all() returns.
std::vector<HelpTopic> makeTopics() {
    std::vector<HelpTopic> topics;
    // Only the title is translated here. The body arrives finished, because some bodies need their
    // placeholders filled after translation, and the id stays untranslated because lookup compares
    // it literally.
    auto add = [&topics](const char* id, const char* title, QString body) {
        topics.push_back({QString::fromLatin1(id), text(title), std::move(body)});
    };

    // The adjacent literals are joined by the compiler into one string, so the whole body is a
    // single translation entry. The placeholders are filled after the lookup, %1 with the first
    // shortcut and %2 with the second, and a translation may place them in another order.
    add("getting-started", "Getting Started",
        text("Drop files, stack actions, run.\n\n"
             "1. Drop files or folders on the window, or use Add Files (%1) and Add Folder (%2).\n"
             "2. Pick a Recipe at the top of the steps panel, or add steps with Add Step: Resize, Convert, "
             "Strip Metadata and Optimize for images; Rotate Pages, Compress PDF and PDF to Text for PDFs; "
             "Convert Video for videos; Convert Audio for audio files; Rename for any file.\n"
             "3. Watch the file list: each row shows what that file will become.\n"
             "4. Click Run. The source files stay untouched, and the results go to a “Quorvelle Output” "
             "folder.")
            .arg(keys("Ctrl+O"), keys("Ctrl+Shift+O")));

    // This body has no arg call, so a placeholder added to it would be shown as typed. The formats
    // are written out by hand and have to follow any change in what the steps accept.
    add("files", "Files and Folders",
        text("Any file is accepted. Resize, Convert, Strip Metadata and Optimize work on JPEG, PNG, "
             "HEIC/HEIF, WebP, TIFF and GIF images; the three PDF steps work on PDFs. A file skips the steps "
             "that are not for it, and the list says so. Rename works on every file.\n\n"
             "Folders are scanned recursively, in the order a file manager lists them. Hidden files are "
             "skipped, and a file that is already in the list is added only once.\n\n"
             "Delete removes the selected rows; Edit → Clear All empties the list."));

    // The id is "actions" although the title says Steps, so a lookup has to ask for "actions". The
    // list of steps repeats the one in the first topic; a new or renamed step needs both edited.
    add("actions", "Steps",
        text("Steps run from top to bottom. New steps land in the usual order: Resize, Convert, Strip "
             "Metadata, Optimize, Rotate Pages, Compress PDF, PDF to Text, Convert Video, Convert Audio, "
             "Rename.\n\n"
             "Reorder steps by dragging a step by any empty part of it, or with Move Up and Move Down in the "
             "step's name menu. Settings sit in each step's block, and every change updates the file list at "
             "once. The name menu also turns a step off (its settings stay) or removes it.\n\n"
             "Add steps with Add Step at the top of the panel or from the Steps menu. A step that does not "
             "fit some files (Optimize on a WebP image) skips only those files and says so under its "
             "settings."));

    // Another id that differs from its title: "preview" finds the topic called The File List. The
    // column names and the “Copy” label are quoted from the list, so renaming them there calls for
    // a change here.
    add("preview", "The File List",
        text("The list is a promise, not a guess.\n\n"
             "• File shows each name and the name it will get.\n"
             "• Details shows an image's pixel size before and after, a PDF's page count, or the kind of "
             "file.\n"
             "• Size shows the source file's size before a run and the measured result after it.\n"
             "• Savings stays at “—” until the run measures it: no compressed size is ever guessed.\n"
             "• A file that no step changes says “Copy” and is copied unchanged to the output folder.\n\n"
             "The status symbol: an orange triangle is a warning (transparency flattened, a name changed to "
             "avoid a collision); a half-filled circle means that one step does not apply and the others "
             "still run. Hover over a row for the full explanation. Files that cannot be processed say why "
             "in Details.\n\n"
             "After a run, finished rows can be dragged into other applications, and a row's context menu "
             "shows the result or the source file in the file manager."));

    // The placeholder stands in the middle of the text, and arg replaces it wherever a translation
    // puts it. The button name Try Failed Again is also mentioned under Troubleshooting, so the
    // two should change together.
    add("running", "Running Safely",
        text("Run does exactly what the file list shows. The work happens in a private staging area, and "
             "every result is verified (its format and dimensions must match the preview) before it moves "
             "into place. Source files are never changed.\n\n"
             "Stop (%1) stops at any time: finished files stay, and everything unfinished is cleaned up.\n\n"
             "Try Failed Again in the bottom bar runs only the failed files again.")
            .arg(keys("Ctrl+.")));

    // The folder name “Quorvelle Output” is a literal here and again in the first topic; neither
    // is taken from a shared constant, so both must be edited if the folder is renamed.
    add("output", "Output Locations",
        text("Results are written to a “Quorvelle Output” folder created next to each group of source "
             "files. Name collisions get a numeric suffix: photo.webp, then photo-2.webp.\n\n"
             "Nothing is overwritten unexpectedly: when a destination changes between the preview and the "
             "run, that file fails with an explanation instead of being written to another name."));

    // The file extension is typed into the text, so it has to match the one used for export and
    // import. The same Ctrl+S combination appears again in the shortcuts topic.
    add("recipes", "Recipes",
        text("A Recipe is a saved set of steps. %1 saves the current steps, the menu at the top of the "
             "steps panel switches Recipes, and a Recipe is shared as a portable .quorvellerecipe file "
             "(Export and Import, or a double-click in the file manager).\n\n"
             "Recipes store the steps only, never files, folders or tool locations.\n\n"
             "Recipes from newer versions are handled safely: steps this version does not know stay "
             "visible but never run.")
            .arg(keys("Ctrl+S")));

    // The tool names are a handwritten list, whereas the diagnostics view builds its rows from
    // toolDefinitions(). A tool added to those definitions shows up there by itself but has to be
    // added to this sentence, and to the acknowledgments, by hand. The quoted status phrases help
    // the reader only while they match the words Tool Setup shows.
    add("tool-setup", "Tool Setup",
        text("Steps → Tool Setup… (%1) shows the status of every tool: ImageMagick, MozJPEG, ExifTool, "
             "jpegoptim, oxipng, qpdf, Poppler, FFmpeg, JPEG XL and gifski.\n\n"
             "With Homebrew, a missing tool needs no visit here: Run asks once, installs it, then starts the "
             "run.\n\n"
             "Tools can be installed, updated or removed at any time. Each operation says what Homebrew "
             "will do and asks first, and the Technical Log keeps Homebrew's own output. Removal is blocked "
             "while other installed software depends on a tool.\n\n"
             "A tool the system's packages installed is shown “from the system” and used as it is; the "
             "system's package manager updates and removes it. Any other copy on the system is shown "
             "“found in” its folder and used as it is; Quorvelle doesn't update it. A tool that came with "
             "Quorvelle's package is shown "
             "“comes with Quorvelle” and is updated with Quorvelle.\n\n"
             "Without Homebrew, on a system whose package manager Quorvelle knows (apt, dnf, pacman or "
             "zypper), a missing tool shows the command that installs it, with a Copy button beside it, or "
             "its project's page where the system has no package for it. On other systems Tool Setup "
             "points to Homebrew.\n\n"
             "View → Show Commands shows the exact command of each step.")
            .arg(keys("Ctrl+Shift+T")));

    // The address is ordinary text with no link markup around it. The three tools named as part of
    // the Debian package are named again in the acknowledgments, so a change to that set touches
    // both topics.
    add("homebrew", "Homebrew",
        text(
            "Homebrew (https://brew.sh) is a trusted package manager that can provide the processing "
            "tools, and lets Quorvelle install and update them after asking. Each tool comes from Homebrew "
            "when Homebrew has it installed, else from the system: the tools a distribution's packages put "
            "in /usr/bin or that sit on the PATH, else the ones that came with Quorvelle. Quorvelle never "
            "installs Homebrew; its Debian package carries the three tools Debian lacks (MozJPEG, oxipng and "
            "gifski).\n\n"
            "Without Homebrew or a tool on the system, files can still be added, steps set up and results "
            "previewed; Run stays unavailable until the required tools are ready, and Tool Setup shows how "
            "to get each missing one."));

    // The mode name “Smaller File” is quoted from the step's settings. Its curly quotes need no
    // escaping in the literal, but they are part of the translation key like any other character.
    add("optimize", "Optimize Image",
        text("JPEG files are shrunk with jpegoptim, PNG files with oxipng.\n\n"
             "• Lossless mode never changes pixels.\n"
             "• “Smaller File” mode is lossy for JPEG: you set the maximum quality.\n"
             "• PNG optimization is always lossless.\n\n"
             "The optimizer follows the file's format at that point of the steps: an image converted to "
             "JPEG is optimized with jpegoptim. Other formats are skipped with an explanation, and "
             "“already optimized” counts as success."));

    // The title is the step's name, while the id is its hyphenated lower-case form; lookup
    // compares case and hyphen exactly, so "Strip Metadata" would find nothing.
    add("strip-metadata", "Strip Metadata",
        text("ExifTool removes embedded information (location, camera and device details, descriptions, "
             "editing history, thumbnails) while the image looks identical.\n\n"
             "The colour profile stays by default. When the pixels have not been rotated into place by a "
             "Resize or Convert, the orientation tag is preserved, so photos never come out sideways.\n\n"
             "Available metadata varies by file and format."));

    // One topic serves the three PDF steps, so they share the id "pdf" and a lookup by a single
    // step's name finds nothing. The step names also appear in the first topics and have to stay
    // the same throughout.
    add("pdf", "PDF Steps",
        text("Rotate Pages turns every page 90° right, 90° left or 180°, using qpdf.\n\n"
             "Compress PDF repacks the file with qpdf, losslessly. The saving depends on the PDF, and a PDF "
             "that saves nothing stays as it was. Rewriting removes fast web view and invalidates a digital "
             "signature.\n\n"
             "PDF to Text writes the words to a .txt file with Poppler's pdftotext. Scanned pages are not "
             "read (there is no OCR), and a PDF without text fails and says so. Afterwards the file is "
             "text, so Rotate Pages and Compress PDF belong above it.\n\n"
             "Password-protected PDFs are skipped, other files skip these steps, and a damaged PDF fails "
             "with the reason."));

    // The placeholder is filled with the system's display name from QSysInfo, so the sentence
    // names the machine's own system. The sizes 640, 320 and 1280 are typed by hand and must
    // follow the limits of the Max size setting; the code here does not read them from the step.
    add("video", "Video Steps",
        text("Convert Video uses FFmpeg, and gifski for a GIF. It offers four choices:\n\n"
             "• MP4 for Web: H.264 video and AAC sound that play everywhere and start before the download "
             "finishes.\n"
             "• Smaller MP4: the same, compressed harder and a little softer.\n"
             "• Audio Only: the sound track as an .m4a file; a video known to have no sound is skipped.\n"
             "• Animated GIF: loops without sound. It has its own Max size, 640 pixels unless changed, from "
             "320 to 1280; a smaller size, a lower Frame rate or a lower Quality make a smaller file. "
             "Afterwards the file is an image, so image steps can follow.\n\n"
             "Max size limits the longer side, so portrait and landscape are treated alike, and a video "
             "never gets bigger. Keep Sound is on by default.\n\n"
             "The list shows a video's length and size when %1 can read them; MKV and WebM still convert "
             "without those details. The new file size is measured after the run, never guessed.")
            .arg(QSysInfo::prettyProductName()));

    // Stands between the entries of one line and is not translated, unlike the entries themselves.
    const QString separator = QStringLiteral(" · ");
    // Each inner list becomes one line of the topic. With Ctrl-style key names the first reads
    // "Ctrl+O Add Files · Ctrl+Shift+O Add Folder · Ctrl+R Run · Ctrl+. Stop". Every entry is
    // translated separately, so changing one shortcut's wording leaves the other translations
    // intact, which is not so for the long bodies above.
    const QStringList shortcutLines = {
        QStringList{text("%1 Add Files").arg(keys("Ctrl+O")), text("%1 Add Folder").arg(keys("Ctrl+Shift+O")),
                    text("%1 Run").arg(keys("Ctrl+R")), text("%1 Stop").arg(keys("Ctrl+."))}
            .join(separator),
        QStringList{
            text("%1 Save Recipe").arg(keys("Ctrl+S")), text("%1 Save Recipe As").arg(keys("Ctrl+Shift+S")),
            text("%1 Import Recipe").arg(keys("Ctrl+Alt+O")), text("%1 New Recipe").arg(keys("Ctrl+N"))}
            .join(separator),
        QStringList{text("%1 Tool Setup").arg(keys("Ctrl+Shift+T")), text("Steps menu: add any step"),
                    text("%1 Library window").arg(keys("Ctrl+Shift+L"))}
            .join(separator),
        QStringList{text("%1 removes selected files").arg(keys("Del")),
                    text("%1 / %2 undo and redo step edits").arg(keys("Ctrl+Z"), keys("Ctrl+Shift+Z")),
                    text("%1 Settings").arg(keys("Ctrl+,"))}
            .join(separator),
        QStringList{
            text("%1 or %2 before and after for the selected image").arg(keys("Space"), keys("Ctrl+Y")),
            text("← → previous and next file in it")}
            .join(separator),
    };
    // The joined lines go in without a call to text(), because their entries were translated one
    // by one. A line break between them gives five lines, with none after the last.
    add("shortcuts", "Keyboard Shortcuts", shortcutLines.join(QLatin1Char('\n')));

    // The quoted message “Destination changed after preview” helps a reader only if it is worded
    // as the application shows it, so the two need to change together. The terminal command is
    // part of the translated string, and a translation has to leave it as it is.
    add("troubleshooting", "Troubleshooting",
        text(
            "Run is disabled: the bottom bar says why, usually that there is nothing to process yet or "
            "that a tool is missing with no Homebrew to install it (Set Up Tools… shows how to get it). With "
            "Homebrew, a missing tool does not disable Run: the button reads Run… and installs the tool "
            "first, after asking.\n\n"
            "A file failed: its row shows a plain-language reason. Hover over it for the technical details, "
            "or use Try Failed Again.\n\n"
            "“Destination changed after preview”: another file appeared at the planned name. Nothing was "
            "overwritten; run again.\n\n"
            "A tool won't install: with Homebrew, check the Technical Log in Tool Setup, and confirm in a "
            "terminal that Homebrew works with the command brew --version. Without Homebrew, run the command "
            "Tool Setup shows in a terminal: the system's package manager says what stops it."));

    // What a report leaves out is also described in the footer of the diagnostics view. The two
    // are separate strings in different translation contexts, so a change to the report's content
    // means editing and translating both.
    add("diagnostics", "Diagnostics",
        text("Quorvelle → Diagnostics shows application, system, Homebrew and tool information plus a short "
             "history of recent errors. Everything is sanitized: no file names, no full paths, no file "
             "contents. Reports are only ever exported by you; nothing is uploaded automatically."));

    // The documentation path is a literal and is not worked out from where the application is
    // installed, hence the wording "for example". A package that puts the file elsewhere needs
    // this text changed, and the mention of the beta is fixed text too.
    add("privacy", "Privacy",
        text("Files are processed entirely on this computer and never uploaded. No accounts, no "
             "advertising, no analytics in this beta.\n\n"
             "Network access happens only on request: Homebrew operations fetch package information and "
             "software, and update checks contact the update server when one is configured.\n\n"
             "The full privacy policy is the file PRIVACY.md in Quorvelle's documentation folder, "
             "share/doc/quorvelle of the installation (for example /usr/share/doc/quorvelle)."));

    // Worded to cover builds with and without an update feed, because nothing here checks which
    // kind is running and the topic is added in both cases.
    add("updates", "Updating Quorvelle",
        text("When an update feed is configured, Quorvelle → Check for Updates… looks for new versions "
             "through the application-update framework. Updates are cryptographically signed and verified "
             "before installing. Automatic checking is turned on or off in Settings → Updates, which also "
             "says when this build has no update feed. No system profile information is sent."));

    // The id is spelled "acknowledgements" and the title "Acknowledgments"; a lookup needs the
    // longer spelling. Names, addresses and licences form one translated string, so a corrected
    // licence changes the key of the whole topic. The tools overlap with the list in the tool
    // setup topic, to which this one adds Homebrew, Qt, libvips and the update framework.
    add("acknowledgements", "Acknowledgments",
        text("Quorvelle builds on these open-source projects:\n\n"
             "• ImageMagick (https://imagemagick.org): resizing and conversion; ImageMagick License\n"
             "• MozJPEG (https://github.com/mozilla/mozjpeg): JPEG encoding; IJG, zlib and BSD-3-Clause\n"
             "• ExifTool (https://exiftool.org): metadata inspection and removal; Artistic License or GPL\n"
             "• jpegoptim (https://github.com/tjko/jpegoptim): JPEG optimization; GPL-3.0\n"
             "• oxipng (https://github.com/shssoichiro/oxipng): PNG optimization; MIT\n"
             "• qpdf (https://qpdf.sourceforge.io): PDF compression and page rotation; Apache-2.0\n"
             "• Poppler (https://poppler.freedesktop.org): text from PDFs; GPL-2.0 or GPL-3.0\n"
             "• FFmpeg (https://ffmpeg.org): video and audio conversion; GPL-2.0 or later as built by "
             "Homebrew\n"
             "• JPEG XL (https://jpeg.org/jpegxl): encoding and decoding; BSD-3-Clause\n"
             "• gifski (https://gif.ski): animated GIF encoding; AGPL-3.0\n"
             "• Homebrew (https://brew.sh): installs and updates the tools; BSD-2-Clause\n"
             "• Qt (https://www.qt.io): the windows and controls; LGPL-3.0\n"
             "• libvips (https://www.libvips.org): image facts, thumbnails and comparisons; LGPL-2.1 or "
             "later\n"
             "• The application-update framework, in builds that update themselves: application updates; "
             "MIT\n\n"
             "The tools are separate projects installed through Homebrew or the system's package manager, "
             "and Quorvelle owns none of them. Its Debian package carries MozJPEG, oxipng and gifski "
             "unchanged, with their licences and where gifski's source is in "
             "/usr/share/doc/quorvelle/tools. Steps → Tool Setup… shows each tool's licence and project "
             "page."));

    // The add lambda holds a reference to this local list, so it must not be used beyond this
    // function.
    return topics;
}

} // namespace

// The static list is built once, on the first call, and C++ makes other threads wait until it is
// complete. Since it is const and is never rebuilt, references and pointers into it stay valid
// until the program's static objects are destroyed.
const std::vector<HelpTopic>& HelpTopic::all() {
    static const std::vector<HelpTopic> topics = makeTopics();
    return topics;
}

// Returns a pointer into the shared list, which the caller must not delete. The comparison is
// exact and the first match wins; the ids above are all different, so the order does not affect
// the result.
const HelpTopic* HelpTopic::lookup(const QString& id) {
    // Going through all() means a lookup made before anything else builds the list itself.
    for (const HelpTopic& topic : all())
        if (topic.id == id)
            return &topic;
    // An unknown id gives null and not a default topic, so callers have to test the result before
    // using it.
    return nullptr;
}

} // namespace quorvelle::ui
