/*
 * Makes widgets and formats texts for the Recipe sheets, in free functions that keep no state
 * between calls. The widgets belong to the parent passed in. The warning rows take their labels
 * from makePlainLabel, and the dates build on each other: the format without a weekday, the date
 * written with it, then the date with the time.
 */
#include "ui/recipes/RecipeSheetParts.h"

#include "ui/kit/ElidedText.h"
#include "ui/kit/Style.h"
#include "ui/kit/SymbolLabel.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>
#include <vector>

namespace quorvelle::ui {

// An empty list gives a widget without rows, not null.
QWidget* makeCompatibilityWarningRows(const std::vector<RecipeCompatibilityWarning>& warnings,
                                      QWidget* parent) {
    auto* rows = new QWidget(parent);
    rows->setObjectName(QStringLiteral("compatibilityWarnings"));
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (const RecipeCompatibilityWarning& warning : warnings) {
        auto* row = new QWidget(rows);
        auto* symbol = new SymbolLabel(12, row);
        symbol->setSymbol(QStringLiteral("exclamationmark.triangle"), Tone::warning);
        QLabel* message = makePlainLabel(warning.message, QStringLiteral("compatibilityWarning"), row);
        applyTextStyle(*message, TextStyle::caption, Tone::warning);
        message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(4);
        rowLayout->addWidget(symbol, 0, Qt::AlignTop);
        // The message takes the width the symbol leaves and wraps there; the symbol stays beside
        // its first line.
        rowLayout->addWidget(message, 1);
        layout->addWidget(row);
    }
    // In a scroll area taller than the rows, they stay together at the top.
    layout->addStretch(1);
    return rows;
}

QFrame* makeDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain line is drawn in the widget's foreground role, so this sets its colour.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QScrollArea* makeSheetScrollArea(const QString& objectName, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setObjectName(objectName);
    area->setFrameShape(QFrame::NoFrame);
    // The content follows the area's width, so its labels wrap instead of running past the edge,
    // where no horizontal scroll bar would reach them.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Ignored makes the layout disregard the height the content asks for.
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    return area;
}

QString menuItemText(const QString& name) {
    // replace() changes the string in place, so it works on a copy: "Salt & Pepper" becomes "Salt
    // && Pepper".
    QString text = name;
    return text.replace(u'&', QStringLiteral("&&"));
}

QLabel* makePlainLabel(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

// Lays out up to that many lines and notes where each starts. If text remains, the lines before
// the last are kept and the last is made anew from the rest. With 2 lines and breaks at 20 and 41
// in a text of 60 characters, starts is {0, 20} and end is 41, so the first 20 characters are
// followed by the other 40 shortened to the width.
QString firstLines(const QString& text, const QFont& font, int width, int lines) {
    if (width <= 0 || lines <= 0)
        return text;
    QTextLayout layout(text, font);
    QTextOption option;
    // A word wider than the line is broken inside rather than running over the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<int> starts;
    int end = 0;
    for (int index = 0; index < lines; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        starts.push_back(line.textStart());
        end = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // Everything fitted, or there was nothing to lay out: the text goes back unchanged, without
    // "…".
    if (end >= text.size() || starts.empty())
        return text;
    // The last line takes the rest of the text, shortened to fit with "…".
    QString rest = text.mid(starts.back());
    // Line feeds become spaces so that the rest is shortened as a single line.
    rest.replace(u'\n', u' ');
    return text.left(starts.back()) + elidedToFit(QFontMetrics(font), rest, Qt::ElideRight, width);
}

QString abbreviatedDateFormat(const QLocale& locale) {
    // The locale's long date without its weekday, the month's name abbreviated: "MMM d, yyyy" in
    // English, "d. MMM yyyy" in German, "d MMM yyyy" in French.
    static const QRegularExpression weekday(QStringLiteral("^\\s*dddd[\\s,\u060C]*|[\\s,\u060C]*dddd\\s*$"));
    // For US English, "dddd, MMMM d, yyyy" loses "dddd, " and becomes "MMMM d, yyyy", then "MMM d,
    // yyyy". The pattern takes the weekday at either end together with the spaces and commas next
    // to it; one in the middle stays.
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

QString abbreviatedDate(const QDateTime& date) {
    const QLocale locale;
    // The conversion comes before the date is taken, since the day can differ: 23:30 UTC on
    // December 31 is already January 1 in UTC+1.
    return locale.toString(date.toLocalTime().date(), abbreviatedDateFormat(locale));
}

QString abbreviatedDateAndTime(const QDateTime& date) {
    const QLocale locale;
    // English joins them with "at"; other languages as their locale joins a date and a time.
    const QString joint = locale.language() == QLocale::English || locale.language() == QLocale::C
                              ? QStringLiteral(" at ")
                              : QStringLiteral(" ");
    return abbreviatedDate(date) + joint +
           locale.toString(date.toLocalTime().time(), locale.timeFormat(QLocale::ShortFormat));
}

} // namespace quorvelle::ui
