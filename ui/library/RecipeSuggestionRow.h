#pragma once

#include "recipes/RecipeSummary.h"

#include <QAbstractButton>

class QLabel;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

// One suggested Recipe: its symbol on a small tile, its name and up to two lines of description, the
// rest cut with "…". A click asks to switch to it (the state may first ask about unsaved steps); the
// pointer over it tints it.
class RecipeSuggestionRow final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecipeSuggestionRow)

public:
    RecipeSuggestionRow(AppState& appState, RecipeSummary summary, QWidget* parent = nullptr);

    const RecipeSummary& summary() const { return m_summary; }
    bool isHovered() const { return m_isHovered; }
    QString iconName() const;
    QString helpText() const;
    QLabel* nameLabel() const { return m_name; }
    QLabel* descriptionLabel() const { return m_description; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    RecipeSummary m_summary;
    bool m_isHovered = false;
    QLabel* m_name;
    QLabel* m_description;
};

} // namespace quorvelle::ui
