#include "core/probes/PDFProbe.h"

#include <QHashFunctions>
#include <memory>
#include <mutex>
#include <poppler-document.h>
#include <poppler-global.h>
#include <string>
#include <sys/stat.h>

namespace quorvelle {

namespace {

void discardPopplerMessage(const std::string&, void*) {}

void silencePoppler() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(discardPopplerMessage, nullptr); });
}

} // namespace

std::size_t qHash(const PDFProbeResult& result, std::size_t seed) {
    return qHashMulti(seed, result.pageCount.has_value(), result.pageCount.value_or(0), result.isLocked);
}

std::optional<PDFProbeResult> probePDF(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    silencePoppler();
    const std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path.native()));
    if (!document)
        return std::nullopt;
    if (document->is_locked())
        return PDFProbeResult{std::nullopt, true};
    return PDFProbeResult{document->pages(), false};
}

} // namespace quorvelle
