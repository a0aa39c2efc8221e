#include "core/probes/VipsRuntime.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace quorvelle {
namespace {

// libvips keeps one error buffer for the whole process. A call that fails for memory reads as such
// while another thread fails for damage and clears the buffer as every caller does; the other way
// round a damaged file may read as memory (which tells nothing), never a memory failure as damage.
TEST(VipsErrorBuffer, AMemoryFailureReadsAsMemoryWhileAnotherThreadFailsForDamageAndClears) {
    const VipsCalls* vips = startedVips();
    if (!vips)
        GTEST_SKIP() << "libvips cannot be loaded";
    constexpr int rounds = 50000;
    std::atomic<bool> started = false;
    std::thread damaged([&] {
        started = true;
        for (int round = 0; round < rounds; ++round) {
            bool outOfMemory = false;
            guardedVipsCall(*vips, outOfMemory, [&] {
                vips->error("jpegload", "%s", "premature end of JPEG file");
                return -1;
            });
            vips->errorClear();
        }
    });
    while (!started)
        std::this_thread::yield();
    int memoryReadAsDamage = 0;
    for (int round = 0; round < rounds; ++round) {
        bool outOfMemory = false;
        guardedVipsCall(*vips, outOfMemory, [&] {
            vips->error("vips_malloc", "%s", "out of memory --- size == 1MB");
            return -1;
        });
        memoryReadAsDamage += outOfMemory ? 0 : 1;
        vips->errorClear();
    }
    damaged.join();
    EXPECT_EQ(memoryReadAsDamage, 0);
}

} // namespace
} // namespace quorvelle
