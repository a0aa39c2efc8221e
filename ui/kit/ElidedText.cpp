/*
 * Returns the text untouched while its advance fits the width, equality included, and elides it
 * otherwise.
 */
#include "ui/kit/ElidedText.h"

namespace quorvelle::ui {

QString elidedToFit(const QFontMetrics& metrics, const QString& text, Qt::TextElideMode mode, int width) {
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    return metrics.elidedText(text, mode, width);
}

} // namespace quorvelle::ui
