/*
 * Turns a zoom into its raw text and back through one table, so the two directions agree;
 * `doubled` is spelled "double" there.
 */
#include "state/compare/CompareZoom.h"

#include "core/text/EnumTable.h"

namespace quorvelle {

namespace {

constexpr auto zooms = enumTable<CompareZoom>({
    {CompareZoom::fit, "fit", ""},
    {CompareZoom::actual, "actual", ""},
    {CompareZoom::doubled, "double", ""},
});

} // namespace

QString toRaw(CompareZoom zoom) {
    return rawOf(zooms, zoom);
}

std::optional<CompareZoom> compareZoomFromRaw(const QString& raw) {
    return caseFromRaw(zooms, raw);
}

} // namespace quorvelle
