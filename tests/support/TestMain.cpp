#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

// Every test program runs with its own HOME, XDG folders and TMPDIR, so no test can touch the user's
// settings, Recipes, Trash or other runs' work folders.
int main(int argc, char** argv) {
    QTemporaryDir root(QDir::tempPath() + "/quorvelle-tests-XXXXXX");
    if (!root.isValid())
        return 2;
    const QString base = root.path();
    for (const char* name : {"home", "config", "data", "cache", "tmp", "runtime"})
        QDir(base).mkpath(name);
    qputenv("HOME", (base + "/home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (base + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (base + "/data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (base + "/cache").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (base + "/runtime").toLocal8Bit());
    qputenv("TMPDIR", (base + "/tmp").toLocal8Bit());
    QFile::setPermissions(base + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
