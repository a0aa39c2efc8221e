#pragma once

namespace quorvelle {

// What a step does to one planned file, in declaration order.
enum class StepMark {
    runs,   // the step applies
    skips,  // the step passes the file by, or the file is unsupported
    cannot, // the step should work on the file but cannot, or the file's probe failed
    off,    // the step is disabled
};

} // namespace quorvelle
