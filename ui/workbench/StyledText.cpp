#include "ui/workbench/StyledText.h"

namespace quorvelle::ui {

QString plainText(const StyledText& text) {
    QString joined;
    for (const TextRun& run : text)
        joined += run.text;
    return joined;
}

} // namespace quorvelle::ui
