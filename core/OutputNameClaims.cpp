/*
 * Hands out output names that clash neither with earlier claims nor with items on disk. claim
 * fetches the folder's state, walks the numbered candidates from where that series last stopped,
 * and checks names in memory before asking the disk. State is kept per folder path as spelled,
 * while claimed names are shared by paths that fold to one key.
 */
#include "core/OutputNameClaims.h"

#include "core/PathNames.h"

#include <algorithm>

namespace quorvelle {
namespace {

// NFC, lower-cased. Most names are ASCII, where normalization changes nothing and is skipped.
QString claimText(const QString& text) {
    const bool ascii = std::ranges::all_of(text, [](QChar c) { return c.unicode() < 0x80; });
    return ascii ? text.toLower() : text.normalized(QString::NormalizationForm_C).toLower();
}

} // namespace

QString OutputNameClaims::candidateName(const QString& stem, int number, const QString& extension) {
    const QString numbered = number == 1 ? stem : stem + u'-' + QString::number(number);
    return extension.isEmpty() ? numbered : numbered + u'.' + extension;
}

OutputNameClaims::OutputNameClaims(FileExistsCheck fileExists) : fileExists_(std::move(fileExists)) {}

OutputNameClaims::Folder& OutputNameClaims::folderState(const std::filesystem::path& folder) {
    // Files of one folder usually come together: most calls stop at the first comparison.
    if (lastFolder_ && *lastFolderPath_ == folder.native())
        return *lastFolder_;
    auto [entry, added] = folders_.try_emplace(folder.native());
    if (added) {
        // Paths such as /out/A and /out/a get separate Folder entries but share this set. The
        // pointer stays valid because unordered_map doesn't move its elements when it grows.
        entry->second.claimed = &claimedByFolderKey_[claimText(keyText(folder))];
        entry->second.exists = fileExists_ && fileExists_(folder);
    }
    lastFolderPath_ = &entry->first;
    lastFolder_ = &entry->second;
    return entry->second;
}

bool OutputNameClaims::existsOnDisk(Folder& state, const std::filesystem::path& folder, const QString& name) {
    if (!state.exists)
        return false;
    const std::string bytes = name.toStdString();
    if (state.existing.contains(bytes))
        return true;
    if (!fileExists_(folder / bytes))
        return false;
    // Only hits are kept: a name that isn't found is claimed at once by the caller, so it isn't
    // asked about again.
    state.existing.insert(bytes);
    return true;
}

std::optional<OutputName> OutputNameClaims::claim(const std::filesystem::path& folder, const QString& stem,
                                                  const QString& extension) {
    Folder& state = folderState(folder);
    // A new series reads as 0 and is set to 1 below. The null character keeps stem and extension
    // apart, so "a" with "bc" and "ab" with "c" don't share a counter.
    int& number = state.firstUntried[stem + QChar(0) + extension];
    if (number == 0)
        number = 1;
    for (; number <= lastNumber; ++number) {
        const QString name = candidateName(stem, number, extension);
        QString key = claimText(name);
        if (state.claimed->contains(key) || existsOnDisk(state, folder, name))
            continue;
        state.claimed->insert(std::move(key));
        const bool adjusted = number != 1;
        ++number;
        return OutputName{name, adjusted};
    }
    // number now stands at 10000, so later claims in this series fail without searching again.
    return std::nullopt;
}

} // namespace quorvelle
