/*
 * Collects the original name, size, dates and parent folder that steps can consult, and hashes
 * them together with the file's index.
 */
#include "core/plan/PreviewContext.h"

#include "core/files/InputFile.h"
#include "core/text/HashSupport.h"
#include "core/text/PathNames.h"

namespace quorvelle {

OriginalFileFacts OriginalFileFacts::fromInputFile(const InputFile& input) {
    const QString name = input.namingName();
    // Filled by position, so the order must follow the struct's fields. The folder is the last one
    // only: "/photos/trip/a.png" gives "trip".
    return {deletingPathExtension(name),  pathExtension(name),
            input.facts.pixelSize,        input.facts.creationDate,
            input.facts.modificationDate, keyText(input.sourceURL.parent_path().filename())};
}

std::size_t qHash(const OriginalFileFacts& f, std::size_t seed) {
    seed = qHashMulti(seed, f.stem, f.fileExtension);
    seed = qHashOptional(f.pixelSize, seed);
    seed = qHashOptional(f.creationDate, seed);
    seed = qHashOptional(f.modificationDate, seed);
    return qHashMulti(seed, f.parentFolderName);
}

std::size_t qHash(const PreviewContext& c, std::size_t seed) {
    return qHashMulti(seed, c.eligibleIndex, c.original);
}

} // namespace quorvelle
