#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace quorvelle::test {

// A file system of a test's own, for what only a real one shows: a tmpfs that fills up, a folder
// mounted read-only, one without unnamed files. Mounting needs root (as in CI); where it is refused, `make`
// gives none and `refusal()` says why. Unmounted when it goes.
class ScratchMount {
public:
    // A new tmpfs of about `bytes` at a fresh folder.
    static std::unique_ptr<ScratchMount> tmpfs(std::uint64_t bytes);
    // The folder `source` seen read-only at a fresh folder.
    static std::unique_ptr<ScratchMount> readOnlyView(const std::filesystem::path& source);
    // The folder `source` seen through FUSE (bindfs) at a fresh folder: a file system without unnamed
    // files (O_TMPFILE), as network shares are.
    static std::unique_ptr<ScratchMount> fuseView(const std::filesystem::path& source);
    static QString refusal();

    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Takes up the free room but about `bytes` (whole pages) with a file of zeros.
    bool fillLeaving(std::uint64_t bytes) const;
    // The tmpfs from now on read-only.
    bool makeReadOnly() const;

private:
    explicit ScratchMount(std::filesystem::path path) : m_path(std::move(path)) {}
    std::filesystem::path m_path;
};

} // namespace quorvelle::test

// Skips the current test with the reason when the scratch mount could not be made.
#define QUORVELLE_REQUIRE_MOUNT(mount)                                                                       \
    do {                                                                                                     \
        if (!(mount))                                                                                        \
            GTEST_SKIP() << "No scratch file system can be mounted here: "                                   \
                         << ::quorvelle::test::ScratchMount::refusal().toStdString();                        \
    } while (false)
