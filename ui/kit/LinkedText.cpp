/*
 * Finds the web addresses in a plain sentence and turns them into links. webAddressSpans and
 * linkedText scan with the same pattern, so the spans one reports are the links the other makes;
 * showLinkedText puts the result in a label and sends activated links to openWebAddress. Text is
 * escaped on its way into the HTML, so markup in the sentence shows as typed.
 */
#include "ui/kit/LinkedText.h"

#include "ui/kit/OpeningFailures.h"
#include "ui/kit/Style.h"

#include <QLabel>
#include <QRegularExpression>
#include <QUrl>

namespace quorvelle::ui {
namespace {

constexpr QChar wordJoiner(0x2060);

// An address ends before a space and before the punctuation that closes its sentence.
const QRegularExpression& addressPattern() {
    // The greedy run takes everything up to a space, then gives characters back until the last one
    // is no closing punctuation: an address followed by ")." loses both.
    static const QRegularExpression pattern(QStringLiteral(R"(https?://[^\s<>"]*[^\s<>".,;:!?)\]])"));
    return pattern;
}

QString unbreakable(const QString& address) {
    QString shown;
    for (qsizetype index = 0; index < address.size(); ++index) {
        // The joiners go in before the escaping; done after it, they would split an entity such as
        // "&amp;" and show its letters.
        if (index > 0)
            shown += wordJoiner;
        shown += address[index];
    }
    return shown.toHtmlEscaped();
}

} // namespace

std::vector<TextSpan> webAddressSpans(const QString& plain) {
    std::vector<TextSpan> spans;
    for (const QRegularExpressionMatch& match : addressPattern().globalMatch(plain))
        spans.push_back({match.capturedStart(), match.capturedLength()});
    return spans;
}

QString linkedText(const QString& plain, AddressBreaks breaks) {
    QString html;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : addressPattern().globalMatch(plain)) {
        html += plain.mid(done, match.capturedStart() - done).toHtmlEscaped();
        const QString address = match.captured();
        const QString shown = breaks == AddressBreaks::never ? unbreakable(address) : address.toHtmlEscaped();
        // Both values go into one arg() call: with two chained calls, a "%20" in the address would
        // be taken for a place marker.
        html += QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), shown);
        done = match.capturedEnd();
    }
    return html + plain.mid(done).toHtmlEscaped();
}

void showLinkedText(QLabel& label, const QString& plain, WebLinks& webLinks) {
    label.setTextFormat(Qt::RichText);
    label.setText(linkedText(plain));
    label.setAccessibleName(plain);
    label.setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label.setOpenExternalLinks(false);
    applyReadableLinks(label);
    // Drops the connection of an earlier call, so a label whose text is set again opens an address
    // once; other receivers of linkActivated are dropped too.
    QObject::disconnect(&label, &QLabel::linkActivated, nullptr, nullptr);
    // webLinks is held by reference and has to live as long as the label can be clicked.
    QObject::connect(&label, &QLabel::linkActivated, &label, [&label, &webLinks](const QString& address) {
        openWebAddress(webLinks, QUrl(address), label);
    });
}

} // namespace quorvelle::ui
