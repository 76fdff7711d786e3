// How the program presents itself to the desktop: its name, the desktop entry it belongs to (so
// that the task bar and the session manager match its windows to the installed entry) and the
// icon of its windows.
#pragma once

#include <QIcon>
#include <QString>

namespace sorrelwright {

// The application's id: the name of its desktop entry, metainfo and icon files.
inline const QString kApplicationId = QStringLiteral("org.sorrelwright.Sorrelwright");

// The icon of the desktop's icon theme, which has the installed icon; the drawing built into the
// program where the theme has none (not installed, or run from the build folder).
QIcon ApplicationIcon();

// Sets the display name, the desktop file name and the window icon of the running application.
void SetDesktopIdentity();

}  // namespace sorrelwright
