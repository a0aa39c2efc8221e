#pragma once

#include <QChar>
#include <QString>

namespace quorvelle::ui {

// A menu item's or button's text is the shown name with one "&" before its mnemonic letter; a shown
// "&" is written "&&".

// The name as it is shown: the mnemonic's marker dropped, each "&&" read as one "&".
QString withoutMnemonic(const QString& text);

// The letter the text's mnemonic marks, in lower case; a null QChar when it marks none.
QChar mnemonicLetter(const QString& text);

// `title` (a shown name, without markers) marked on `letter`: at the first word that starts with it,
// else at its first occurrence; its own "&" shown as such. Unmarked when it holds no such letter.
QString withMnemonic(const QString& title, QChar letter);

} // namespace quorvelle::ui
