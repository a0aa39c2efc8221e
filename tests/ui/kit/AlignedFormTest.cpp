#include "ui/kit/AlignedForm.h"

#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

int baseline(const QLabel& label) {
    // First text line of a top-aligned plain label: its contents' top plus the font's ascent.
    return label.mapTo(label.window(), label.contentsRect().topLeft()).y() + label.fontMetrics().ascent();
}

TEST(AlignedForm, ValuesStartTogetherWhateverTheLabels) {
    ui::AlignedForm form(140);
    std::vector<QLabel*> values;
    std::vector<QLabel*> labels;
    for (const char* text : {"OS", "Architecture", "A label far longer than the column it has to sit in"}) {
        auto* value = new QLabel(QStringLiteral("value of %1").arg(QLatin1String(text)));
        labels.push_back(form.addRow(QString::fromLatin1(text), value));
        values.push_back(value);
    }
    auto* control = new QComboBox;
    control->addItem(QStringLiteral("Choice"));
    form.addRow(QStringLiteral("Picker"), control);
    form.resize(500, 200);
    form.show();

    for (std::size_t row = 0; row < values.size(); ++row) {
        SCOPED_TRACE(labels[row]->text().toStdString());
        EXPECT_EQ(labels[row]->width(), 140);
        EXPECT_EQ(values[row]->x(), values[0]->x());
        EXPECT_EQ(baseline(*labels[row]), baseline(*values[row]));
    }
    EXPECT_EQ(control->x(), values[0]->x());
    EXPECT_GE(values[0]->x(), 140);
    // The long label wraps inside its column instead of widening it.
    EXPECT_GT(labels[2]->height(), labels[0]->height());
    // Values take the remaining width.
    EXPECT_EQ(values[0]->geometry().right(), form.contentsRect().right());
}

} // namespace
} // namespace quorvelle
