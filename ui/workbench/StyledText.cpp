/*
 * Joins styled runs into plain text, and splits plain text into runs around its web addresses.
 */
#include "ui/workbench/StyledText.h"

#include "ui/kit/LinkedText.h"

namespace quorvelle::ui {

QString plainText(const StyledText& text) {
    QString joined;
    for (const TextRun& run : text)
        joined += run.text;
    return joined;
}

StyledText withLinks(const QString& plain, Tone tone) {
    StyledText runs;
    // Where the text not yet in a run begins. An address at 4, 10 long, in 18 characters gives
    // runs 0–3, 4–13 and 14–17.
    qsizetype done = 0;
    for (const TextSpan& address : webAddressSpans(plain)) {
        if (address.start > done)
            runs.push_back({plain.mid(done, address.start - done), tone});
        const QString link = plain.mid(address.start, address.length);
        runs.push_back({link, tone, QFont::Normal, link});
        done = address.start + address.length;
    }
    // Empty text still gives one run, an empty one.
    if (done < plain.size() || runs.empty())
        runs.push_back({plain.mid(done), tone});
    return runs;
}

} // namespace quorvelle::ui
