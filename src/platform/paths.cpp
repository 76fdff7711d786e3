/*
 * Cuts paths at their last slash or dot purely as text, without asking the file system; views
 * point into the caller's characters, strings are copies.
 */
#include "platform/paths.h"

namespace sorrelwright::platform {

std::string FolderPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // The slash stays, so "a/b" gives "a/" and "/b" gives "/"; a bare name gives an empty string.
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string_view FileNameView(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view ExtensionView(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  // A dot in front of a slash belongs to a folder: "a.d/b" has no extension.
  if (path.find('/', dot) != std::string_view::npos) return {};
  return path.substr(dot);
}

std::string FileNamePart(std::string_view path) {
  return std::string(FileNameView(path));
}

std::string ExtensionPart(std::string_view path) {
  return std::string(ExtensionView(path));
}

bool HasZeroByte(std::string_view path) {
  // A system call given such a path as a C string would stop at the zero byte.
  return path.find('\0') != std::string_view::npos;
}

}  // namespace sorrelwright::platform
