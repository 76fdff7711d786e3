// Guessing the code page of ID3v1 texts. Cheap rules, no statistics of languages: a reading is
// plausible when it decodes without error, holds no characters text in a tag hardly ever holds,
// and keeps each word in one script with a sensible letter case. Among the plausible readings
// the share of vowels tells apart alphabets that share byte ranges (Cyrillic and Greek); of
// readings that tie, the code page listed first wins.
#include <array>

#include "text/code_page.h"

namespace sorrelwright {

namespace {

enum class TScript { None, Latin, Greek, Cyrillic, Hebrew, Arabic, Thai, Kana, Han, Hangul };

// The code points of valid UTF-8 text.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t value = lead & (0x3F >> extra);
  for (int i = 0; i < extra && pos < text.size(); ++i) {
    value = value << 6 | (static_cast<unsigned char>(text[pos++]) & 0x3F);
  }
  return value;
}

TScript ScriptOf(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return TScript::Latin;
  if (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) return TScript::Latin;
  if (c >= 0x386 && c <= 0x3CE) return TScript::Greek;
  if (c >= 0x400 && c <= 0x4FF) return TScript::Cyrillic;
  if (c >= 0x5D0 && c <= 0x5EA) return TScript::Hebrew;
  if (c >= 0x620 && c <= 0x64A) return TScript::Arabic;
  if (c >= 0xE01 && c <= 0xE5B) return TScript::Thai;
  if (c >= 0x3041 && c <= 0x30FF) return TScript::Kana;
  if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF)) return TScript::Han;
  if (c >= 0xAC00 && c <= 0xD7A3) return TScript::Hangul;
  return TScript::None;
}

// Characters that a decoding of text in another code page gives, and real tags hardly hold:
// controls, box drawing, private use, half-width katakana, Hebrew and Arabic vowel points.
bool IsUnlikely(char32_t c) {
  return c == 0xFFFD || (c >= 0x80 && c <= 0x9F) || (c >= 0x2500 && c <= 0x259F) ||
         (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xFF61 && c <= 0xFF9F) ||
         (c >= 0x591 && c <= 0x5C7) || (c >= 0x64B && c <= 0x65F);
}

// Letter case where the bytes of two code pages swap it (KOI8 and Windows-1251): +1 upper,
// -1 lower, 0 none.
int CaseOf(char32_t c) {
  if ((c >= 0x410 && c <= 0x42F) || (c >= 0x400 && c <= 0x40F)) return 1;
  if ((c >= 0x430 && c <= 0x44F) || (c >= 0x450 && c <= 0x45F)) return -1;
  if (c >= 0x391 && c <= 0x3A9) return 1;
  if (c >= 0x3AC && c <= 0x3CE) return -1;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return 1;
  if (c >= 0xDF && c <= 0xFF && c != 0xF7) return -1;
  return 0;
}

bool IsVowel(char32_t c) {
  static constexpr std::u32string_view kVowels =
      U"aeiouyAEIOUY\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u00E6\u00E8\u00E9\u00EA\u00EB\u00EC"
      U"\u00ED\u00EE\u00EF\u00F2\u00F3\u00F4\u00F5\u00F6\u00F8\u00F9\u00FA\u00FB\u00FC\u00FD"
      U"\u00C0\u00C1\u00C2\u00C4\u00C9\u00CD\u00D3\u00D6\u00DA\u00DC\u0105\u0119\u011B\u0151"
      U"\u0171\u016F\u0117\u012F\u0173\u016B\u0101\u0113\u012B\u0131"
      U"\u0430\u0435\u0451\u0438\u043E\u0443\u044B\u044D\u044E\u044F\u0456\u0457\u0454"
      U"\u0410\u0415\u0401\u0418\u041E\u0423\u042B\u042D\u042E\u042F\u0406\u0407\u0404"
      U"\u03B1\u03B5\u03B7\u03B9\u03BF\u03C5\u03C9\u03AC\u03AD\u03AE\u03AF\u03CC\u03CD\u03CE"
      U"\u0391\u0395\u0397\u0399\u039F\u03A5\u03A9\u0386\u0388\u0389\u038A\u038C\u038E\u038F";
  return kVowels.find(c) != std::u32string_view::npos;
}

bool Compatible(TScript a, TScript b) {
  if (a == b || a == TScript::None || b == TScript::None) return true;
  const auto japanese = [](TScript s) { return s == TScript::Kana || s == TScript::Han; };
  return japanese(a) && japanese(b);
}

// Counts of one reading; Plausible false as soon as one word or character is implausible.
struct TReading {
  bool Plausible = true;
  int Letters = 0;
  int Alphabetic = 0;  // letters of Latin, Greek and Cyrillic, the scripts with vowels
  int Vowels = 0;
};

class TWord {
 public:
  // False when the word so far is implausible.
  bool Add(char32_t c, TScript script) {
    if (!Compatible(FScript, script)) return false;
    if (FScript == TScript::None || FScript == TScript::Han) FScript = script;
    if (c < 0x80)
      ++FAscii;
    else
      ++FOther;
    const int letterCase = CaseOf(c);
    if (letterCase > 0 && FSeenLower) return false;
    if (letterCase < 0) FSeenLower = true;
    return true;
  }
  // A Latin word of two or more letters none of which is ASCII is mostly another script's text.
  bool Plausible() const { return !(FScript == TScript::Latin && FAscii == 0 && FOther >= 2); }

 private:
  TScript FScript = TScript::None;
  int FAscii = 0;
  int FOther = 0;
  bool FSeenLower = false;
};

// A text is read letter by letter; its letters beyond ASCII keep to one script (kana and Han
// count as one), and each word is plausible.
void Read(std::string_view text, TReading& reading) {
  TWord word;
  TScript textScript = TScript::None;
  for (std::size_t pos = 0; pos < text.size() && reading.Plausible;) {
    const char32_t c = NextCodePoint(text, pos);
    if (IsUnlikely(c)) {
      reading.Plausible = false;
      break;
    }
    const TScript script = ScriptOf(c);
    if (script == TScript::None) {
      reading.Plausible = word.Plausible();
      word = TWord();
      continue;
    }
    if (c >= 0x80) {
      if (!Compatible(textScript, script)) {
        reading.Plausible = false;
        break;
      }
      if (textScript == TScript::None || textScript == TScript::Han) textScript = script;
    }
    ++reading.Letters;
    if (script == TScript::Latin || script == TScript::Greek || script == TScript::Cyrillic)
      ++reading.Alphabetic;
    if (IsVowel(c)) ++reading.Vowels;
    reading.Plausible = word.Add(c, script);
  }
  if (reading.Plausible) reading.Plausible = word.Plausible();
}

TReading ReadAll(const std::vector<std::string_view>& texts, const TCodePage& codePage) {
  TReading reading;
  for (const std::string_view text : texts) {
    if (reading.Plausible) Read(codePage.Decode(text), reading);
  }
  return reading;
}

bool HasHighBytes(const std::vector<std::string_view>& texts) {
  for (const std::string_view text : texts) {
    for (const char c : text) {
      if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
  }
  return false;
}

// How well a plausible reading does: text mostly in Latin, Greek or Cyrillic letters with a
// natural share of vowels (a quarter or more) best, by that share; then text in the scripts
// without vowels in this sense (Han, kana, Hangul and the others); last, letters with too few
// vowels, which text read in the wrong one of two alphabets gives.
double Score(const TReading& reading) {
  if (reading.Alphabetic * 2 < reading.Letters) return 1;
  const double share = static_cast<double>(reading.Vowels) / reading.Alphabetic;
  return share >= 0.25 ? 1 + share : share;
}

}  // namespace

std::optional<TCodePage> SuggestCodePage(const std::vector<std::string_view>& texts,
                                         const TCodePage& chosen) {
  if (!HasHighBytes(texts) || ReadAll(texts, chosen).Plausible) return std::nullopt;
  std::optional<TCodePage> best;
  double bestScore = -1;
  for (const std::string& name : TCodePage::Names()) {
    const std::optional<TCodePage> candidate = TCodePage::Find(name);
    if (!candidate || *candidate == chosen) continue;
    const TReading reading = ReadAll(texts, *candidate);
    if (!reading.Plausible || reading.Letters == 0) continue;
    if (Score(reading) > bestScore) {
      bestScore = Score(reading);
      best = candidate;
    }
  }
  return best;
}

}  // namespace sorrelwright
