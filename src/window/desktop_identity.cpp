#include "window/desktop_identity.h"

#include <QGuiApplication>

namespace sorrelwright {

QIcon ApplicationIcon() {
  return QIcon::fromTheme(
      kApplicationId, QIcon(QStringLiteral(":/icons/") + kApplicationId + QStringLiteral(".svg")));
}

void SetDesktopIdentity() {
  // No display name: the desktop would append it to every window title, which already
  // carries the program's name.
  QGuiApplication::setDesktopFileName(kApplicationId);
  QGuiApplication::setWindowIcon(ApplicationIcon());
}

}  // namespace sorrelwright
