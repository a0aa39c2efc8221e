#include "homebrew/SystemToolFinder.h"

#include "HomebrewTesting.h"
#include "support/AsAnotherUser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace quorvelle;
using namespace quorvelle::test;

namespace {

namespace fs = std::filesystem;

const QString toolsBin = systemToolFolders().back();

std::set<ToolID> everyTool() {
    return {allToolIDs.begin(), allToolIDs.end()};
}

SystemToolSearch searchOf(std::vector<QString> folders) {
    SystemToolSearch search;
    search.folders = std::move(folders);
    return search;
}

std::optional<ManagedToolStatus>
findIn(std::vector<QString> folders, ToolID tool,
       std::shared_ptr<ProcessRunning> runner = std::make_shared<ProcessRunner>()) {
    return SystemToolFinder(std::move(runner), searchOf(std::move(folders))).find(tool);
}

QString folderOf(const fs::path& path) {
    return QString::fromStdString(path.string());
}

void linkInto(const fs::path& folder, const QString& target, const char* name) {
    fs::create_directories(folder);
    fs::create_symlink(target.toStdString(), folder / name);
}

void writeScript(const fs::path& path, const QByteArray& body) {
    QFile file(folderOf(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

// Skips locally, fails in CI, when a real tool the test means to find is missing.
#define REQUIRE_EXECUTABLE(path)                                                                             \
    do {                                                                                                     \
        if (!QFileInfo(path).isExecutable()) {                                                               \
            if (runningInCI())                                                                               \
                FAIL() << "Tool missing: " << (path).toStdString();                                          \
            else                                                                                             \
                GTEST_SKIP() << "Tool missing: " << (path).toStdString();                                    \
        }                                                                                                    \
    } while (false)

} // namespace

// The real /usr/bin and install-deps' folder hold every tool: each is found ready, from the system, by
// its absolute path, with the version its own version command prints. Debian's /usr/bin/cjpeg
// (libjpeg-turbo) comes first in the search and is passed over for MozJPEG's.
TEST(SystemToolFinder, FindsEveryToolOfTheDistributionAndTheToolsFolderWithItsVersion) {
    const struct {
        ToolID tool;
        QString executable;
        QStringList versionArguments;
    } expected[] = {
        {ToolID::imageMagick, "/usr/bin/convert-im6.q16", {"-version"}},
        {ToolID::exifTool, "/usr/bin/exiftool", {"-ver"}},
        {ToolID::jpegOptim, "/usr/bin/jpegoptim", {"--version"}},
        {ToolID::oxiPng, toolsBin + "/oxipng", {"--version"}},
        {ToolID::mozJPEG, toolsBin + "/cjpeg", {"-version"}},
        {ToolID::qpdf, "/usr/bin/qpdf", {"--version"}},
        {ToolID::poppler, "/usr/bin/pdftotext", {"-v"}},
        {ToolID::ffmpeg, "/usr/bin/ffmpeg", {"-version"}},
        {ToolID::jpegXL, "/usr/bin/cjxl", {"--version"}},
        {ToolID::gifski, toolsBin + "/gifski", {"--version"}},
    };
    for (const auto& entry : expected)
        REQUIRE_EXECUTABLE(entry.executable);

    const auto found = SystemToolFinder(std::make_shared<ProcessRunner>(), searchOf(systemToolFolders()))
                           .findAll(everyTool());

    ASSERT_EQ(found.size(), 10u);
    for (const auto& entry : expected) {
        SCOPED_TRACE(toRaw(entry.tool).toStdString());
        const ManagedToolStatus& status = found.at(entry.tool);
        EXPECT_EQ(status.toolID, entry.tool);
        EXPECT_EQ(status.state, ManagedToolState::ready);
        EXPECT_EQ(status.source, ToolSource::system);
        EXPECT_EQ(status.executableURL, entry.executable);
        EXPECT_EQ(status.availableVersion, std::nullopt);
        ASSERT_TRUE(status.installedVersion.has_value());
        EXPECT_TRUE(status.installedVersion->front().isDigit()) << status.installedVersion->toStdString();
        const CommandResult answer = runCommand(entry.executable, entry.versionArguments);
        EXPECT_TRUE(QString::fromUtf8(answer.output).section(u'\n', 0, 0).contains(*status.installedVersion))
            << answer.output.toStdString();
    }
}

// Only what a candidate prints decides: the right name followed by a version.
TEST(SystemToolFinder, ACandidateCountsOnlyWhenItsVersionAnswerNamesTheTool) {
    const struct {
        ToolID tool;
        const char* name;
        const char* output;
        std::optional<QString> version;
    } cases[] = {
        {ToolID::imageMagick, "convert", "Version: ImageMagick 6.9.11-60 Q16 x86_64 2021-01-25\n",
         "6.9.11-60"},
        {ToolID::imageMagick, "magick", "Version: ImageMagick 7.1.1-29 Q16-HDRI aarch64\nCopyright: x\n",
         "7.1.1-29"},
        {ToolID::imageMagick, "convert", "GraphicsMagick 1.3.40 2023-01-14 Q16\n", std::nullopt},
        {ToolID::mozJPEG, "cjpeg", "mozjpeg version 4.1.5 (build 20240101)\n", "4.1.5"},
        {ToolID::mozJPEG, "cjpeg", "libjpeg-turbo version 2.1.5 (build 20230203)\n", std::nullopt},
        {ToolID::exifTool, "exiftool", "12.57\n", "12.57"},
        {ToolID::exifTool, "exiftool", "Syntax: exiftool [OPTIONS] FILE\n", std::nullopt},
        {ToolID::jpegOptim, "jpegoptim", "jpegoptim v1.4.7  x86_64-pc-linux-gnu (Jun 20 2022)\n", "1.4.7"},
        {ToolID::poppler, "pdftotext", "\npdftotext version 22.12.0\nCopyright 2005-2022\n", "22.12.0"},
        {ToolID::poppler, "pdftotext", "pdftohtml version 22.12.0\n", std::nullopt},
        {ToolID::ffmpeg, "ffmpeg", "ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026\n",
         "5.1.9-0+deb12u1"},
        {ToolID::jpegXL, "cjxl", "cjxl v0.7.0 [AVX2,SSE4]\n", "0.7.0"},
        {ToolID::jpegXL, "djxl", "djxl v0.7.0 [AVX2,SSE4]\n", "0.7.0"},
        {ToolID::jpegXL, "djxl", "cjxl v0.7.0 [AVX2,SSE4]\n", std::nullopt},
        {ToolID::gifski, "gifski", "gifski 1.7.1\n", "1.7.1"},
        {ToolID::oxiPng, "oxipng", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(identifiedVersion(c.tool, c.name, c.output), c.version);
    }
}

// Debian's libjpeg-turbo cjpeg, or where it is not installed a script answering as it does, is never
// taken for MozJPEG.
TEST(SystemToolFinder, RefusesACjpegThatIsNotMozJPEG) {
    const fs::path folder = makeTempFolder() / "impostor";
    fs::create_directories(folder);
    writeScript(folder / "cjpeg", "echo 'libjpeg-turbo version 2.1.5 (build 20230203)' >&2\n");
    std::vector<QString> folders{folderOf(folder)};
    if (QFileInfo("/usr/bin/cjpeg").isExecutable())
        folders.push_back("/usr/bin");
    const auto counting = std::make_shared<CountingRunner>();

    EXPECT_EQ(findIn(folders, ToolID::mozJPEG, counting), std::nullopt);
    EXPECT_EQ(counting->runs, static_cast<int>(folders.size())); // each candidate was asked
}

// A candidate whose version command never answers is ended at the time limit and does not count; the
// search goes on to the next folder.
TEST(SystemToolFinder, ACandidateThatHangsIsEndedAndTheSearchGoesOn) {
    REQUIRE_EXECUTABLE(QString("/usr/bin/qpdf"));
    const fs::path folder = makeTempFolder() / "hangs";
    fs::create_directories(folder);
    writeScript(folder / "qpdf", "exec sleep 600\n");
    const auto started = std::chrono::steady_clock::now();
    const auto found =
        SystemToolFinder(std::make_shared<ProcessRunner>(), searchOf({folderOf(folder), "/usr/bin"}),
                         std::chrono::milliseconds(300))
            .find(ToolID::qpdf);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->executableURL, QString("/usr/bin/qpdf"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60))
        << "not the script's 600 s";
}

// Folders are tried in order, every folder for one name before the next name: the first folder's
// qpdf wins, and a `magick` anywhere comes before version 6's convert.
TEST(SystemToolFinder, TriesTheFoldersInOrderAndMagickBeforeConvert) {
    REQUIRE_EXECUTABLE(QString("/usr/bin/qpdf"));
    QUORVELLE_REQUIRE_TOOL("magick");
    const fs::path first = makeTempFolder() / "first";
    linkInto(first, "/usr/bin/qpdf", "qpdf");

    EXPECT_EQ(findIn({folderOf(first), "/usr/bin"}, ToolID::qpdf)->executableURL, folderOf(first) + "/qpdf");
    EXPECT_EQ(findIn({"/usr/bin", folderOf(first)}, ToolID::qpdf)->executableURL, "/usr/bin/qpdf");
    const auto magick = findIn({"/usr/bin", testPrefix() + "/bin"}, ToolID::imageMagick);
    ASSERT_TRUE(magick.has_value());
    EXPECT_EQ(magick->executableURL, testPrefix() + "/bin/magick");
}

// The engine takes djxl from cjxl's folder, so a folder with the encoder alone has no JPEG XL.
TEST(SystemToolFinder, JPEGXLNeedsBothItsExecutablesInOneFolder) {
    REQUIRE_EXECUTABLE(QString("/usr/bin/djxl"));
    const fs::path encoderOnly = makeTempFolder() / "encoder-only";
    const fs::path both = makeTempFolder() / "both";
    linkInto(encoderOnly, "/usr/bin/cjxl", "cjxl");
    linkInto(both, "/usr/bin/cjxl", "cjxl");
    linkInto(both, "/usr/bin/djxl", "djxl");

    EXPECT_EQ(findIn({folderOf(encoderOnly)}, ToolID::jpegXL), std::nullopt);
    const auto found = findIn({folderOf(encoderOnly), folderOf(both)}, ToolID::jpegXL);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->executableURL, folderOf(both) + "/cjxl");
}

// A relative entry (it would depend on the folder the program started in) and a missing one are
// passed over without starting anything.
TEST(SystemToolFinder, SkipsRelativeAndMissingFolders) {
    REQUIRE_EXECUTABLE(QString("/usr/bin/qpdf"));
    const fs::path workingFolder = makeTempFolder();
    linkInto(workingFolder / "bin", "/usr/bin/qpdf", "qpdf");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folderOf(workingFolder)));
    const auto counting = std::make_shared<CountingRunner>();

    const auto found =
        findIn({"bin", "./bin", folderOf(workingFolder / "missing"), ""}, ToolID::qpdf, counting);

    QDir::setCurrent(previous);
    EXPECT_EQ(found, std::nullopt);
    EXPECT_EQ(counting->runs, 0);
}

// Run as "nobody" by the test below: a folder it may enter but not read is skipped, an open one is not.
TEST(SystemToolFinderHelper, DISABLED_SearchAsAnotherUser) {
    const QString root = qEnvironmentVariable("QUORVELLE_FINDER_ROOT");
    for (const char* name : {"unreadable", "open"}) {
        const auto found = findIn({root + "/" + name}, ToolID::qpdf);
        std::printf("%s %s\n", name, found ? qPrintable(*found->executableURL) : "none");
    }
}

TEST(SystemToolFinder, SkipsAFolderTheUserMayNotRead) {
    REQUIRE_EXECUTABLE(QString("/usr/bin/qpdf"));
    // Somewhere "nobody" can reach, whoever runs the tests.
    std::string pattern = "/tmp/quorvelle-finder-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const fs::path root(pattern);
    const struct Cleanup {
        fs::path root;
        ~Cleanup() {
            std::error_code ignored;
            fs::permissions(root / "unreadable", fs::perms::owner_all, ignored);
            fs::remove_all(root, ignored);
        }
    } cleanup{root};
    const auto enterable = fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec;
    const auto open = enterable | fs::perms::group_read | fs::perms::others_read;
    linkInto(root / "unreadable", "/usr/bin/qpdf", "qpdf");
    linkInto(root / "open", "/usr/bin/qpdf", "qpdf");
    fs::permissions(root, open);
    fs::permissions(root / "open", open);
    // Entered by name, so qpdf inside can still be started; but the folder cannot be listed.
    fs::permissions(root / "unreadable", geteuid() == 0 ? enterable : fs::perms::owner_exec);

    QString output;
    if (geteuid() != 0) {
        for (const char* name : {"unreadable", "open"}) {
            const auto found = findIn({folderOf(root / name)}, ToolID::qpdf);
            output += QString("%1 %2\n").arg(name, found ? *found->executableURL : "none");
        }
    } else {
        // Root reads every folder: the search runs as "nobody".
        const test::HelperRun helper =
            test::runTestAsNobody("SystemToolFinderHelper.DISABLED_SearchAsAnotherUser",
                                  {{"QUORVELLE_FINDER_ROOT", folderOf(root)}});
        output = helper.output;
        ASSERT_EQ(helper.exitCode, 0) << output.toStdString() << helper.errors.toStdString();
    }
    EXPECT_TRUE(output.contains("unreadable none\n")) << output.toStdString();
    EXPECT_TRUE(output.contains("open " + folderOf(root / "open") + "/qpdf\n")) << output.toStdString();
}

// The package's layout: PREFIX/bin/quorvelle, and the tools Debian lacks in PREFIX/lib/quorvelle/bin.
// They are found there, as coming with Quorvelle, only after every system folder: Debian's cjpeg in
// /usr/bin is still refused, and a copy the system has of its own comes first.
TEST(SystemToolFinder, FindsTheToolsThatComeWithQuorvelleBesideTheProgramAfterTheSystemsFolders) {
    for (const QString& name : bundledToolNames)
        REQUIRE_EXECUTABLE(toolsBin + u'/' + name);
    const QString program = makeInstalledLayout();
    ASSERT_FALSE(program.isEmpty());
    const QString prefix = QFileInfo(QFileInfo(program).path()).path();
    SystemToolSearch search = searchOf({"/usr/bin"});
    search.bundledFolder = SystemToolSearch::bundledFolderOf(program);
    EXPECT_EQ(search.bundledFolder, prefix + "/lib/quorvelle/bin");

    const std::map<ToolID, QString> bundled = {
        {ToolID::mozJPEG, "cjpeg"}, {ToolID::oxiPng, "oxipng"}, {ToolID::gifski, "gifski"}};
    const auto found = SystemToolFinder(std::make_shared<ProcessRunner>(), search)
                           .findAll({ToolID::mozJPEG, ToolID::oxiPng, ToolID::gifski, ToolID::qpdf});
    for (const auto& [tool, name] : bundled) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(found.contains(tool));
        EXPECT_EQ(found.at(tool).source, ToolSource::bundled);
        EXPECT_EQ(found.at(tool).state, ManagedToolState::ready);
        EXPECT_EQ(found.at(tool).executableURL, prefix + "/lib/quorvelle/bin/" + name);
        ASSERT_TRUE(found.at(tool).installedVersion && found.at(tool).installedVersion->front().isDigit());
    }
    if (QFileInfo("/usr/bin/qpdf").isExecutable()) {
        EXPECT_EQ(found.at(ToolID::qpdf).source, ToolSource::system);
    }

    search.folders.push_back(toolsBin);
    const auto systemsOwn = SystemToolFinder(std::make_shared<ProcessRunner>(), search).find(ToolID::oxiPng);
    ASSERT_TRUE(systemsOwn);
    EXPECT_EQ(systemsOwn->source, ToolSource::system);
    EXPECT_EQ(systemsOwn->executableURL, toolsBin + "/oxipng");
}

TEST(SystemToolSearch, TheStandardFoldersFollowPATHThenTheUsualPlacesEachOnce) {
    EXPECT_EQ(SystemToolSearch::standardFolders("/opt/tools/bin:bin::/usr/bin", "/home/ada"),
              (std::vector<QString>{"/opt/tools/bin", "bin", "/usr/bin", "/usr/local/bin", "/bin",
                                    "/home/ada/.local/bin", "/home/ada/.cargo/bin"}));
    SystemToolSearch search = searchOf({"/usr/bin"});
    search.toolFolders[ToolID::mozJPEG] = {"/opt/mozjpeg/bin"};
    EXPECT_EQ(search.foldersFor(ToolID::mozJPEG), (std::vector<QString>{"/usr/bin", "/opt/mozjpeg/bin"}));
    EXPECT_EQ(search.foldersFor(ToolID::qpdf), (std::vector<QString>{"/usr/bin"}));
    EXPECT_EQ(SystemToolSearch::standard().toolFolders.at(ToolID::mozJPEG),
              (std::vector<QString>{"/opt/mozjpeg/bin"}));
    // The bundled folder is the running program's, wherever it was started from.
    EXPECT_EQ(SystemToolSearch::standard().bundledFolder,
              QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../lib/quorvelle/bin"));
    EXPECT_EQ(SystemToolSearch::bundledFolderOf({}), QString());
}

// A terminal runs the first file of the name on PATH: the bare name only when that is the very file.
TEST(SystemToolSearch, TheCommandNameIsTheBareNameOnlyWhenPATHFindsThatFile) {
    const fs::path root = makeTempFolder();
    const fs::path first = root / "first";
    const fs::path second = root / "second";
    fs::create_directories(root / "empty");
    for (const fs::path& folder : {first, second}) {
        fs::create_directories(folder);
        writeScript(folder / "tool", "exit 0\n");
    }
    fs::create_symlink(first, root / "link-to-first");
    QFile plain(folderOf(root / "empty" / "tool")); // not executable: a terminal passes it by
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString tool = folderOf(first / "tool");
    const QString r = folderOf(root);
    const struct {
        const char* path;
        QString shown;
    } cases[] = {
        {"/first:/second", "tool"}, {"/second:/first", tool}, {"/empty:/first", "tool"},
        {"/link-to-first", "tool"}, {"/second", tool},        {"", tool},
    };
    for (const auto& row : cases) {
        QStringList entries;
        for (const QString& entry : QString::fromLatin1(row.path).split(u':', Qt::SkipEmptyParts))
            entries << r + entry;
        SCOPED_TRACE(row.path);
        EXPECT_EQ(SystemToolSearch::commandName(tool, "first:" + entries.join(u':')), row.shown)
            << "a relative entry is passed by";
    }
}

// Only a copy the package database lists is packaged; a copy of the same program elsewhere is not.
TEST(SystemToolFinder, ACopyIsPackagedOnlyWhenThePackageDatabaseListsIt) {
    REQUIRE_EXECUTABLE(QStringLiteral("/usr/bin/qpdf"));
    const fs::path root = makeTempFolder();
    for (const char* folder : {"listed", "unlisted", "database"})
        fs::create_directories(root / folder);
    for (const char* folder : {"listed", "unlisted"})
        ASSERT_TRUE(QFile::copy("/usr/bin/qpdf", folderOf(root / folder / "qpdf")));
    QFile list(folderOf(root / "database" / "qpdf.list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(QFile::encodeName(folderOf(root / "listed" / "qpdf")) + '\n');
    list.close();
    for (const char* first : {"listed", "unlisted"}) {
        SCOPED_TRACE(first);
        SystemToolSearch search = searchOf({folderOf(root / first)});
        search.packageDatabaseFolder = folderOf(root / "database");
        const SystemToolFinder finder(std::make_shared<ProcessRunner>(), search);
        const auto found = finder.find(ToolID::qpdf);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->isPackaged, std::string_view(first) == "listed");
        EXPECT_EQ(finder.findAll({ToolID::qpdf}).at(ToolID::qpdf), *found);
    }
}
