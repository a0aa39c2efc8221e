#include "core/services/UserDefaults.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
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
}

TEST(UserDefaults, DamagedFileStartsEmptyAndIsReplacedOnWrite) {
    const QString path = QString::fromStdString((test::makeTempFolder() / "defaults.json").string());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{not json");
    file.close();
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.value("anything"));
    EXPECT_TRUE(defaults.setValue("key", "value"));
    EXPECT_EQ(UserDefaults(path).stringValue("key"), "value");
}

} // namespace
} // namespace quorvelle
