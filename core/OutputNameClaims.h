#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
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
// a candidate is taken when an earlier file of the compilation claimed it (folder and name compared in
// NFC, lower-cased) or when an item exists at its path.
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
    // The claimed names of one folder key (folders whose paths differ only in case or composition).
    using ClaimedNames = QSet<QString>;

    // One folder path as given: its disk answers and where each name series stands.
    struct Folder {
        ClaimedNames* claimed = nullptr;
        // Asked once: when the folder is not there, nothing inside it is either.
        bool exists = false;
        // Per stem and extension: the first number not yet known to be taken (1 is the natural name).
        // Claims only ever grow and disk answers are kept, so every number below it stays taken and the
        // search resumes there instead of walking from the natural name again for every file.
        QHash<QString, int> firstUntried;
        std::unordered_set<std::string> existing; // names found on disk
    };

    Folder& folderState(const std::filesystem::path& folder);
    bool existsOnDisk(Folder& state, const std::filesystem::path& folder, const QString& name);

    FileExistsCheck fileExists_;
    std::unordered_map<QString, ClaimedNames> claimedByFolderKey_;
    std::unordered_map<std::string, Folder> folders_;
    const std::string* lastFolderPath_ = nullptr;
    Folder* lastFolder_ = nullptr;
};

} // namespace quorvelle
