#include "core/services/UserDefaults.h"

#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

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

} // namespace
} // namespace quorvelle
