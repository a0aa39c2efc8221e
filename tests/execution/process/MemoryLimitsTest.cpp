/*
 * Checks how memory limits are read from control group files, using a made-up file tree instead of
 * the machine's own. Each case writes a list of group memberships and the files of a mounted
 * hierarchy into a fresh folder, then passes both paths to MemoryLimits::current(). The result
 * says whether a limit applies and how many processes of the group were killed for lack of memory.
 */
#include "execution/process/MemoryLimits.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders too, since the group files lie several levels deep. It returns void
// because ASSERT_TRUE needs that; a failed assertion leaves this helper but not the test that
// called it.
void write(const fs::path& path, const QByteArray& bytes) {
    fs::create_directories(path.parent_path());
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The control group's limit is found on the group or any parent of it, in either hierarchy; "max",
// v1's page-rounded largest value and a group the mount doesn't show are no limit. The out-of-memory
// count is the group's own.
TEST(MemoryLimits, AControlGroupLimitIsFoundInEitherHierarchy) {
    const struct {
        const char* name;
        // Lines of the form "id:controllers:path". A v1 line names the memory controller, while
        // the v2 line has id 0 and an empty controller list; the first case holds both, and its
        // limit is in the v1 files.
        QByteArray groups;
        std::vector<std::pair<const char*, QByteArray>> files;
        // True for 419430400 (400 MiB) and 1073741824 (1 GiB), even where the group's own file
        // says unlimited and a parent holds the number. 9223372036854771712 is 2^63 minus one page
        // of 4096 bytes and counts as no limit.
        bool limited;
        // Empty where the case has no count file. The key must match in full: in the first case
        // "oom_kill_disable 0" comes before "oom_kill 3", and the answer is 3.
        std::optional<std::uint64_t> kills;
    } cases[] = {
        {"v1 own limit",
         "4:memory:/session/app\n0::/\n",
         {{"memory/session/app/memory.limit_in_bytes", "419430400\n"},
          {"memory/session/app/memory.oom_control", "oom_kill_disable 0\nunder_oom 0\noom_kill 3\n"}},
         true,
         3},
        {"v1 parent's limit",
         "4:memory:/session/app\n",
         {{"memory/session/app/memory.limit_in_bytes", "9223372036854771712\n"},
          {"memory/session/memory.limit_in_bytes", "419430400\n"}},
         true,
         std::nullopt},
        {"v1 unlimited",
         "4:memory:/session/app\n",
         {{"memory/session/app/memory.limit_in_bytes", "9223372036854771712\n"},
          {"memory/memory.limit_in_bytes", "9223372036854771712\n"}},
         false,
         std::nullopt},
        {"v2 limit",
         "0::/user.slice/app.scope\n",
         {{"user.slice/app.scope/memory.max", "max\n"},
          {"user.slice/memory.max", "1073741824\n"},
          {"user.slice/app.scope/memory.events", "low 0\nhigh 0\nmax 4\noom 1\noom_kill 1\n"}},
         true,
         1},
        {"v2 no limit",
         "0::/user.slice/app.scope\n",
         {{"user.slice/app.scope/memory.max", "max\n"}},
         false,
         std::nullopt},
        {"group not mounted here",
         "4:memory:/elsewhere/app\n",
         {{"memory/memory.limit_in_bytes", "9223372036854771712\n"}},
         false,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so a limit file left by an earlier case can't be found by a
        // later one.
        const fs::path root = test::makeTempFolder();
        write(root / "cgroup-list", c.groups);
        for (const auto& [name, bytes] : c.files)
            write(root / "fs" / name, bytes);
        const MemoryLimits limits = MemoryLimits::current(root / "fs", root / "cgroup-list");
        EXPECT_EQ(limits.controlGroup, c.limited);
        EXPECT_EQ(limits.outOfMemoryKills, c.kills);
    }
}

} // namespace
} // namespace quorvelle
