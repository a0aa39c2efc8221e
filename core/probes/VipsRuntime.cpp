#include "core/probes/VipsRuntime.h"

#include <mutex>
#include <vips/vips.h>

namespace quorvelle {

namespace {

void discardLogMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

} // namespace

void ensureVipsStarted() {
    static std::once_flag once;
    std::call_once(once, [] {
        vips_init("quorvelle");
        vips_cache_set_max(0);
        vips_cache_set_max_mem(0);
        vips_cache_set_max_files(0);
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                                        G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
        g_log_set_handler("VIPS", levels, discardLogMessage, nullptr);
    });
}

} // namespace quorvelle
