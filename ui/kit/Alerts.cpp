#include "ui/kit/Alerts.h"

#include "core/text/ShownNames.h"

#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <algorithm>

namespace quorvelle::ui {
namespace {

qsizetype wordCount(QStringView text) {
    return text.split(u' ', Qt::SkipEmptyParts).size();
}

// Whether the text, wrapped at word boundaries at this width as a label draws it, reads well: no line
// ends in a lone separator ("… · 10 with warnings ·") and no paragraph leaves one word on its last line.
bool wrapsWell(const QString& text, const QFont& font, int width) {
    QString laidOut = text;
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qsizetype paragraphWords = 0;
    bool good = true;
    for (QTextLine line = layout.createLine(); good && line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const QStringView shown = QStringView(laidOut).mid(line.textStart(), line.textLength());
        const bool endsParagraph =
            line.textStart() + line.textLength() >= laidOut.size() || shown.endsWith(QChar::LineSeparator);
        const QStringView words = shown.trimmed();
        if (line.naturalTextWidth() > width)
            continue; // a word longer than the line: nothing to choose
        if (!endsParagraph && words.endsWith(u'\u00B7'))
            good = false;
        paragraphWords += wordCount(words);
        if (endsParagraph) {
            if (wordCount(words) == 1 && paragraphWords > 1)
                good = false;
            paragraphWords = 0;
        }
    }
    layout.endLayout();
    return good;
}

// The widest line up to `widest`, and no narrower than three quarters of it, at which the text wraps
// well; `widest` when there is none.
int wellWrappedWidth(const QString& text, const QFont& font, int widest) {
    for (int width = widest; width >= widest * 3 / 4; --width)
        if (wrapsWell(text, font, width))
            return width;
    return widest;
}

} // namespace

QMessageBox* makeAlert(const QString& objectName, const QString& title, const QString& message,
                       QWidget* parent) {
    auto* alert = new QMessageBox(parent);
    alert->setObjectName(objectName);
    alert->setIcon(QMessageBox::NoIcon);
    alert->setTextFormat(Qt::PlainText);
    // Names quoted in either, by whoever made the texts, are shown as names.
    alert->setText(withShownQuotedNames(title));
    setAlertMessage(*alert, message);
    return alert;
}

void setAlertMessage(QMessageBox& alert, const QString& message) {
    alert.setInformativeText(withShownQuotedNames(message));
    // QMessageBox sizes itself by the title and the buttons and lets the message wrap at that width,
    // a handful of words a line. Give the message a line as long as a desktop message box's.
    if (auto* label = alert.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        // A message that fits the line stays on one; a longer one wraps at the line's width, narrowed
        // where that makes it read better, and keeps that width in a box made wider by its buttons.
        label->setWordWrap(false);
        label->setMinimumWidth(0);
        label->setMaximumWidth(QWIDGETSIZE_MAX);
        const int unwrapped = label->sizeHint().width();
        const int readable = label->fontMetrics().averageCharWidth() * alertLineCharacters;
        label->setWordWrap(unwrapped > readable);
        if (unwrapped <= readable) {
            label->setMinimumWidth(unwrapped);
            return;
        }
        const QMargins margins = label->contentsMargins();
        const int around =
            margins.left() + margins.right() + 2 * label->margin() + std::max(label->indent(), 0);
        label->setFixedWidth(wellWrappedWidth(message, label->font(), readable - around) + around);
    }
}

QPushButton* addAlertButton(QMessageBox& alert, const QString& text, QMessageBox::ButtonRole role,
                            const QString& objectName, std::function<void()> action) {
    QPushButton* button = alert.addButton(text, role);
    button->setObjectName(objectName);
    if (action) {
        // QMessageBox announces the clicked button before it finishes; a button's own clicked() would
        // reach us only after the alert has closed.
        QObject::connect(&alert, &QMessageBox::buttonClicked, button,
                         [button, action = std::move(action)](QAbstractButton* clicked) {
                             if (clicked == button)
                                 action();
                         });
    }
    return button;
}

} // namespace quorvelle::ui
