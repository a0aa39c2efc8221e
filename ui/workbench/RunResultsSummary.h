#pragma once

#include "execution/engine/RunSummary.h"

#include <QString>
#include <array>

namespace quorvelle::ui {

// The wordings of the results line, longest first; the bar shows the first that fits.
enum class SummaryWording { full, noTotal, noPercent, minimal };

inline constexpr std::array<SummaryWording, 4> summaryWordings = {
    SummaryWording::full, SummaryWording::noTotal, SummaryWording::noPercent, SummaryWording::minimal};

// The line in three pieces: the emphasis is drawn in the default colour at semibold weight, the lead
// and the trail in the secondary tone.
struct SummaryPieces {
    QString lead;
    QString emphasis;
    QString trail;

    friend bool operator==(const SummaryPieces&, const SummaryPieces&) = default;

    QString plainText() const { return lead + emphasis + trail; }
};

SummaryPieces summaryPieces(const RunSummary& summary, SummaryWording wording);

} // namespace quorvelle::ui
