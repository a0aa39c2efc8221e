#pragma once

#include <QWidget>

class QLabel;

namespace quorvelle::ui {

class SymbolLabel;

// The view a window shows where it has nothing to show: a large symbol, a title and a description,
// centred in all the space it is given.
class EmptyStateView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyStateView)

public:
    explicit EmptyStateView(QWidget* parent = nullptr);

    void setContent(const QString& title, const QString& symbolName, const QString& description);

    QString title() const;
    QString symbolName() const;
    QString description() const;

private:
    SymbolLabel* m_symbol;
    QLabel* m_title;
    QLabel* m_description;
};

} // namespace quorvelle::ui
