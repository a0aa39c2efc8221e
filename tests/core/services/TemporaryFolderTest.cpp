/*
 * Checks how TemporaryFolder picks between TMPDIR and a fallback, and the wording of the problem
 * it reports. The first two tests hand both paths to choose and leave the environment alone. The
 * last one changes TMPDIR for the whole process, calls current and reads the log, so it has to put
 * the variable back.
 */
#include "core/services/TemporaryFolder.h"

#include "support/LogCapture.h"
#include "support/ScratchMount.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

// Takes the path's native bytes as they are, the form in which an environment variable holds it.
QByteArray bytes(const fs::path& path) {
    return QByteArray::fromStdString(path.native());
}

TEST(TemporaryFolder, TakesTMPDIROnlyWhenItIsAnAbsoluteWritableFolder) {
    const fs::path root = test::makeTempFolder();
    const fs::path fallback = root / "fallback";
    const fs::path folder = root / "mine";
    fs::create_directories(fallback);
    fs::create_directories(folder);
    fs::create_directory_symlink(folder, root / "link");
    QFile file(QString::fromStdString((root / "file").native()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));

    // A folder the user cannot write: read-only for root too when mounted so, else by its mode.
    const fs::path locked = root / "locked";
    fs::create_directories(locked);
    // Declared outside the branch so that the mounted view lasts until the cases have run.
    std::unique_ptr<test::ScratchMount> readOnly;
    // Root may write to a folder whatever its mode bits say, so mode 0555 would prove nothing
    // there. A read-only mount refuses root as well.
    if (::geteuid() == 0) {
        readOnly = test::ScratchMount::readOnlyView(locked);
        QUORVELLE_REQUIRE_MOUNT(readOnly);
    } else {
        ::chmod(locked.c_str(), 0555);
    }
    const fs::path unwritable = readOnly ? readOnly->path() : locked;

    struct Case {
        QByteArray tmpdir;
        fs::path expected;
        std::optional<QString> problem;
    };
    const auto named = [](const fs::path& path) { return "“" + QString::fromStdString(path.native()) + "”"; };
    // An empty TMPDIR counts as not set and is no problem. A trailing slash is dropped and a link
    // is resolved, so both lead to the plain folder path. The other four fall back, each with its
    // own reason, and the result is still usable.
    const Case cases[] = {
        {"", fallback, std::nullopt},
        {bytes(folder), folder, std::nullopt},
        {bytes(folder) + "/", folder, std::nullopt},
        {bytes(root / "link"), folder, std::nullopt},
        {"tmp", fallback, "TMPDIR “tmp” is not an absolute path"},
        {bytes(root / "missing"), fallback, "TMPDIR " + named(root / "missing") + " doesn't exist"},
        {bytes(root / "file"), fallback, "TMPDIR " + named(root / "file") + " is not a folder"},
        {bytes(unwritable), fallback, "TMPDIR " + named(unwritable) + " is not writable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpdir.toStdString());
        const TemporaryFolder chosen = TemporaryFolder::choose(c.tmpdir, fallback);
        EXPECT_TRUE(chosen.usable);
        EXPECT_EQ(chosen.path, c.expected);
        EXPECT_EQ(chosen.problem, c.problem);
    }
}

TEST(TemporaryFolder, NeitherTMPDIRNorTheFallbackUsableIsSaidSo) {
    const fs::path root = test::makeTempFolder();
    // With neither folder there, the path is still the fallback's, so the sentence for the user
    // can name it. The problem gives the reasons for both, TMPDIR first.
    const TemporaryFolder chosen = TemporaryFolder::choose(bytes(root / "gone"), root / "also-gone");
    EXPECT_FALSE(chosen.usable);
    EXPECT_EQ(chosen.path, root / "also-gone");
    const QString gone = QString::fromStdString((root / "gone").native());
    const QString alsoGone = QString::fromStdString((root / "also-gone").native());
    EXPECT_EQ(chosen.problem, "TMPDIR “" + gone + "” doesn't exist, and “" + alsoGone + "” doesn't exist");
    EXPECT_EQ(chosen.unusableSentence(), "The temporary folder “" + alsoGone + "” can't be used.");
}

// QDir::tempPath() is empty for a TMPDIR that does not exist; the program's folder is /tmp then,
// logged once with the reason.
TEST(TemporaryFolder, TheProcesssFolderFallsBackToTmpWithTheReasonLogged) {
    const QByteArray previous = qgetenv("TMPDIR");
    // The guard restores TMPDIR on every way out of the test, including a failed assertion.
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", previous); });
    const fs::path missing = test::makeTempFolder() / "missing";
    qputenv("TMPDIR", bytes(missing));

    const test::LogCapture log("com.harvik.Quorvelle.App");
    EXPECT_EQ(TemporaryFolder::current().path, fs::path("/tmp"));
    EXPECT_TRUE(TemporaryFolder::current().usable);
    // Two calls to current came before this, yet the log must hold exactly one line.
    EXPECT_EQ(log.lines(), QStringList{"Temporary files go to /tmp: TMPDIR “" +
                                       QString::fromStdString(missing.native()) + "” doesn't exist"});

    // The same process must follow the variable when it changes again, so the earlier answer for
    // the missing folder can't stick. The expected path is canonical because choosing resolves
    // links.
    qputenv("TMPDIR", previous);
    EXPECT_EQ(TemporaryFolder::current().path, fs::canonical(previous.toStdString()));
}

} // namespace
} // namespace quorvelle
