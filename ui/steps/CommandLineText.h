#pragma once

#include "ui/kit/WrappedText.h"

#include <QFontMetricsF>
#include <QList>
#include <QStringList>

namespace quorvelle::ui {

// One drawn row of a command line; `breaksWord` when the row ends inside a word that the next row
// goes on with.
struct CommandRow {
    QString text;
    bool breaksWord = false;

    friend bool operator==(const CommandRow&, const CommandRow&) = default;
};

// The rows a command line takes at a width: its words (the program and its shell-quoted arguments)
// joined by single spaces, a row ending only at the space between two words, so no option is cut at
// its dash. Only a word wider than a whole row is broken, between two characters, where it must.
QList<CommandRow> commandRows(const QStringList& words, const QFontMetricsF& metrics, qreal width);

// A command line in rows of `commandRows` at its width, selectable; a copied selection has the spaces
// and the unbroken words of the line itself, not the rows' breaks.
class CommandLineText final : public WrappedText {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandLineText)

public:
    explicit CommandLineText(QWidget* parent = nullptr);

    void setWords(const QStringList& words);
    // The whole line, as a terminal takes it.
    QString line() const { return m_words.join(QLatin1Char(' ')); }
    // The rows drawn now.
    const QList<CommandRow>& rows() const { return m_rows; }

    int heightForWidth(int width) const override;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<CommandRow> rowsFor(int width) const;
    void layOut();

    QStringList m_words;
    QList<CommandRow> m_rows;
};

} // namespace quorvelle::ui
