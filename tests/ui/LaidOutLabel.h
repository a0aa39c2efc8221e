#pragma once

#include <QLabel>
#include <QTextDocument>
#include <memory>

namespace quorvelle::test {

// A rich-text label's text laid out at its width as the label lays it out, to find where a link is.
inline std::unique_ptr<QTextDocument> laidOut(const QLabel& label) {
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(label.font());
    document->setDocumentMargin(0);
    document->setHtml(label.text());
    document->setTextWidth(label.contentsRect().width());
    document->size(); // lays it out
    return document;
}

} // namespace quorvelle::test
