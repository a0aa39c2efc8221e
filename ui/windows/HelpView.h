#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QListWidget;
class QScrollArea;
class QStackedWidget;

namespace quorvelle::ui {

class WebLinks;

// The help window's content: the topics in a sidebar and the chosen one's page beside it. Opens on
// Getting Started; without a topic it shows "Choose a topic". The pages' web addresses are links.
class HelpView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpView)

public:
    static constexpr QSize minimumSize{620, 420};

    explicit HelpView(WebLinks& webLinks, QWidget* parent = nullptr);

    const std::optional<QString>& selection() const { return m_selection; }
    // An id without a topic is kept and shows the placeholder, as no selection does.
    void setSelection(std::optional<QString> id);

private:
    void showSelection();

    WebLinks& m_webLinks;
    std::optional<QString> m_selection;
    QListWidget* m_sidebar;
    QStackedWidget* m_detail;
    QScrollArea* m_page;
    QLabel* m_title;
    QLabel* m_body;
    QWidget* m_placeholder;
};

} // namespace quorvelle::ui
