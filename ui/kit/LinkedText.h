#pragma once

#include <QString>

class QLabel;

namespace quorvelle::ui {

class WebLinks;

// A plain sentence as rich text in which every web address is a link. A line may break between the
// words but never inside an address: it is kept whole with word joiners, which show nothing.
QString linkedText(const QString& plain);

// Shows the sentence in the label with its addresses as links that open in the browser (or say why
// not); its accessible name is the plain sentence.
void showLinkedText(QLabel& label, const QString& plain, WebLinks& webLinks);

} // namespace quorvelle::ui
