#pragma once

#include <chrono>

namespace quorvelle {

// Every delay of the state objects, in one place so tests can shorten them. Each object takes the
// set at construction; the defaults are the application's.
struct StateTimings {
    std::chrono::milliseconds previewPause{150};    // merges quick edits into one compilation
    std::chrono::milliseconds runTick{1000};        // elapsed-time updates during a run
    std::chrono::milliseconds hoverGrace{120};      // a file focus outlives the pointer this long
    std::chrono::milliseconds comparisonPause{300}; // before a trial run of the same file again
    std::chrono::milliseconds refusalNotice{4000};  // how long the window says files were refused
    std::chrono::milliseconds homebrewSilence{60000};    // a tool operation this quiet may have hung
    std::chrono::milliseconds homebrewQueryLimit{30000}; // a brew query not answered by then is ended

    friend bool operator==(const StateTimings&, const StateTimings&) = default;
};

} // namespace quorvelle
