/*
 * Runs the linked GoogleTest tests under a QCoreApplication, in a throwaway environment with US
 * English as default locale.
 */
#include "IsolatedEnvironment.h"

#include <QCoreApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Declared before app so that it outlives it: locals are destroyed in reverse order.
    QTemporaryDir root = quorvelle::test::isolateEnvironment();
    if (!root.isValid())
        return 2;
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
