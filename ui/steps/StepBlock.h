#pragma once

#include "core/plan/Pipeline.h"
#include "ui/kit/UiServices.h"

#include <QPixmap>
#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QAction;
class QGraphicsOpacityEffect;
class QLabel;
class QMenu;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

class ActionSettingsView;
class CommandDisclosure;
class StepNumberBadge;

// What a block asks of the list it sits in.
struct StepBlockActions {
    std::function<void(int offset)> move; // -1 up, +1 down
    // The pointer's y in the list's coordinates and how far it moved since the drag began.
    std::function<void(double pointerY, double translation)> dragChanged;
    std::function<void()> dragEnded;
};

// One step of the step list: the header line (drag handle, number badge, the step's menu, "Off", the
// skip warning and the remove button) and, for a step that is on, its settings and command
// disclosure. It shows the hover highlight and the dimming that tie steps and files together, and it
// is the source of the drag that reorders steps. Every change goes to the step list state or to the
// list through its actions.
class StepBlock final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StepBlock)

public:
    // `space` is the list whose coordinates drags are measured in.
    StepBlock(AppState& appState, UiServices services, QWidget& space, StepBlockActions actions,
              QWidget* parent = nullptr);
    ~StepBlock() override;

    void setStep(const ActionInstance& instance, int number, bool canMoveUp, bool canMoveDown);
    const ActionInstance& instance() const { return m_instance; }
    int number() const { return m_number; }
    // With a single step there is nothing to reorder: no handle and no drag.
    bool isDraggable() const { return m_canMoveUp || m_canMoveDown; }

    // Drawn for the list: the divider over the top edge and the look of the block being dragged.
    void setShowsSeparator(bool shows);
    bool showsSeparator() const { return m_showsSeparator; }
    void setDragged(bool dragged);
    bool isDragged() const { return m_dragged; }
    // Width beside the block's trailing edge that something else already keeps clear (the list's
    // scroll bar): the block's trailing margin gives up that much, so the content keeps its width.
    void setTrailingClearance(int pixels);

    bool isHovered() const { return m_hovered; }
    bool isDimmed() const { return m_dimmed; }
    bool isHighlighted() const { return m_highlighted; }
    // The current opacities, while animating too.
    double dimOpacity() const;
    double highlightOpacity() const { return m_highlightOpacity; }
    double contentOpacity() const;
    bool showsSkipWarning() const;

    // Where the drag handle is drawn, in the block's coordinates; empty when the block can't be dragged.
    // It is painted, not a widget, so that assistive tools don't meet an unnamed image: the menu's Move
    // Up and Move Down are the accessible way to reorder.
    QRect handleRect() const;
    StepNumberBadge* badge() const { return m_badge; }
    QAbstractButton* menuButton() const { return m_menuButton; }
    QMenu* stepMenu() const { return m_menu; }
    QLabel* offLabel() const { return m_offLabel; }
    QLabel* skipWarning() const { return m_skipWarning; }
    QToolButton* removeButton() const { return m_removeButton; }
    QWidget* settingsArea() const { return m_settingsArea; }
    ActionSettingsView* settingsView() const { return m_settingsView; }
    // Present only while commands are shown for a step that is on.
    CommandDisclosure* commandDisclosure() const { return m_disclosure; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Frame;

    void buildHeader(QWidget* content);
    void refresh();
    void updateSettingsArea();
    void animate(QVariantAnimation& animation, double from, double to,
                 const std::function<void(double)>& apply);
    void setDimOpacity(double opacity);
    void setHighlightOpacity(double opacity);
    QPointF pointInSpace(const QMouseEvent& event) const;

    AppState& m_appState;
    UiServices m_services;
    QWidget& m_space;
    StepBlockActions m_actions;
    ActionInstance m_instance;
    int m_number = 0;
    bool m_canMoveUp = false;
    bool m_canMoveDown = false;
    bool m_showsSeparator = false;
    bool m_dragged = false;
    bool m_hovered = false;
    bool m_dimmed = false;
    bool m_highlighted = false;
    double m_highlightOpacity = 0.0;

    // A press that may become a drag.
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPoint;

    Frame* m_frame;
    QGraphicsOpacityEffect* m_dimEffect;
    QVBoxLayout* m_frameLayout;
    QWidget* m_content;
    QGraphicsOpacityEffect* m_offEffect;
    QSpacerItem* m_handleSpace = nullptr;
    QPixmap m_handlePixmap;
    StepNumberBadge* m_badge = nullptr;
    QAbstractButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_toggleAction = nullptr;
    QAction* m_moveUpAction = nullptr;
    QAction* m_moveDownAction = nullptr;
    QLabel* m_offLabel = nullptr;
    QLabel* m_skipWarning = nullptr;
    QToolButton* m_removeButton = nullptr;
    QWidget* m_settingsArea;
    QVBoxLayout* m_settingsLayout;
    ActionSettingsView* m_settingsView = nullptr;
    CommandDisclosure* m_disclosure = nullptr;
    QVariantAnimation m_dimAnimation;
    QVariantAnimation m_highlightAnimation;
};

} // namespace quorvelle::ui
