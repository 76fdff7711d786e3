// Splitting paths into folder, name and extension. "/" is the only separator.
#pragma once

#include <string>
#include <string_view>

namespace sorrelwright::platform {

// The part up to and including the last "/"; empty when there is none.
std::string FolderPart(std::string_view path);
// The part after the last "/"; the whole path when there is none.
std::string FileNamePart(std::string_view path);
// From the last "." of the path to its end, dot included, unless a "/" follows that dot; else
// empty.
std::string ExtensionPart(std::string_view path);
// FileNamePart and ExtensionPart as views of the path, without a copy.
std::string_view FileNameView(std::string_view path);
std::string_view ExtensionView(std::string_view path);
// True when the path holds a zero byte, which the system would cut the path short at.
bool HasZeroByte(std::string_view path);

}  // namespace sorrelwright::platform
