#include "core/OutputNameClaims.h"

#include "core/PathNames.h"

namespace quorvelle {
namespace {

QString claimText(const QString& text) {
    return text.normalized(QString::NormalizationForm_C).toLower();
}

} // namespace

QString OutputNameClaims::candidateName(const QString& stem, int number, const QString& extension) {
    const QString numbered = number == 1 ? stem : stem + u'-' + QString::number(number);
    return extension.isEmpty() ? numbered : numbered + u'.' + extension;
}

OutputNameClaims::OutputNameClaims(FileExistsCheck fileExists) : fileExists_(std::move(fileExists)) {}

const QString& OutputNameClaims::folderKey(const std::filesystem::path& folder) {
    // Files of one folder usually come together: keep the last folder's key.
    if (!hasLastFolder_ || folder.native() != lastFolder_.native()) {
        lastFolder_ = folder;
        lastFolderKey_ = claimText(keyText(folder)) + QChar(0);
        hasLastFolder_ = true;
    }
    return lastFolderKey_;
}

bool OutputNameClaims::existsOnDisk(const std::filesystem::path& path) {
    if (existing_.contains(path.native()))
        return true;
    if (!fileExists_ || !fileExists_(path))
        return false;
    existing_.insert(path.native());
    return true;
}

std::optional<OutputName> OutputNameClaims::claim(const std::filesystem::path& folder, const QString& stem,
                                                  const QString& extension) {
    const QString& folderPrefix = folderKey(folder);
    const QString family = folderPrefix + stem + QChar(0) + extension;
    int& number = firstUntried_[family];
    if (number == 0)
        number = 1;
    for (; number <= lastNumber; ++number) {
        const QString name = candidateName(stem, number, extension);
        const QString key = folderPrefix + claimText(name);
        if (claimed_.contains(key))
            continue;
        if (existsOnDisk(folder / name.toStdString()))
            continue;
        claimed_.insert(key);
        const bool adjusted = number != 1;
        ++number;
        return OutputName{name, adjusted};
    }
    return std::nullopt;
}

} // namespace quorvelle
