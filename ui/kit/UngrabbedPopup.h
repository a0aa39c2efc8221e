#pragma once

class QMenu;

namespace quorvelle::ui {

// Whether a menu opened without a press of the user's (one asked for from outside, such as the recent
// Recipes of the Services entry) needs `attachWithoutGrab`: on Wayland a grabbing popup needs the serial
// of the user's last press in the window; without one, Qt makes the menu a window of its own, which the
// compositor puts anywhere.
bool menusNeedAPressToGrab();

// Makes the menu a popup that the compositor places against its parent's window without a grab (what
// Qt asks for a tooltip), and gives it what the grab would have: while it is shown, the navigation keys
// pressed in its window go to it, and a press outside it or its window losing the keyboard closes it.
void attachWithoutGrab(QMenu& menu);

} // namespace quorvelle::ui
