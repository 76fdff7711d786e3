#include "library/best_values.h"

#include <algorithm>
#include <cctype>

#include "text/codecs.h"
#include "text/text.h"

namespace sorrelwright {

namespace {

// The width of the ID3v1 text fields: a text that fills it was likely cut there.
constexpr std::size_t kV1FieldWidth = 30;
constexpr std::string_view kFieldWords[] = {"artist", "title", "album", "track", "year", "genre"};
constexpr std::string_view kSourceWords[] = {"v2", "v1", "name"};
constexpr std::string_view kSourceNames[] = {"ID3v2", "ID3v1", "the file name"};

// What a source's text is worth.
struct TCandidate {
  TValueSource Source = TValueSource::None;
  std::string Value;     // normalised; for a damaged text what it would give
  std::string Damage;    // why it is not sound; empty when it is
  bool Present = false;  // the source has a value at all
};

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

std::size_t CodePoints(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// ID3v2 text that reads as bytes of another code page decoded as Windows-1252: that code page's
// reading of the bytes, and its name; none when the text is plausible as it stands. UTF-8 bytes
// so decoded are the most common case: Windows-1252 text hardly ever forms valid UTF-8.
std::optional<std::pair<std::string, std::string>> MisDecoded(std::string_view text) {
  const std::optional<std::string> bytes = EncodeWindows1252(text);
  if (!bytes || *bytes == text) return std::nullopt;  // no such bytes, or ASCII alone
  if (IsValidUtf8(*bytes)) return std::pair{*bytes, std::string("UTF-8")};
  const std::optional<TCodePage> page = SuggestCodePage({*bytes}, TCodePage());
  if (!page) return std::nullopt;
  return std::pair{page->Decode(*bytes), std::string(page->Name())};
}

TCandidate Assess(TFixField field, TValueSource source, std::string_view text) {
  TCandidate candidate;
  candidate.Source = source;
  const std::string trimmed = Trim(text);
  candidate.Present = !trimmed.empty();
  if (!candidate.Present) return candidate;
  const std::string name(kSourceNames[static_cast<std::size_t>(source)]);
  if (field == TFixField::Track || field == TFixField::Year) {
    candidate.Value = field == TFixField::Track ? TrackNumberText(trimmed) : YearDigits(trimmed);
    if (candidate.Value.empty())
      candidate.Damage =
          name + " " + Quoted(trimmed) + " holds no " + std::string(FieldWord(field));
    return candidate;
  }
  candidate.Value = trimmed;
  if (AllDigits(trimmed)) {
    candidate.Damage = name + " " + Quoted(trimmed) + " is a number";
  } else if (source == TValueSource::V2) {
    if (const auto repaired = MisDecoded(trimmed)) {
      candidate.Damage = name + " " + Quoted(trimmed) + " reads as " + repaired->second + " text";
      candidate.Value = Trim(repaired->first);
    }
  }
  return candidate;
}

bool SameValue(std::string_view a, std::string_view b) {
  return LowerAscii(a) == LowerAscii(b);
}

// An ID3v1 text cut at its field's width, and a longer text that begins with it. A cut that
// fell after a space lost that space to trimming: the longer text goes on with it.
bool CutOf(const TCandidate& cut, const TCandidate& whole) {
  if (cut.Source != TValueSource::V1 || whole.Value.size() <= cut.Value.size() ||
      !SameValue(whole.Value.substr(0, cut.Value.size()), cut.Value))
    return false;
  const std::size_t length = CodePoints(cut.Value);
  return length == kV1FieldWidth ||
         (length + 1 == kV1FieldWidth && whole.Value[cut.Value.size()] == ' ');
}

bool Agree(const TCandidate& a, const TCandidate& b) {
  return SameValue(a.Value, b.Value) || CutOf(a, b) || CutOf(b, a);
}

void AddReason(std::string& reason, const std::string& part) {
  if (part.empty()) return;
  reason += (reason.empty() ? "" : "; ") + part;
}

// The sound candidate that wins: the first, unless it is an ID3v1 text cut that a later sound
// one completes.
const TCandidate* Winner(const std::vector<TCandidate>& candidates, std::string& reason) {
  const TCandidate* first = nullptr;
  for (const TCandidate& c : candidates) {
    if (c.Present && c.Damage.empty()) {
      first = &c;
      break;
    }
  }
  if (first == nullptr) return nullptr;
  for (const TCandidate& c : candidates) {
    if (&c != first && c.Present && c.Damage.empty() && CutOf(*first, c)) {
      AddReason(reason, "ID3v1 " + Quoted(first->Value) + " is cut at 30 characters");
      return &c;
    }
  }
  return first;
}

}  // namespace

std::string_view FieldWord(TFixField field) {
  return kFieldWords[static_cast<std::size_t>(field)];
}

std::string_view SourceWord(TValueSource source) {
  return source == TValueSource::None ? "" : kSourceWords[static_cast<std::size_t>(source)];
}

std::optional<TFixField> FieldOfWord(std::string_view word) {
  for (const TFixField field : kFixFields) {
    if (FieldWord(field) == word) return field;
  }
  return std::nullopt;
}

std::optional<TValueSource> SourceOfWord(std::string_view word) {
  for (const TValueSource source : {TValueSource::V2, TValueSource::V1, TValueSource::Name}) {
    if (SourceWord(source) == word) return source;
  }
  return std::nullopt;
}

std::string TrackNumberText(std::string_view text) {
  const std::int32_t number = StrToIntDef(Trim(text.substr(0, text.find('/'))), 0);
  return number > 0 && number <= 255 ? std::to_string(number) : std::string();
}

std::string YearDigits(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[at]))) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end - at == 4) return std::string(text.substr(at, 4));
    at = end;
  }
  return {};
}

TProposal ProposeValue(TFixField field, const TSourceTexts& texts, const TSourceOrder& order) {
  std::vector<TCandidate> candidates;
  for (const TValueSource source : order) {
    candidates.push_back(Assess(field, source, texts[static_cast<std::size_t>(source)]));
  }
  TProposal proposal;
  const TCandidate* chosen = Winner(candidates, proposal.Reason);
  for (const TCandidate& c : candidates) {
    if (chosen == nullptr && c.Present) chosen = &c;  // nothing sound: the first damaged one
    if (&c == chosen) break;
    if (c.Present) AddReason(proposal.Reason, c.Damage);
  }
  if (chosen == nullptr) return proposal;
  proposal.Value = chosen->Value;
  proposal.Source = chosen->Source;
  if (!chosen->Damage.empty()) AddReason(proposal.Reason, chosen->Damage + ", and nothing better");
  for (const TCandidate& c : candidates) {
    if (&c == chosen || !c.Present || !c.Damage.empty() || Agree(c, *chosen)) continue;
    proposal.Disagree = true;
    AddReason(proposal.Reason, std::string(kSourceNames[static_cast<std::size_t>(c.Source)]) +
                                   " says " + Quoted(c.Value));
  }
  return proposal;
}

TSourceTexts SourceTextsOf(const TMP3File& track, TFixField field) {
  const TID3v2& v2 = track.V2Tag;
  const TID3v1& v1 = track.V1Tag;
  const TFileMP3Info& name = track.FileInfo;
  const auto number = [](std::int32_t n) { return n > 0 ? std::to_string(n) : std::string(); };
  switch (field) {
    case TFixField::Artist:
      return {v2.Artist, v1.Artist, name.Artist};
    case TFixField::Title:
      return {v2.Title, v1.Title, name.Title};
    case TFixField::Album:
      return {v2.Album, v1.Album, name.Album};
    case TFixField::Track:
      return {number(v2.Track), number(v1.Track), number(name.Track)};
    case TFixField::Year:
      return {v2.Year, v1.Year, name.Year};
    case TFixField::Genre:
      return {v2.Genre, v1.GenreText(), std::string()};
  }
  return {};
}

TProposals ProposeValues(const TMP3File& track, const TSourceOrder& order) {
  TProposals proposals;
  for (const TFixField field : kFixFields) {
    proposals[static_cast<std::size_t>(field)] =
        ProposeValue(field, SourceTextsOf(track, field), order);
  }
  return proposals;
}

}  // namespace sorrelwright
