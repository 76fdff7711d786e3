#include "window/desktop_identity.h"

#include <QGuiApplication>

namespace sorrelwright {

QIcon ApplicationIcon() {
  return QIcon::fromTheme(
      kApplicationId, QIcon(QStringLiteral(":/icons/") + kApplicationId + QStringLiteral(".svg")));
}

void SetDesktopIdentity() {
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Sorrelwright"));
  QGuiApplication::setDesktopFileName(kApplicationId);
  QGuiApplication::setWindowIcon(ApplicationIcon());
}

}  // namespace sorrelwright
