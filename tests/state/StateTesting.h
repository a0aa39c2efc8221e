#pragma once

#include "core/services/UserDefaults.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <QTest>
#include <memory>

namespace quorvelle::test {

// A store of its own for each test, as a fresh install has.
inline std::shared_ptr<UserDefaults> freshDefaults() {
    return std::make_shared<UserDefaults>(
        QString::fromStdString((makeTempFolder() / "defaults.json").string()));
}

// The same file read again, as the next launch reads it.
inline std::shared_ptr<UserDefaults> reopened(const UserDefaults& defaults) {
    return std::make_shared<UserDefaults>(defaults.filePath());
}

} // namespace quorvelle::test

// Runs the event loop until the condition holds (at most 10 s), then checks it.
#define EXPECT_EVENTUALLY(condition)                                                                         \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 10000)) << #condition
#define ASSERT_EVENTUALLY(condition)                                                                         \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 10000)) << #condition
