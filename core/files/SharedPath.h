#pragma once

#include <concepts>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace quorvelle {

// A path that never changes, whose copies share one std::filesystem::path. A queue, its plans and
// their snapshots hold the same source path and output folder for every one of tens of thousands of
// files, and each copy of a std::filesystem::path allocates its text and a list of its components.
class SharedPath {
public:
    SharedPath() = default;
    SharedPath(std::filesystem::path path)
        : m_path(std::make_shared<const std::filesystem::path>(std::move(path))) {}
    // Texts of a path's bytes, as std::filesystem::path takes them.
    template <std::convertible_to<std::string_view> Text>
    SharedPath(const Text& text) : SharedPath(std::filesystem::path(std::string_view(text))) {}

    const std::filesystem::path& path() const { return m_path ? *m_path : emptyPath(); }
    operator const std::filesystem::path&() const { return path(); }

    const std::string& native() const { return path().native(); }
    const char* c_str() const { return path().c_str(); }
    std::string string() const { return path().string(); }
    std::filesystem::path filename() const { return path().filename(); }
    std::filesystem::path parent_path() const { return path().parent_path(); }
    std::filesystem::path extension() const { return path().extension(); }
    std::filesystem::path stem() const { return path().stem(); }
    bool empty() const { return path().empty(); }

    friend bool operator==(const SharedPath& a, const SharedPath& b) {
        return a.m_path == b.m_path || a.path() == b.path();
    }
    friend bool operator==(const SharedPath& a, const std::filesystem::path& b) { return a.path() == b; }
    friend std::filesystem::path operator/(const SharedPath& folder, const std::filesystem::path& name) {
        return folder.path() / name;
    }

private:
    static const std::filesystem::path& emptyPath() {
        static const std::filesystem::path empty;
        return empty;
    }

    std::shared_ptr<const std::filesystem::path> m_path; // none for the empty path
};

} // namespace quorvelle
