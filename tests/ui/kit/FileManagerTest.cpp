#include "ui/kit/FileManager.h"

#include "core/text/PathNames.h"

#include <QDesktopServices>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace quorvelle {
namespace {

// Takes the URLs the program hands to the desktop, as xdg-open would get them.
class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    QList<QByteArray> urls;
public slots:
    void open(const QUrl& url) { urls << url.toEncoded(); }
};

QString key(const char* bytes) {
    return keyText(std::filesystem::path(bytes));
}

// A Latin-1 name leaves the program as its own bytes, fully percent-encoded, wherever a URL goes:
// Open, Reveal (FileManager1's URIs, and the folders opened when no file manager answers).
TEST(FileManager, URLsAreMadeFromTheFilesBytesFullyEncoded) {
    EXPECT_EQ(ui::fileUriTexts({key("/data/lat\xe9 x.jpg"), key("/data/caf\xc3\xa9 #1.png")}),
              (QStringList{"file:///data/lat%E9%20x.jpg", "file:///data/caf%C3%A9%20%231.png"}));
    EXPECT_EQ(ui::keyOfFileUrl(ui::fileUrlOfKey(key("/data/lat\xe9 x.jpg"))), key("/data/lat\xe9 x.jpg"));

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    ui::SystemFileManager manager;
    manager.open(key("/data/lat\xe9 x.jpg"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], "file:///data/lat%E9%20x.jpg");

    // The test session has no file manager on its bus: the folder opens instead.
    bool failed = false;
    manager.reveal({key("/data/d\xe9j\xe0/lat\xe9 x.jpg")}, [&failed](const QStringList&) { failed = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return catcher.urls.size() == 2; }, 10000));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[1], "file:///data/d%E9j%E0");
    EXPECT_FALSE(failed);
}

// Where no file manager answers, each folder opens once, and only the items of a folder that did not
// open are reported, in their order.
TEST(FileManager, RevealReportsTheItemsOfTheFoldersThatDidNotOpen) {
    QStringList opened;
    ui::SystemFileManager manager([&opened](const QUrl& url) {
        opened << url.toString();
        return !url.path().endsWith(QStringLiteral("/b"));
    });
    std::optional<QStringList> unshown;
    manager.reveal({"/data/a/1.png", "/data/b/2.png", "/data/a/3.png", "/data/b/4.png"},
                   [&unshown](const QStringList& items) { unshown = items; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return unshown.has_value(); }, 10000));
    EXPECT_EQ(*unshown, (QStringList{"/data/b/2.png", "/data/b/4.png"}));
    EXPECT_EQ(opened, (QStringList{"file:///data/a", "file:///data/b"}));
}

} // namespace
} // namespace quorvelle

#include "FileManagerTest.moc"
