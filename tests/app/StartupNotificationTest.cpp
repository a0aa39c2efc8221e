/*
 * Runs a table of startup ids through the two functions that build the remove message and read the
 * time, including ids that need quoting or carry no usable time.
 */
#include "app/StartupNotification.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(StartupNotification, TheRemoveMessageQuotesWhatTheProtocolQuotesAndTheTimeIsTheIdsOwn) {
    const struct {
        const char* id;
        const char* message;
        // The number after _TIME, or 0 if it is absent, not numeric or too large.
        quint32 time;
    } cases[] = {
        {"kwin-1234-host-quorvelle-0_TIME98765", "remove: ID=kwin-1234-host-quorvelle-0_TIME98765", 98765},
        {"plain-id", "remove: ID=plain-id", 0},
        {"odd\"id\\x_TIME7", "remove: ID=\"odd\\\"id\\\\x_TIME7\"", 7},
        {"_TIME99999999999", "remove: ID=_TIME99999999999", 0}, // beyond the X server's 32-bit time
        {"x_TIMEsoon", "remove: ID=x_TIMEsoon", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(startupRemoveMessage(QString::fromLatin1(c.id)), QByteArray(c.message));
        EXPECT_EQ(startupIdTime(QString::fromLatin1(c.id)), c.time);
    }
}

} // namespace
} // namespace quorvelle
