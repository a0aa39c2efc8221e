/*
 * Reduces a path to an identity key, falling back to a less resolved form each time the file
 * system reports an error.
 */
#include "core/files/DuplicateFilter.h"

#include "core/text/PathNames.h"

namespace quorvelle {

QString DuplicateFilter::identityKey(const std::filesystem::path& url) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(url, error);
    if (error)
        absolute = url;
    if (auto canonical = std::filesystem::canonical(absolute, error); !error)
        return keyText(canonical);
    // weakly_canonical resolves the part that exists and normalises the rest lexically.
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    if (error)
        resolved = absolute.lexically_normal();
    // A trailing slash leaves an empty last component, so /a/b/ becomes /a/b here and both
    // spellings share a key. The root has no relative path and is kept.
    if (!resolved.has_filename() && resolved.has_relative_path())
        resolved = resolved.parent_path();
    return keyText(resolved);
}

} // namespace quorvelle
