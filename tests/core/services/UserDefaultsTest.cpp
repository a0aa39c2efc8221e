#include "core/services/UserDefaults.h"

#include "support/AsAnotherUser.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

TEST(UserDefaults, KeepsTypesAcrossReopening) {
    const QString path = QString::fromStdString((test::makeTempFolder() / "sub" / "defaults.json").string());
    {
        UserDefaults defaults(path);
        EXPECT_TRUE(defaults.setValue("flag", true));
        EXPECT_TRUE(defaults.setValue("list", QJsonArray{"one"}));
        EXPECT_TRUE(defaults.setValue("gone", 3));
        EXPECT_TRUE(defaults.remove("gone"));
    }
    const UserDefaults reopened(path);
    EXPECT_EQ(reopened.boolValue("flag"), true);
    EXPECT_EQ(reopened.value("list"), QJsonValue(QJsonArray{"one"}));
    EXPECT_FALSE(reopened.value("gone"));
    EXPECT_FALSE(reopened.stringValue("flag")); // a bool is not read as text
    EXPECT_FALSE(reopened.damagedFileKeptAt());
}

// A file that is there but holds no settings (cut short, emptied, not an object) is moved aside
// before anything writes, with its bytes as they were, and logged; the store starts empty and its
// next write is a valid file. The next opening finds nothing to report. Damaged again at once, the
// file gets a kept name of its own.
TEST(UserDefaults, AnUnreadableFileIsKeptBesideItBeforeAnythingWrites) {
    const std::filesystem::path folder = test::makeTempFolder();
    const QString path = QString::fromStdString((folder / "defaults.json").string());
    const QByteArray damagedFiles[] = {
        R"({"com.harvik.quorvelle.currentPipeline.v1":"{\"actions\":[{\"id)",
        "",
        R"(["an array"])",
        "\xff\xfe not json",
    };
    QStringList kept;
    for (const QByteArray& bytes : damagedFiles) {
        SCOPED_TRACE(bytes.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        const test::LogCapture log(QStringLiteral("com.harvik.Quorvelle.App"));
        UserDefaults defaults(path);
        ASSERT_TRUE(defaults.damagedFileKeptAt().has_value());
        const QString copy = *defaults.damagedFileKeptAt();
        EXPECT_TRUE(QFileInfo(copy).fileName().startsWith("defaults.json.damaged-")) << copy.toStdString();
        EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(path).absolutePath());
        EXPECT_FALSE(kept.contains(copy));
        kept << copy;
        EXPECT_EQ(log.lines(),
                  QStringList{"Settings file unreadable, settings reset; the old file is " + copy});
        EXPECT_FALSE(defaults.value("anything"));

        EXPECT_TRUE(defaults.setValue("key", "value"));
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QJsonDocument::fromJson(written.readAll()).isObject());
        const UserDefaults next(path);
        EXPECT_EQ(next.stringValue("key"), "value");
        EXPECT_FALSE(next.damagedFileKeptAt());
    }
    // Every damaged file is still there, byte for byte.
    ASSERT_EQ(kept.size(), std::ssize(damagedFiles));
    for (qsizetype index = 0; index < kept.size(); ++index) {
        QFile copy(kept[index]);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), damagedFiles[index]);
    }
}

// What a store opened on each of the two files under `root` makes of it, a line each.
QString describeStoresUnder(const QString& root) {
    QString lines;
    for (const char* name : {"theirs/defaults.json", "locked/Quorvelle/defaults.json"}) {
        UserDefaults defaults(root + u'/' + QLatin1String(name));
        const auto& unsaved = defaults.unsaved();
        const QString kind = !unsaved ? "none"
                             : unsaved->kind == UserDefaults::Unsaved::Kind::fileUnreadable
                                 ? "fileUnreadable"
                                 : "folderUnwritable";
        const QString read = defaults.stringValue("key").value_or("none");
        const bool wrote = defaults.setValue("key", "mine");
        lines += QString("%1: %2 %3 (%4) kept=%5 read=%6 wrote=%7\n")
                     .arg(QLatin1String(name), kind, unsaved ? unsaved->path : QString(),
                          unsaved ? unsaved->reason : QString(),
                          defaults.damagedFileKeptAt().value_or("none"), read, wrote ? "yes" : "no");
    }
    return lines;
}

TEST(UserDefaultsHelper, DISABLED_OpenAsAnotherUser) {
    std::printf("%s", qPrintable(describeStoresUnder(qEnvironmentVariable("QUORVELLE_DEFAULTS_ROOT"))));
}

// A settings file another user wrote, which this one may not open, is not damaged: it stays where it
// is with its bytes, nothing writes over it, and the store runs on the defaults saying why. A folder
// that takes no new file is told the same way.
TEST(UserDefaults, AFileThatCantBeOpenedOrAFolderThatCantBeWrittenIsLeftAloneAndSaysWhy) {
    // Somewhere "nobody" can reach, whoever runs the tests.
    std::string pattern = "/tmp/quorvelle-defaults-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const fs::path root(pattern);
    const struct Cleanup {
        fs::path root;
        ~Cleanup() {
            std::error_code ignored;
            fs::permissions(root / "theirs" / "defaults.json", fs::perms::owner_all, ignored);
            fs::permissions(root / "locked", fs::perms::owner_all, ignored);
            fs::remove_all(root, ignored);
        }
    } cleanup{root};
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec;
    fs::create_directories(root / "theirs");
    fs::create_directories(root / "locked");
    const QByteArray theirs = R"({"key":"theirs"})";
    {
        QFile file(QString::fromStdString((root / "theirs" / "defaults.json").string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(theirs);
    }
    fs::permissions(root, open);
    fs::permissions(root / "theirs", open);
    const QString rootText = QString::fromStdString(root.string());

    QString output;
    if (geteuid() != 0) {
        fs::permissions(root / "theirs" / "defaults.json", fs::perms::none);
        fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        output = describeStoresUnder(rootText);
    } else {
        // Root opens every file: the stores are opened by "nobody".
        fs::permissions(root / "theirs" / "defaults.json", fs::perms::owner_read | fs::perms::owner_write);
        fs::permissions(root / "locked", open & ~fs::perms::owner_write);
        const test::HelperRun helper = test::runTestAsNobody("UserDefaultsHelper.DISABLED_OpenAsAnotherUser",
                                                             {{"QUORVELLE_DEFAULTS_ROOT", rootText}});
        output = helper.output;
        ASSERT_EQ(helper.exitCode, 0) << output.toStdString() << helper.errors.toStdString();
    }
    EXPECT_TRUE(output.contains("theirs/defaults.json: fileUnreadable " + rootText +
                                "/theirs/defaults.json (Permission denied) kept=none read=none wrote=no\n"))
        << output.toStdString();
    EXPECT_TRUE(output.contains("locked/Quorvelle/defaults.json: folderUnwritable " + rootText +
                                "/locked (Permission denied) kept=none read=none wrote=no\n"))
        << output.toStdString();

    // Their file is as it was, with nothing beside it; nothing was made in the locked folder.
    fs::permissions(root / "theirs" / "defaults.json", fs::perms::owner_read | fs::perms::owner_write);
    QFile file(QString::fromStdString((root / "theirs" / "defaults.json").string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), theirs);
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "theirs"), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_empty(root / "locked"));
}

} // namespace
} // namespace quorvelle
