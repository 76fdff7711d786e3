// Writing JSON text for the command line's machine-readable output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorrelwright::cli {

// The text as a JSON string literal, quotes included: control characters and zero bytes as
// \u00XX, malformed UTF-8 as U+FFFD.
std::string JsonString(std::string_view text);

// The bytes in lower-case hexadecimal, two digits a byte.
std::string HexBytes(std::string_view bytes);

// One JSON object, built field by field in the order given.
class TJsonObject {
 public:
  TJsonObject& Field(const char* name, std::string_view text);
  TJsonObject& Field(const char* name, const char* text) {
    return Field(name, std::string_view(text));
  }
  TJsonObject& Field(const char* name, bool value);
  TJsonObject& Field(const char* name, long long value);
  TJsonObject& Field(const char* name, const TJsonObject& object);
  TJsonObject& Field(const char* name, const std::vector<std::string>& texts);
  TJsonObject& Field(const char* name, const std::vector<TJsonObject>& objects);
  // A path is bytes, not always UTF-8. The field holds it as text; a path that is no valid UTF-8
  // also gets the field NAME_hex with its exact bytes, so that a reader can still name the file.
  TJsonObject& Path(const std::string& name, std::string_view path);
  std::string Text() const { return "{" + FText + "}"; }

 private:
  TJsonObject& Raw(std::string_view name, const std::string& value);
  std::string FText;
};

}  // namespace sorrelwright::cli
