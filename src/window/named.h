// Gives a new control or action its object name (the window's historical control names, by
// which the tests and the screenshots find it) and hands it back, so that it can be made and
// named in one expression.
#pragma once

#include <QLatin1String>

namespace sorrelwright {

template <typename T>
T* Named(T* object, const char* name) {
  object->setObjectName(QLatin1String(name));
  return object;
}

}  // namespace sorrelwright
