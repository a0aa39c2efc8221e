#include "core/plan/OutputNameClaims.h"

#include "core/text/Graphemes.h"
#include "core/text/PathNames.h"

#include <algorithm>

namespace quorvelle {
namespace {

// NFC, lower-cased. Most names are ASCII, where normalization changes nothing and is skipped.
QString claimText(const QString& text) {
    const bool ascii = std::ranges::all_of(text, [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return text.toLower();
    // Bytes that are not UTF-8 stay apart, so two such names never claim one name.
    return changingDecodableRuns(
        text, [](const QString& run) { return run.normalized(QString::NormalizationForm_C).toLower(); });
}

// What follows the stem: the number, when not the first, and the extension.
QString nameEnding(int number, const QString& extension) {
    QString ending = number == 1 ? QString() : u'-' + QString::number(number);
    return extension.isEmpty() ? ending : ending + u'.' + extension;
}

// A name takes at most three bytes per UTF-16 unit, so most names plainly fit.
bool fitsPlainly(const QString& stem, const QString& ending) {
    return (stem.size() + ending.size()) * 3 <= OutputNameClaims::maximumNameBytes;
}

} // namespace

QString OutputNameClaims::candidateName(const QString& stem, int number, const QString& extension) {
    const QString ending = nameEnding(number, extension);
    if (fitsPlainly(stem, ending))
        return stem + ending;
    const qsizetype room = maximumNameBytes - utf8Size(ending);
    // An extension so long that no stem fits beside it: the name is cut at its end instead.
    if (room < 1)
        return leftWithinUtf8Size(stem + ending, maximumNameBytes);
    return leftWithinUtf8Size(stem, room) + ending;
}

bool OutputNameClaims::isShortened(const QString& stem, int number, const QString& extension) {
    const QString ending = nameEnding(number, extension);
    return !fitsPlainly(stem, ending) && utf8Size(stem) + utf8Size(ending) > maximumNameBytes;
}

OutputNameClaims::OutputNameClaims(FileExistsCheck fileExists, FolderListing listing,
                                   FolderResolution resolution)
    : m_fileExists(std::move(fileExists))
    , m_listing(std::move(listing))
    , m_resolution(std::move(resolution)) {}

OutputNameClaims::Folder& OutputNameClaims::folderState(const std::filesystem::path& folder) {
    // Files of one folder usually come together: most calls stop at the first comparison.
    if (m_lastFolder && *m_lastFolderPath == folder.native())
        return *m_lastFolder;
    auto [entry, added] = m_folders.try_emplace(folder.native());
    if (added) {
        const std::filesystem::path resolved =
            m_resolution ? m_resolution(folder) : folder.lexically_normal();
        entry->second.claimed = &m_claimedByFolderKey[claimText(keyText(resolved))];
        entry->second.exists = m_fileExists && m_fileExists(folder);
    }
    m_lastFolderPath = &entry->first;
    m_lastFolder = &entry->second;
    return entry->second;
}

bool OutputNameClaims::existsOnDisk(Folder& state, const std::filesystem::path& folder, const QString& name) {
    if (!state.exists)
        return false;
    std::string bytes = pathFromKeyText(name).native();
    // A listing holds direct children only; a name that is not one plain component asks the check.
    const bool plain = bytes.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
    if (plain && m_listing && !state.listingRead && ++state.questions > questionsBeforeListing) {
        state.listing = m_listing(folder);
        state.listingRead = true;
    }
    if (plain && state.listing)
        return state.listing->contains(bytes);
    if (state.existing.contains(bytes))
        return true;
    if (!m_fileExists(folder / bytes))
        return false;
    state.existing.insert(std::move(bytes));
    return true;
}

std::optional<OutputName> OutputNameClaims::claim(const std::filesystem::path& folder, const QString& stem,
                                                  const QString& extension) {
    Folder& state = folderState(folder);
    const auto tryClaim = [&](const QString& name) {
        QString key = claimText(name);
        if (state.claimed->contains(key) || existsOnDisk(state, folder, name))
            return false;
        state.claimed->insert(std::move(key));
        return true;
    };
    // The natural name is tried directly, so a series gets a cursor only once it has collided.
    if (QString natural = candidateName(stem, 1, extension); tryClaim(natural))
        return OutputName{std::move(natural), false, isShortened(stem, 1, extension)};
    int& number = state.firstUntried[stem + QChar(0) + extension];
    for (number = std::max(number, 2); number <= lastNumber; ++number) {
        if (QString name = candidateName(stem, number, extension); tryClaim(name)) {
            const bool shortened = isShortened(stem, number, extension);
            ++number;
            return OutputName{std::move(name), true, shortened};
        }
    }
    return std::nullopt;
}

} // namespace quorvelle
