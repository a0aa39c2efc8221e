#include "IsolatedEnvironment.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLocale>
#include <QStyleFactory>
#include <gtest/gtest.h>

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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
