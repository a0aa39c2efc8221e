#pragma once

#include "ui/kit/LineClampedLabel.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/WrappedText.h"
#include "ui/workbench/StyledTextLabel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <vector>

namespace quorvelle::test {

// One text a window draws, as a person reads it, and the widget that draws it.
struct DrawnText {
    const QWidget* widget;
    QString text;
};

// Every text the visible widgets under the root draw: Qt's labels, buttons, fields, tabs and text views,
// and the project's own text widgets (styled lines, wrapped texts, clamped and one-line labels) as they
// show at their widths. Pictures and empty texts are left out.
inline std::vector<DrawnText> drawnTexts(const QWidget& root) {
    std::vector<DrawnText> texts;
    const auto add = [&texts](const QWidget* widget, const QString& text) {
        if (!text.trimmed().isEmpty())
            texts.push_back({widget, text.trimmed()});
    };
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&root) || !widget->isVisible())
            continue;
        if (const auto* styled = qobject_cast<const ui::StyledTextLabel*>(widget)) {
            add(widget, styled->plainText());
        } else if (const auto* oneLine = qobject_cast<const ui::OneLineLabel*>(widget)) {
            add(widget, oneLine->shownText());
        } else if (const auto* clamped = qobject_cast<const ui::LineClampedLabel*>(widget)) {
            add(widget, clamped->shownLines().join(u' '));
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (label->pixmap().isNull() && !label->movie() && label->picture().isNull())
                add(widget, label->textFormat() == Qt::RichText
                                ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                : label->text());
        } else if (const auto* wrapped = qobject_cast<const ui::WrappedText*>(widget)) {
            add(widget, wrapped->text());
        } else if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) {
            add(widget, edit->toPlainText());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            add(widget, button->text());
        } else if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
            add(widget, field->text());
        } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            add(widget, combo->currentText());
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            for (int tab = 0; tab < tabs->count(); ++tab)
                add(widget, tabs->tabText(tab));
        }
    }
    return texts;
}

} // namespace quorvelle::test
