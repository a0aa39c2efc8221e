#pragma once

namespace quorvelle {

// A fraction (0…1) as a whole percent from 1 to 100. Never 0: a quality of 0 is shown and passed to
// the tools as 1 %. Non-finite input gives 100 for +infinity and 1 otherwise.
int progressPercent(double fraction);

} // namespace quorvelle
