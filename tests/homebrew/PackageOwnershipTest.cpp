#include "homebrew/PackageOwnership.h"

#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

const QString realTool = QStringLiteral("/usr/bin/qpdf");

void writeList(const fs::path& database, const char* package, const QStringList& paths) {
    QFile list(test::toQString(database / (std::string(package) + ".list")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("/.\n/usr\n");
    for (const QString& path : paths)
        list.write(QFile::encodeName(path) + '\n');
}

// The distribution's copies by the package database: a listed file, by the path it was found at or its
// real one, under either name of a merged /usr; any other file is someone else's.
TEST(PackageOwnership, AFileCountsWhenAPackageListsIt) {
    if (!QFileInfo(realTool).isExecutable())
        GTEST_SKIP() << "qpdf is missing from /usr/bin";
    const fs::path folder = test::makeTempFolder();
    const QString listed = test::toQString(folder / "listed-tool");
    const QString unlisted = test::toQString(folder / "unlisted-tool");
    const QString linkToListed = test::toQString(folder / "link-to-listed");
    const QString linkToSystem = test::toQString(folder / "link-to-qpdf");
    for (const QString& copy : {listed, unlisted})
        ASSERT_TRUE(QFile::copy(realTool, copy));
    ASSERT_TRUE(QFile::link(listed, linkToListed));
    ASSERT_TRUE(QFile::link(realTool, linkToSystem));
    const bool merged = QFileInfo(QStringLiteral("/bin")).isSymLink();

    const fs::path database = test::makeTempFolder();
    writeList(database, "tools", {listed});
    // dpkg's lists name some files under /bin, where a merged /usr has them in /usr/bin.
    writeList(database, "qpdf", {QStringLiteral("/bin/qpdf")});
    const std::vector<QString> files{listed, unlisted, linkToListed, linkToSystem, realTool};
    const std::set<QString> packaged = packagedFiles(test::toQString(database), files);
    EXPECT_TRUE(packaged.contains(listed));
    EXPECT_FALSE(packaged.contains(unlisted)) << "a copy of a packaged file is not the package's";
    EXPECT_TRUE(packaged.contains(linkToListed)) << "by its real path";
    if (merged) {
        EXPECT_TRUE(packaged.contains(realTool)) << "/bin/qpdf is /usr/bin/qpdf";
        EXPECT_TRUE(packaged.contains(linkToSystem));
    }

    // Without a database to read, the system's own folders stand for it.
    for (const QString& none :
         {QString(), test::toQString(test::makeTempFolder()), test::toQString(folder / "no-such-folder")}) {
        SCOPED_TRACE(none.toStdString());
        EXPECT_EQ(packagedFiles(none, files), (std::set<QString>{linkToSystem, realTool}));
    }
    EXPECT_TRUE(packagedFiles(test::toQString(database), {}).empty());
}

} // namespace
} // namespace quorvelle
