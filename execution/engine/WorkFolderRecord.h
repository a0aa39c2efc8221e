#pragma once

#include <filesystem>

namespace quorvelle {

// What a run makes outside its work folder that a kill would leave behind: a visible partial file
// (".<uuid>.quorvelle-partial", on file systems without unnamed files) and the output folders it
// creates. Each is listed in the work folder before it is made, so whoever removes the folder of a run
// that was killed removes them too: the partials that are still the program's, the folders that are
// still empty.
struct WorkFolderRecord {
    enum class Kind : char { partialFile = 'P', createdFolder = 'F' };

    // The record's name inside a work folder.
    static constexpr const char* fileName = "made-outside";

    // Adds the item (made absolute) to the record in the work folder and flushes it; false when it
    // could not be written.
    static bool add(const std::filesystem::path& workFolder, Kind kind, const std::filesystem::path& item);

    // Removes what the records in the folder and in the folders directly inside it list: partials only
    // when their name is the program's and they are regular files of this user, folders only when
    // they are empty, deepest first. The work folder itself is left to the caller.
    static void removeListedItems(const std::filesystem::path& workFolder) noexcept;

    // Whether a file name is one the program gives its partial files.
    static bool isPartialFileName(const std::filesystem::path& name);
};

} // namespace quorvelle
