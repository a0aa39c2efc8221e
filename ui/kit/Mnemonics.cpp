/*
 * Converts between shown names and texts with "&" markers, one pass over the characters each. The
 * two readers step over "&&" as a pair, and withMnemonic writes the same form.
 */
#include "ui/kit/Mnemonics.h"

namespace quorvelle::ui {

QString withoutMnemonic(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text[index] == u'&') {
            // "&&" is a shown "&"; a lone "&" only marks the letter after it.
            if (index + 1 < text.size() && text[index + 1] == u'&')
                ++index;
            else
                continue;
        }
        shown += text[index];
    }
    return shown;
}

QChar mnemonicLetter(const QString& text) {
    // Stops one short of the end: a trailing "&" has no letter after it to mark.
    for (qsizetype index = 0; index + 1 < text.size(); ++index) {
        if (text[index] != u'&')
            continue;
        if (text[index + 1] != u'&')
            return text[index + 1].toLower();
        // Skips the pair's second "&", which would otherwise seem to mark the next letter.
        ++index;
    }
    return {};
}

// "Save As" with "a" becomes "Save &As", as a word's start wins over the earlier "a"; "Tom & Jo"
// with "j" becomes "Tom && &Jo".
QString withMnemonic(const QString& title, QChar letter) {
    const QChar wanted = letter.toLower();
    qsizetype at = -1;
    for (qsizetype index = 0; index < title.size() && at < 0; ++index)
        if (title[index].toLower() == wanted && (index == 0 || title[index - 1].isSpace()))
            at = index;
    if (at < 0)
        at = title.indexOf(wanted, 0, Qt::CaseInsensitive);
    QString marked;
    marked.reserve(title.size() + 2);
    for (qsizetype index = 0; index < title.size(); ++index) {
        if (index == at)
            marked += u'&';
        marked += title[index];
        if (title[index] == u'&')
            marked += u'&';
    }
    return marked;
}

} // namespace quorvelle::ui
