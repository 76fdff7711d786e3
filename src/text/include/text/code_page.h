// The code page of the single-byte texts of a tag (ID3v1 fields, ID3v2 text in encoding 0):
// Windows-1252 unless the user picks another. Windows-1252 is decoded by the program itself;
// every other code page by the C library's iconv.
#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorrelwright {

class TCodePage {
 public:
  // Windows-1252.
  TCodePage() = default;
  ~TCodePage();
  // A copy opens its own converter when it first needs one: a converter keeps state and serves
  // one thread only.
  TCodePage(const TCodePage& other) : FIndex(other.FIndex) {}
  TCodePage& operator=(const TCodePage& other);

  // The code page called `name` (its name, its iconv name or an alias, ignoring case, "-", "_"
  // and blanks), or none for a name not offered.
  static std::optional<TCodePage> Find(std::string_view name);
  // The names of every code page offered, Windows-1252 first.
  static std::vector<std::string> Names();

  const char* Name() const;
  bool IsDefault() const { return FIndex == 0; }
  bool operator==(const TCodePage& other) const { return FIndex == other.FIndex; }

  // Appends the UTF-8 form of the bytes. A byte sequence the code page does not define becomes
  // U+FFFD. Not for use by two threads at once.
  void Append(std::string& out, std::string_view bytes) const;
  std::string Decode(std::string_view bytes) const;

 private:
  explicit TCodePage(std::size_t index) : FIndex(index) {}
  void Close() const;

  std::size_t FIndex = 0;
  mutable iconv_t FConverter = reinterpret_cast<iconv_t>(-1);
};

// The code page in which the ID3v1 texts read as plausible text, when they do not in `chosen`;
// none when they do, when they hold only ASCII, or when no other code page fits better.
std::optional<TCodePage> SuggestCodePage(const std::vector<std::string_view>& texts,
                                         const TCodePage& chosen);

}  // namespace sorrelwright
