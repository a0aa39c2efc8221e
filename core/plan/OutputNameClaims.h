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

// The names of every entry of a folder, as bytes, or nothing when it cannot be read. Answers the
// file-exists question for a folder's children in one go.
using FolderListing =
    std::function<std::optional<std::unordered_set<std::string>>(const std::filesystem::path&)>;

// Where a folder really is: the path normalised, with every link in it resolved.
using FolderResolution = std::function<std::filesystem::path(const std::filesystem::path&)>;

// A collision-free output name.
struct OutputName {
    QString fileName;
    bool adjusted = false;  // differs from the natural name
    bool shortened = false; // the stem was cut to keep the name within a file name's length

    friend bool operator==(const OutputName&, const OutputName&) = default;
};

// The names claimed during one compilation. Candidates are tried in the order name, name-2 … name-9999;
// a candidate is taken when an earlier file of the compilation claimed it (folder and name compared in
// NFC, lower-cased; the folder as resolved, so two spellings of one folder share their names) or when
// an item exists at its path.
class OutputNameClaims {
public:
    static constexpr int lastNumber = 9999;
    // The longest file name, in bytes, that Linux file systems take.
    static constexpr qsizetype maximumNameBytes = 255;

    // After this many questions about one folder its listing is read, when a listing is given, and
    // answers the rest: one read instead of a system call per candidate.
    static constexpr int questionsBeforeListing = 64;

    // Without a resolution, folders are compared by their lexically normalised paths.
    explicit OutputNameClaims(FileExistsCheck fileExists, FolderListing listing = {},
                              FolderResolution resolution = {});

    // Candidate 1 is the natural name; the others are stem-number, each with the extension if any.
    // Where that would be longer than maximumNameBytes, the stem is cut at a character's end and
    // the number and extension are kept.
    static QString candidateName(const QString& stem, int number, const QString& extension);
    // Whether candidateName has to cut the stem for this number.
    static bool isShortened(const QString& stem, int number, const QString& extension);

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
        // Per stem and extension whose natural name was taken: the first number not yet known to be taken.
        // Claims only ever grow and disk answers are kept, so every number below it stays taken and the
        // search resumes there instead of walking from the natural name again for every file.
        QHash<QString, int> firstUntried;
        std::unordered_set<std::string> existing; // names found on disk
        int questions = 0;
        bool listingRead = false;
        std::optional<std::unordered_set<std::string>> listing;
    };

    Folder& folderState(const std::filesystem::path& folder);
    bool existsOnDisk(Folder& state, const std::filesystem::path& folder, const QString& name);

    FileExistsCheck m_fileExists;
    FolderListing m_listing;
    FolderResolution m_resolution;
    std::unordered_map<QString, ClaimedNames> m_claimedByFolderKey;
    std::unordered_map<std::string, Folder> m_folders;
    const std::string* m_lastFolderPath = nullptr;
    Folder* m_lastFolder = nullptr;
};

} // namespace quorvelle
