#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <optional>

namespace quorvelle::test {

// How much narrower than its text a visible widget is drawn, or for a wrapped text also how much too
// short (0 when the text shows whole), and the text it shows (a menu's longest entry).
struct Shortfall {
    QString text;
    int missing = 0;
};

inline int textRoom(const QLabel& label) {
    return label.contentsRect().width() - 2 * label.margin() - std::max(label.indent(), 0);
}

inline std::optional<Shortfall> shortfall(const QWidget& widget) {
    const QFontMetrics metrics = widget.fontMetrics();
    const auto measured = [&](const QString& text, int room) -> std::optional<Shortfall> {
        if (text.isEmpty())
            return std::nullopt;
        return Shortfall{text, std::max(0, metrics.horizontalAdvance(text) - room)};
    };
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.currentText = combo->currentText();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        // Any entry may be picked, and then shows in the field: the longest must fit too.
        std::optional<Shortfall> worst;
        for (int i = 0; i < combo->count(); ++i) {
            const std::optional<Shortfall> entry = measured(combo->itemText(i), field.width());
            if (entry && (!worst || entry->missing > worst->missing))
                worst = entry;
        }
        return worst;
    }
    // A check box or radio button draws its text beside the indicator, in the style's contents rect.
    const auto besideIndicator = [&](const QAbstractButton& button, QStyle::SubElement contents) {
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        return measured(button.text(), button.style()->subElementRect(contents, &option, &button).width());
    };
    if (const auto* box = qobject_cast<const QCheckBox*>(&widget))
        return besideIndicator(*box, QStyle::SE_CheckBoxContents);
    if (const auto* radio = qobject_cast<const QRadioButton*>(&widget))
        return besideIndicator(*radio, QStyle::SE_RadioButtonContents);
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        if (button->text().isEmpty())
            return std::nullopt;
        return Shortfall{button->text(), std::max(0, button->sizeHint().width() - button->width())};
    }
    if (const auto* field = qobject_cast<const QLineEdit*>(&widget)) {
        QStyleOptionFrame option;
        option.initFrom(field);
        const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
        const QMargins margins = field->textMargins();
        return measured(field->text(), contents.width() - margins.left() - margins.right() - 4);
    }
    if (const auto* edit = qobject_cast<const QTextEdit*>(&widget)) {
        // A text view shows whole when its lines, laid out at its width, fit its height.
        const QString text = edit->toPlainText();
        if (text.isEmpty())
            return std::nullopt;
        const QTextDocument& lines = *edit->document();
        const int down = static_cast<int>(std::ceil(lines.size().height())) - edit->viewport()->height();
        const int across = static_cast<int>(std::ceil(lines.idealWidth())) - edit->viewport()->width();
        return Shortfall{text, std::max({0, down, across})};
    }
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (label->textFormat() == Qt::RichText || label->text().isEmpty())
            return std::nullopt;
        if (!label->wordWrap())
            return measured(label->text(), textRoom(*label));
        // A wrapped text needs its longest word across and all its lines down.
        const int across = std::max(0, label->minimumSizeHint().width() - label->width());
        const int down = std::max(0, label->heightForWidth(label->width()) - label->height());
        return Shortfall{label->text(), std::max(across, down)};
    }
    return std::nullopt;
}

} // namespace quorvelle::test
