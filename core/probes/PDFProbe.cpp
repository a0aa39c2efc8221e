/*
 * Opens a PDF through the poppler functions loaded at run time and reports its page count, or that
 * it is locked. The document is released through the same function table on every way out.
 */
#include "core/probes/PDFProbe.h"

#include "core/probes/PopplerRuntime.h"

#include <QHashFunctions>
#include <memory>
#include <new>
#include <sys/stat.h>

namespace quorvelle {

namespace {

// Destroys a document through the library that made it.
class DocumentRelease {
public:
    explicit DocumentRelease(const PopplerCalls* poppler) : m_poppler(poppler) {}
    void operator()(poppler::document* document) const {
        // The loaded function runs only the destructor, so the memory is freed separately, and in
        // this order.
        m_poppler->destroy(document);
        ::operator delete(document);
    }

private:
    const PopplerCalls* m_poppler;
};

} // namespace

// Hashing the presence as well keeps an absent page count apart from a count of 0.
std::size_t qHash(const PDFProbeResult& result, std::size_t seed) {
    return qHashMulti(seed, result.pageCount.has_value(), result.pageCount.value_or(0), result.isLocked);
}

std::optional<PDFProbeResult> probePDF(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const PopplerCalls* poppler = startedPoppler();
    if (!poppler)
        return std::nullopt;
    const std::unique_ptr<poppler::document, DocumentRelease> document(
        poppler->loadFromFile(path.native(), std::string(), std::string()), DocumentRelease(poppler));
    if (!document)
        return std::nullopt;
    // Asked before the page count, so a locked document gets no count instead of a misleading one.
    if (poppler->isLocked(document.get()))
        return PDFProbeResult{std::nullopt, true};
    return PDFProbeResult{poppler->pages(document.get()), false};
}

} // namespace quorvelle
