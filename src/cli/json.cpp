/*
 * Builds JSON by appending text, with no tree of values behind it. Each Field overload renders its
 * value at once and hands it to Raw, which adds it to FText; the outer braces come only with Text.
 * A nested object is therefore copied as it stands when added, and later changes to it do not
 * reach its parent.
 */
#include "json.h"

#include <cstdio>

#include "text/codecs.h"

namespace sorrelwright::cli {

std::string JsonString(std::string_view text) {
  const std::string valid = SanitizeUtf8(text);
  std::string out;
  out.reserve(valid.size() + 2);
  out.push_back('"');
  for (char c : valid) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Without the cast, a signed char such as 0xC3 would be negative, pass as below 0x20 and
        // be escaped, which would break up UTF-8 sequences.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
          out += escaped;
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string HexBytes(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // High half first: 0xE9 gives "e9". The cast keeps the index from going negative.
    hex.push_back(kDigits[static_cast<unsigned char>(c) >> 4]);
    hex.push_back(kDigits[static_cast<unsigned char>(c) & 0xF]);
  }
  return hex;
}

TJsonObject& TJsonObject::Field(const char* name, std::string_view text) {
  return Raw(name, JsonString(text));
}

TJsonObject& TJsonObject::Field(const char* name, bool value) {
  return Raw(name, value ? "true" : "false");
}

TJsonObject& TJsonObject::Field(const char* name, long long value) {
  return Raw(name, std::to_string(value));
}

TJsonObject& TJsonObject::Field(const char* name, const TJsonObject& object) {
  return Raw(name, object.Text());
}

TJsonObject& TJsonObject::Field(const char* name, const std::vector<std::string>& texts) {
  std::string array = "[";
  for (const std::string& text : texts) {
    // Longer than "[" means that an element is already in; no elements give "[]".
    if (array.size() > 1) array += ',';
    array += JsonString(text);
  }
  return Raw(name, array + "]");
}

TJsonObject& TJsonObject::Field(const char* name, const std::vector<TJsonObject>& objects) {
  std::string array = "[";
  for (const TJsonObject& object : objects) {
    if (array.size() > 1) array += ',';
    array += object.Text();
  }
  return Raw(name, array + "]");
}

TJsonObject& TJsonObject::Path(const std::string& name, std::string_view path) {
  Raw(name, JsonString(path));
  if (!IsValidUtf8(path)) Raw(name + "_hex", JsonString(HexBytes(path)));
  return *this;
}

// The value goes in unescaped, so it must already be JSON. A name added twice appears twice.
TJsonObject& TJsonObject::Raw(std::string_view name, const std::string& value) {
  if (!FText.empty()) FText += ',';
  FText += JsonString(name) + ':' + value;
  return *this;
}

}  // namespace sorrelwright::cli
