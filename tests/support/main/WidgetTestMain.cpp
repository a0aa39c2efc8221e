#include "IsolatedEnvironment.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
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

} // namespace

// Widget tests: an offscreen QApplication with one style and one font on every machine, so sizes
// and texts do not depend on the desktop the tests run on.
int main(int argc, char** argv) {
    QTemporaryDir root = quorvelle::test::isolateEnvironment();
    if (!root.isValid())
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
