#pragma once

namespace quorvelle {

// Starts libvips once per process, safely under concurrent first use: its operation cache off (a file
// rewritten in place must read as the new file) and its warnings silenced (probes never log).
void ensureVipsStarted();

} // namespace quorvelle
