/*
 * Turns one frame of an ID3v2.2, 2.3 or 2.4 tag into the bytes of a version 2.3 frame, or gives
 * the reason it is left behind. CarryFrame turns away frames marked for discarding and empty ones,
 * then branches by version: 2.2 data goes under its new name, 2.3 data is copied, and 2.4 data
 * goes to CarryFrame24, which rejects, renames or rewrites it. A rewrite splits the stored texts
 * into UTF-8, joins several values and encodes the result under one encoding byte. Nothing is kept
 * between calls.
 */
#include "kept_frames.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "text/codecs.h"

namespace sorrelwright {

namespace {

using TNamePair = std::pair<std::string_view, std::string_view>;

// Version 2.2 identifiers and the version 2.3 ones of the same layout.
constexpr TNamePair kNames22[] = {
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"EQU", "EQUA"},
    {"ETC", "ETCO"}, {"GEO", "GEOB"}, {"IPL", "IPLS"}, {"MCI", "MCDI"}, {"MLL", "MLLT"},
    {"POP", "POPM"}, {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"},
    {"TAL", "TALB"}, {"TBP", "TBPM"}, {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCR", "TCOP"},
    {"TDA", "TDAT"}, {"TDY", "TDLY"}, {"TEN", "TENC"}, {"TFT", "TFLT"}, {"TIM", "TIME"},
    {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"}, {"TMT", "TMED"}, {"TOA", "TOPE"},
    {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"}, {"TP1", "TPE1"},
    {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"},
    {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TRK", "TRCK"}, {"TSI", "TSIZ"}, {"TSS", "TSSE"},
    {"TT1", "TIT1"}, {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TXT", "TEXT"}, {"TXX", "TXXX"},
    {"TYE", "TYER"}, {"UFI", "UFID"}, {"ULT", "USLT"}, {"WAF", "WOAF"}, {"WAR", "WOAR"},
    {"WXX", "WXXX"}, {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"}, {"WPB", "WPUB"},
};

// Frames of version 2.4 that version 2.3 has no form for.
constexpr std::array<std::string_view, 15> kOnly24 = {"ASPI", "EQU2", "RVA2", "SEEK", "SIGN",
                                                      "TDEN", "TDRL", "TDTG", "TMCL", "TMOO",
                                                      "TPRO", "TSOA", "TSOP", "TSOT", "TSST"};

// Version 2.4 frames with another name in version 2.3, and the same layout there.
constexpr TNamePair kRenamed24[] = {
    {"TDOR", "TORY"},  // the original release time: its year
    {"TIPL", "IPLS"},
};

// LossDetails shows a reason in brackets after the frame's size, so reasons are short phrases
// without a full stop.
constexpr std::string_view kNoForm = "ID3v2.3 has no form for it";

// An empty result means that the table has no such name; callers test for that. The view points
// into a constant table and stays valid.
template <std::size_t N>
std::string_view Lookup(const TNamePair (&table)[N], std::string_view id) {
  for (const auto& [from, to] : table) {
    if (from == id) return to;
  }
  return {};
}

// The 2.3 flag "discard the frame when the tag is altered", and its place in 2.4.
bool DiscardedOnChange(std::uint8_t version, std::uint16_t flags) {
  if (version == 3) return (flags & 0x8000) != 0;
  if (version == 4) return (flags & 0x4000) != 0;
  // Version 2.2 frame headers have no flags.
  return false;
}

// The size leaves out the ten header bytes and is a plain big-endian number in version 2.3, not
// the 7-bit bytes of 2.4: 300 bytes give 00 00 01 2C, where 2.4 would have 00 00 02 2C. The flags
// are zero because the data comes with the effects of the old ones undone.
std::string WholeFrame(std::string_view id, std::string_view data) {
  std::string frame(id);
  const auto size = static_cast<std::uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<char>(size >> shift));
  frame += std::string(2, '\0');
  frame += data;
  return frame;
}

// The texts of a version 2.4 text field, each as UTF-8, split at their terminators.
std::vector<std::string> SplitTexts(unsigned char encoding, std::string_view bytes) {
  const bool wide = encoding == 1 || encoding == 2;
  const std::size_t step = wide ? 2 : 1;
  std::vector<std::string> texts;
  std::size_t start = 0;
  const auto take = [&](std::size_t end) {
    const std::string_view part = bytes.substr(start, end - start);
    if (encoding == 0) texts.push_back(DecodeWindows1252(part));
    if (encoding == 3) texts.push_back(SanitizeUtf8(part));
    if (wide) texts.push_back(DecodeUtf16(part, encoding == 2));
  };
  // UTF-16 is scanned in whole units, so that two zeros from neighbouring characters do not pass
  // for a terminator: 41 00 00 01 is two characters in little-endian order, not a split.
  for (std::size_t at = 0; at + step <= bytes.size(); at += step) {
    if (bytes[at] != '\0' || (wide && bytes[at + 1] != '\0')) continue;
    take(at);
    start = at + step;
  }
  // A terminator at the very end adds no empty text, but empty input still gives one, so callers
  // may take the first text for encodings 0 to 3.
  if (start < bytes.size() || texts.empty()) take(bytes.size());
  return texts;
}

bool AllFitLatin1(const std::vector<std::string>& texts) {
  return std::all_of(texts.begin(), texts.end(), [](const auto& t) { return FitsLatin1(t); });
}

// The encoding byte that version 2.3 writes the texts in: Latin-1 when they fit, else UTF-16.
char EncodingFor(const std::vector<std::string>& texts) {
  // One encoding byte covers the whole frame, so a single text outside Latin-1 puts the others in
  // UTF-16 too.
  return AllFitLatin1(texts) ? '\0' : '\x01';
}

// One text in that encoding, its terminator after it when `terminated`.
std::string Encoded(char encoding, std::string_view text, bool terminated) {
  if (encoding == '\0') return EncodeLatin1(text) + (terminated ? std::string(1, '\0') : "");
  return EncodeUtf16LeWithMark(text) + (terminated ? std::string(2, '\0') : "");
}

// Values before `from` are skipped, which keeps a description out of the join. Empty values leave
// no stray slash: "Rock", "", "Pop" become "Rock/Pop".
std::string JoinValues(const std::vector<std::string>& values, std::size_t from) {
  std::string joined;
  for (std::size_t i = from; i < values.size(); ++i) {
    if (values[i].empty()) continue;
    joined += (joined.empty() ? "" : "/") + values[i];
  }
  return joined;
}

// A text frame (or TXXX, whose first text is its description) of version 2.4: several values
// joined by "/" as version 2.3 writes them, UTF-8 as UTF-16.
std::string TextData(bool described, std::string_view data) {
  const auto encoding = static_cast<unsigned char>(data[0]);
  std::vector<std::string> texts = SplitTexts(encoding, data.substr(1));
  if (described && texts.size() < 2) texts.resize(2);
  std::vector<std::string> out;
  if (described) out.push_back(texts[0]);
  out.push_back(JoinValues(texts, described ? 1 : 0));
  const char target = EncodingFor(out);
  std::string result(1, target);
  // Only the description gets a terminator; the value, being last, ends with the frame.
  for (std::size_t i = 0; i < out.size(); ++i)
    result += Encoded(target, out[i], i + 1 < out.size());
  return result;
}

// COMM and USLT: encoding, language, a described text.
std::string CommentData(std::string_view data) {
  const auto encoding = static_cast<unsigned char>(data[0]);
  const std::string_view language = data.substr(1, 3);
  // The min keeps substr from throwing when the data ends within the language code.
  std::vector<std::string> texts =
      SplitTexts(encoding, data.substr(std::min<std::size_t>(4, data.size())));
  texts.resize(std::max<std::size_t>(texts.size(), 2));
  const std::vector<std::string> out = {texts[0], JoinValues(texts, 1)};
  const char target = EncodingFor(out);
  return std::string(1, target) + std::string(language) + Encoded(target, out[0], true) +
         Encoded(target, out[1], false);
}

// WXXX: encoding, a description, a Latin-1 address.
std::string LinkData(std::string_view data) {
  const auto encoding = static_cast<unsigned char>(data[0]);
  const std::size_t step = encoding == 1 || encoding == 2 ? 2 : 1;
  // `end` stops at the description's terminator, or near the end of the data without one. For 00
  // "hi" 00 and an address it is 3: the description is bytes 1 and 2, and the address starts at 4.
  // The address is copied undecoded.
  std::size_t end = 1;
  while (end + step <= data.size() && (data[end] != '\0' || (step == 2 && data[end + 1] != '\0')))
    end += step;
  const std::vector<std::string> description = {
      SplitTexts(encoding, data.substr(1, end - 1)).front()};
  const char target = EncodingFor(description);
  return std::string(1, target) + Encoded(target, description[0], true) +
         std::string(data.substr(std::min(end + step, data.size())));
}

bool IsTextFrame(std::string_view id) {
  return id.starts_with('T') && id != "TXXX";
}

// Leaves the reason empty; NotCarried leaves the frame empty instead. Callers tell the two apart
// by the empty frame.
TCarriedFrame Carried(std::string_view id, std::string data) {
  return {WholeFrame(id, data), {}};
}

TCarriedFrame NotCarried(std::string_view reason) {
  return {{}, std::string(reason)};
}

// The data must not be empty, as its first byte is read as the encoding. The names without a form
// are checked first, since many start with T and would otherwise pass as ordinary text frames.
TCarriedFrame CarryFrame24(std::string_view id, std::string_view data) {
  if (std::find(kOnly24.begin(), kOnly24.end(), id) != kOnly24.end()) return NotCarried(kNoForm);
  if (const std::string_view renamed = Lookup(kRenamed24, id); !renamed.empty()) {
    if (renamed == "TORY") {
      const std::string text = TextData(false, data);
      // TextData puts the encoding byte first, so the year is at 1 to 4: "1994-05-01" gives
      // "1994". A shorter text or one in UTF-16 fails the test below.
      const std::string year = text.substr(1, 4);
      const bool digits =
          text[0] == '\0' && year.size() == 4 &&
          std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (!digits) return NotCarried("no year in it");
      return Carried(renamed, '\0' + year);
    }
    return Carried(renamed, std::string(data));
  }
  // Only these have their texts rewritten. Many other frames, such as WOAR, have no encoding byte,
  // so their first byte must not be judged as one.
  const bool encoded =
      IsTextFrame(id) || id == "TXXX" || id == "COMM" || id == "USLT" || id == "WXXX";
  if (!encoded) {
    // Other frames with a text encoding keep it: only UTF-8 has no form in version 2.3.
    const bool withEncoding =
        id == "GEOB" || id == "SYLT" || id == "USER" || id == "OWNE" || id == "COMR";
    if (withEncoding && data[0] == '\x03') return NotCarried("UTF-8 text " + std::string(kNoForm));
    return Carried(id, std::string(data));
  }
  // Must precede the calls below: SplitTexts returns no texts for an unknown encoding, and
  // LinkData and CommentData count on a first one.
  if (static_cast<unsigned char>(data[0]) > 3) return NotCarried("an unknown text encoding");
  if (id == "COMM" || id == "USLT") return Carried(id, CommentData(data));
  if (id == "WXXX") return Carried(id, LinkData(data));
  return Carried(id, TextData(id == "TXXX", data));
}

}  // namespace

TCarriedFrame CarryFrame(std::uint8_t version, std::string_view id, std::uint16_t flags,
                         std::string_view data) {
  if (DiscardedOnChange(version, flags)) return NotCarried("marked to go when the tag changes");
  // The version 2.4 helpers read data[0] unchecked and depend on this test.
  if (data.empty()) return NotCarried("empty");
  if (version == 2) {
    // PIC is not in the table because its layout differs from APIC's, so a picture that could not
    // be parsed ends here with the reason.
    const std::string_view name = Lookup(kNames22, id);
    if (name.empty()) return NotCarried(kNoForm);
    return Carried(name, std::string(data));
  }
  if (version == 4) return CarryFrame24(id, data);
  return Carried(id, std::string(data));
}

}  // namespace sorrelwright
