#pragma once

#include "ui/kit/Style.h"

#include <QFont>
#include <QString>
#include <vector>

namespace quorvelle::ui {

// One piece of a line drawn in one tone and weight; a cell's line is a few of these side by side.
struct TextRun {
    QString text;
    Tone tone = Tone::primary;
    QFont::Weight weight = QFont::Normal;
    QString link{}; // a web address the run opens when clicked: drawn as a link

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

using StyledText = std::vector<TextRun>;

// The runs' texts joined, as a tooltip or a test reads the line.
QString plainText(const StyledText& text);

// A plain sentence in one tone, its web addresses runs that link to themselves.
StyledText withLinks(const QString& plain, Tone tone);

} // namespace quorvelle::ui
