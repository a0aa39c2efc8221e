#pragma once

#include <QByteArray>
#include <cstddef>
#include <filesystem>
#include <string>

namespace quorvelle::test {

// A chain of folders below `base` whose path is `length` bytes long. The system refuses to
// make or open such a path by its name, so it is made one folder at a time through descriptors, files
// are written into it the same way, and the whole chain is removed that way when this ends.
class DeepFolder {
public:
    DeepFolder(const std::filesystem::path& base, std::size_t length);
    ~DeepFolder();
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Writes the file into the deepest folder (or a folder below it named in `name`, made as needed)
    // and returns its full path.
    std::filesystem::path writeFile(const std::string& name, const QByteArray& bytes) const;

private:
    std::filesystem::path m_base;
    std::string m_first; // the chain's first folder, inside base
    std::filesystem::path m_path;
    int m_descriptor = -1;
};

} // namespace quorvelle::test
