// Dialogs open in the middle of the screen, not over their parent window.
#pragma once

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace sorrelwright {

// Places the window in the middle of the available area of the screen that its parent window
// is on (its own screen without a parent). Called before it is shown: a window placed this way
// is not moved over its parent again.
inline void CentreOnScreen(QWidget* window) {
  const QWidget* anchor =
      window->parentWidget() != nullptr ? window->parentWidget()->window() : window;
  const QScreen* screen = anchor->screen();
  if (screen == nullptr) return;
  QRect frame(QPoint(0, 0), window->size());
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

}  // namespace sorrelwright
