#include "text/code_page.h"

#include <array>
#include <cerrno>

#include "text/codecs.h"

namespace sorrelwright {

namespace {

struct TCodePageEntry {
  const char* Name;     // shown to the user
  const char* Iconv;    // what iconv_open knows it as
  const char* Aliases;  // other accepted names, normalised, separated by blanks
};

// Windows-1252 first: the default, decoded without iconv. The names of the Far East code pages
// are the common ones; their converters are the Windows supersets that real files are written in.
constexpr std::array<TCodePageEntry, 19> kCodePages = {{
    {"Windows-1252", "CP1252", "1252"},
    {"Windows-1250", "CP1250", "1250"},
    {"Windows-1251", "CP1251", "1251"},
    {"Windows-1253", "CP1253", "1253"},
    {"Windows-1254", "CP1254", "1254"},
    {"Windows-1255", "CP1255", "1255"},
    {"Windows-1256", "CP1256", "1256"},
    {"Windows-1257", "CP1257", "1257"},
    {"ISO-8859-1", "ISO-8859-1", "latin1"},
    {"ISO-8859-2", "ISO-8859-2", "latin2"},
    {"KOI8-R", "KOI8-R", ""},
    {"KOI8-U", "KOI8-U", ""},
    {"CP866", "CP866", "ibm866"},
    {"Shift_JIS", "CP932", "sjis windows31j"},
    {"GBK", "GBK", "cp936 gb2312"},
    {"GB18030", "GB18030", ""},
    {"Big5", "CP950", ""},
    {"EUC-KR", "CP949", "uhc"},
    {"EUC-JP", "EUC-JP", ""},
}};

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

std::string Normalised(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c == '-' || c == '_' || c == ' ') continue;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

bool NamesEntry(const TCodePageEntry& entry, const std::string& wanted) {
  if (wanted == Normalised(entry.Name) || wanted == Normalised(entry.Iconv)) return true;
  std::string_view aliases = entry.Aliases;
  while (!aliases.empty()) {
    const std::size_t blank = aliases.find(' ');
    if (aliases.substr(0, blank) == wanted) return true;
    aliases.remove_prefix(blank == std::string_view::npos ? aliases.size() : blank + 1);
  }
  return false;
}

// Converts what iconv can; a byte that starts no character becomes U+FFFD and the conversion
// goes on after it. A character cut short by the end of the bytes is dropped: a tag's fixed
// field length cuts the last character of a long text in two.
void AppendConverted(iconv_t converter, std::string& out, std::string_view bytes) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  std::array<char, 512> buffer;
  while (inLeft > 0) {
    char* to = buffer.data();
    std::size_t toLeft = buffer.size();
    const std::size_t result = iconv(converter, &in, &inLeft, &to, &toLeft);
    out.append(buffer.data(), static_cast<std::size_t>(to - buffer.data()));
    if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    if (errno == EINVAL) break;
    AppendUtf8(out, 0xFFFD);
    ++in, --inLeft;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace

TCodePage::~TCodePage() {
  Close();
}

TCodePage& TCodePage::operator=(const TCodePage& other) {
  if (this != &other && FIndex != other.FIndex) {
    Close();
    FIndex = other.FIndex;
  }
  return *this;
}

void TCodePage::Close() const {
  if (FConverter != kNoConverter) iconv_close(FConverter);
  FConverter = kNoConverter;
}

std::optional<TCodePage> TCodePage::Find(std::string_view name) {
  const std::string wanted = Normalised(name);
  for (std::size_t i = 0; i < kCodePages.size(); ++i) {
    if (!wanted.empty() && NamesEntry(kCodePages[i], wanted)) return TCodePage(i);
  }
  return std::nullopt;
}

std::vector<std::string> TCodePage::Names() {
  std::vector<std::string> names;
  for (const TCodePageEntry& entry : kCodePages) names.emplace_back(entry.Name);
  return names;
}

const char* TCodePage::Name() const {
  return kCodePages[FIndex].Name;
}

void TCodePage::Append(std::string& out, std::string_view bytes) const {
  if (IsDefault()) {
    AppendWindows1252(out, bytes);
    return;
  }
  if (FConverter == kNoConverter) FConverter = iconv_open("UTF-8", kCodePages[FIndex].Iconv);
  if (FConverter == kNoConverter) {
    // The C library offers no such converter: ASCII is all that can be read.
    for (const char c : bytes) {
      if (static_cast<unsigned char>(c) < 0x80) {
        out.push_back(c);
      } else {
        AppendUtf8(out, 0xFFFD);
      }
    }
    return;
  }
  AppendConverted(FConverter, out, bytes);
}

std::string TCodePage::Decode(std::string_view bytes) const {
  std::string out;
  Append(out, bytes);
  return out;
}

}  // namespace sorrelwright
