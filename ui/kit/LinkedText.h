#pragma once

#include <QString>
#include <vector>

class QLabel;

namespace quorvelle::ui {

class WebLinks;

// How an address in linked text may be laid out.
enum class AddressBreaks {
    // Kept whole with word joiners, which show nothing but come along when the text is copied.
    never,
    // Plain, for selectable text, whose copy must be the address itself.
    asTheTextDoes,
};

// Where the sentence's web addresses stand: start and length of each, in order.
struct TextSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};
std::vector<TextSpan> webAddressSpans(const QString& plain);

// A plain sentence as rich text in which every web address is a link. A line may break between the
// words; by default never inside an address.
QString linkedText(const QString& plain, AddressBreaks breaks = AddressBreaks::never);

// Shows the sentence in the label with its addresses as links that open in the browser (or say why
// not); its accessible name is the plain sentence.
void showLinkedText(QLabel& label, const QString& plain, WebLinks& webLinks);

} // namespace quorvelle::ui
