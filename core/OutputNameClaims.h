#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

namespace quorvelle {

// Answers whether an item (of any type, a dangling link included) exists at a path.
using FileExistsCheck = std::function<bool(const std::filesystem::path&)>;

// A collision-free output name.
struct OutputName {
    QString fileName;
    bool adjusted = false; // differs from the natural name

    friend bool operator==(const OutputName&, const OutputName&) = default;
};

// The names claimed during one compilation. Candidates are tried in the order name, name-2 … name-9999;
// a candidate is taken when an earlier file of the compilation claimed it (compared by folder and name
// in NFC, lower-cased) or when an item exists at its path.
class OutputNameClaims {
public:
    static constexpr int lastNumber = 9999;

    explicit OutputNameClaims(FileExistsCheck fileExists);

    // Candidate 1 is the natural name; the others are stem-number, each with the extension if any.
    static QString candidateName(const QString& stem, int number, const QString& extension);

    // The first free candidate, now claimed; nothing (and no claim) when all 9,999 are taken.
    std::optional<OutputName> claim(const std::filesystem::path& folder, const QString& stem,
                                    const QString& extension);

private:
    bool existsOnDisk(const std::filesystem::path& path);
    const QString& folderKey(const std::filesystem::path& folder);

    FileExistsCheck fileExists_;
    QSet<QString> claimed_;
    // Per folder, stem and extension: the first number not yet known to be taken (1 is the natural name).
    // Claims only ever grow and the disk is asked once per path, so every number below it stays taken
    // and the search can resume there instead of walking from the natural name again.
    QHash<QString, int> firstUntried_;
    std::unordered_set<std::string> existing_;
    std::filesystem::path lastFolder_;
    QString lastFolderKey_;
    bool hasLastFolder_ = false;
};

} // namespace quorvelle
