#include "IsolatedEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStyleFactory>
#include <cstring>
#include <gtest/gtest.h>

namespace {

QtMessageHandler previousHandler = nullptr;

// A view that asks for a symbol the icon table lacks draws nothing in its place: the test showing it
// fails, whichever view it is.
void failOnMissingSymbols(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && std::strcmp(context.category, "com.harvik.Quorvelle.symbols") == 0)
        ADD_FAILURE() << message.toStdString();
    previousHandler(type, context, message);
}

// The offscreen platform's one screen, 1920 × 1080 unless QUORVELLE_TEST_SCREEN gives WIDTHxHEIGHT, so the
// windows open at their own sizes on every machine and a test can be run on a smaller screen too.
bool useTestScreen(const QTemporaryDir& root) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return true;
    const QString wanted = qEnvironmentVariable("QUORVELLE_TEST_SCREEN", QStringLiteral("1920x1080"));
    const QStringList sides = wanted.split(u'x');
    const int width = sides.value(0).toInt();
    const int height = sides.value(1).toInt();
    if (sides.size() != 2 || width <= 0 || height <= 0) {
        fprintf(stderr, "QUORVELLE_TEST_SCREEN is WIDTHxHEIGHT, not %s.\n", qPrintable(wanted));
        return false;
    }
    const QJsonObject screen{{"name", "test"}, {"x", 0}, {"y", 0}, {"width", width}, {"height", height}};
    const QString path = root.filePath(QStringLiteral("offscreen-screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}}).toJson()) < 0)
        return false;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    return true;
}

} // namespace

// Widget tests: an offscreen QApplication with one style and one font on every machine, so sizes
// and texts do not depend on the desktop the tests run on.
int main(int argc, char** argv) {
    QTemporaryDir root = quorvelle::test::isolateEnvironment();
    if (!root.isValid())
        return 2;
    if (!useTestScreen(root))
        return 2;
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"))) {
        fprintf(stderr, "The pinned test font DejaVu Sans is missing (fonts-dejavu-core).\n");
        return 2;
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    QApplication::setFont(font);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    previousHandler = qInstallMessageHandler(failOnMissingSymbols);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
