/*
 * Keeps m_value and the shown text together: setValue() writes both, and commit() either accepts
 * the typed number or restores the last one.
 */
#include "ui/inspectors/WholeNumberField.h"

#include <QLocale>

namespace quorvelle::ui {
namespace {

// In an English locale 1600 is then written without a comma, and a typed 1,600 fails to parse.
QLocale numberLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace

WholeNumberField::WholeNumberField(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight);
    connect(this, &QLineEdit::editingFinished, this, &WholeNumberField::commit);
    setValue(m_value);
}

void WholeNumberField::setValue(std::int64_t value) {
    m_value = value;
    setText(numberLocale().toString(static_cast<qlonglong>(value)));
}

void WholeNumberField::commit() {
    bool ok = false;
    const qlonglong typed = numberLocale().toLongLong(text().trimmed(), &ok);
    if (!ok) {
        setValue(m_value);
        return;
    }
    setValue(typed);
    // Sent after setValue(), so receivers already read the new number from value().
    Q_EMIT valueEdited(typed);
}

} // namespace quorvelle::ui
