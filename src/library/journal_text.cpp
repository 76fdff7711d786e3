// The text of the journal: a run's record (its head with the payload's size and hash, the run's
// line and a line for each file), the escapes that carry paths of any bytes, and the hashes.
#include "library/journal.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "journal_text.h"

namespace sorrelwright {

namespace journal {

// Record heads and fingerprints store this value, so a change to either constant or to the order
// of the two steps makes existing journals fail their checks.
std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    // Where char is signed, a byte above 0x7f would extend its sign into the upper 56 bits without
    // the cast.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// A second, unrelated hash; with the first and the length it names a blob.
std::uint64_t MixHash(std::string_view bytes) {
  std::uint64_t hash = 0x9e3779b97f4a7c15ull ^ bytes.size();
  for (const char c : bytes) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 0xbf58476d1ce4e5b9ull;
    // A multiplication carries only towards the high bits; this brings them back down to the low
    // ones.
    hash ^= hash >> 31;
  }
  return hash;
}

// Grows `out` once and fills it in place, two digits a byte: 'O' (0x4f) becomes "4f". `bytes` must
// not view `out` itself, since the resize can move its storage.
void AppendHex(std::string_view bytes, std::string& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const std::size_t start = out.size();
  out.resize(start + bytes.size() * 2);
  char* to = out.data() + start;
  for (const char c : bytes) {
    *to++ = kDigits[static_cast<unsigned char>(c) >> 4];
    *to++ = kDigits[static_cast<unsigned char>(c) & 15];
  }
}

// Takes the high byte first, so the text reads as the number does and keeps its leading zeros: 16
// digits in every case, the length WholeRecordAt insists on.
void AppendHex64(std::uint64_t value, std::string& out) {
  char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(value >> (56 - 8 * i));
  AppendHex(std::string_view(bytes, sizeof bytes), out);
}

std::string Hex64(std::uint64_t value) {
  std::string out;
  AppendHex64(value, out);
  return out;
}

// The parts are views into `text`, which has to outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  TParts reader(text, separator);
  for (std::string_view part; reader.Next(part);) parts.push_back(part);
  return parts;
}

// A text with n separators has n + 1 parts, empty ones included. "a," gives "a", then "" with
// FStart at 2, the size of the text; that sets FStart to 3 and the next call returns false. So an
// empty text still gives one empty part.
bool TParts::Next(std::string_view& part) {
  if (FStart > FText.size()) return false;
  // A failed find gives npos, the largest value, which min turns into the end of the text.
  const std::size_t end = std::min(FText.find(FSeparator, FStart), FText.size());
  part = FText.substr(FStart, end - FStart);
  FStart = end + 1;
  return true;
}

TFields::TFields(std::string_view line, char separator) {
  TParts parts(line, separator);
  std::string_view part;
  while (parts.Next(part)) {
    // The field past the last slot is counted but not stored. Readers compare size() with the
    // lengths they accept before they index, so such a line is refused without a read past the
    // array.
    if (FCount == kMost) {
      ++FCount;
      break;
    }
    FFields[FCount++] = part;
  }
}

}  // namespace journal

using namespace journal;

namespace {

constexpr std::string_view kRecordMark = "SWJ1";

// Without leading zeros: a moved file's fingerprint has no hashes, and its record holds "0".
void AppendShortHex(std::uint64_t value, std::string& out) {
  // Sixteen hexadecimal digits hold any 64-bit value, so to_chars cannot run out of room.
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
  out.append(digits, result.ptr);
}

void AppendNumber(std::int64_t value, std::string& out) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// The reverse of AppendHex. Empty text gives empty bytes and succeeds, which is how an empty path
// comes back; ReadPath has to rule that out itself for an escape.
bool FromHex(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    // from_chars stops at the first character it can't use: "4g" gives 4 without an error, and
    // only the end pointer shows that a digit was bad.
    if (error != std::errc() || end != hex.data() + i + 2) return false;
    bytes.push_back(static_cast<char>(value));
  }
  return true;
}

// An absolute path is written as it stands, with '+' for a space and "%XX" for '%', '+', the
// control bytes and 0x7f: it begins with '/', which no hexadecimal text does. Any other path is
// written in hexadecimal, as journals written before held every path.
bool NeedsEscape(unsigned char c) {
  // Space separates the fields of a line and LF the lines, so neither may appear raw in a path.
  // Bytes from 0x80 up pass through, which leaves UTF-8 names readable.
  return c <= ' ' || c == 0x7f || c == '%' || c == '+';
}

// Plain stretches are appended whole, and only the bytes between them are rewritten: "/a b%"
// becomes "/a+b%25".
void AppendPath(std::string_view path, std::string& out) {
  if (path.empty() || path.front() != '/') {
    AppendHex(path, out);
    return;
  }
  std::size_t pending = 0;  // the first byte not yet appended
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (!NeedsEscape(c)) continue;
    out.append(path.substr(pending, i - pending));
    if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      AppendHex(path.substr(i, 1), out);
    }
    pending = i + 1;
  }
  out.append(path.substr(pending));
}

// Tells the two forms apart by the first character, as AppendPath chose them. On false, `path` may
// hold the part read so far.
bool ReadPath(std::string_view field, std::string& path) {
  if (field.empty() || field.front() != '/') return FromHex(field, path);
  path.clear();
  path.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      path += field[i] == '+' ? ' ' : field[i];
      continue;
    }
    std::string byte;
    // For a '%' at the very end, substr gives an empty text, which FromHex accepts; the size check
    // is what refuses it.
    if (!FromHex(field.substr(i + 1, 2), byte) || byte.size() != 1) return false;
    path += byte;
    // Passes the two digits; the loop's own step passes the '%'.
    i += 2;
  }
  return true;
}

// Writes four fields, size, time, head hash and tail hash, in the order DecodeFingerprint reads
// them.
void AppendFingerprint(const TFingerprint& f, std::string& out) {
  AppendNumber(f.Size, out);
  out += ' ';
  AppendNumber(f.ModifiedNs, out);
  out += ' ';
  AppendShortHex(f.HeadHash, out);
  out += ' ';
  AppendShortHex(f.TailHash, out);
}

bool DecodeFingerprint(const TFields& fields, std::size_t at, TFingerprint& f) {
  return fields.size() >= at + 4 && ToNumber(fields[at], f.Size) &&
         ToNumber(fields[at + 1], f.ModifiedNs) &&
         std::from_chars(fields[at + 2].data(), fields[at + 2].data() + fields[at + 2].size(),
                         f.HeadHash, 16)
                 .ec == std::errc() &&
         std::from_chars(fields[at + 3].data(), fields[at + 3].data() + fields[at + 3].size(),
                         f.TailHash, 16)
                 .ec == std::errc();
}

// The "-" keeps a visible field where there is no blob; BlobOf turns it back into an empty
// reference.
std::string BlobField(const std::string& reference) {
  return reference.empty() ? "-" : reference;
}
std::string BlobOf(std::string_view field) {
  return field == "-" ? "" : std::string(field);
}

// The line break comes before the entry, not after it, so a payload has none at its end; Record
// adds that one outside the counted size.
void AppendEntryStart(std::string_view action, std::string_view from, std::string_view to,
                      const TFingerprint& after, std::string& out) {
  out += '\n';
  out += action;
  out += ' ';
  AppendPath(from, out);
  out += ' ';
  AppendPath(to, out);
  out += ' ';
  AppendFingerprint(after, out);
}

// Both kinds share fields 0 to 6: action, two paths and the fingerprint after the run. A rewrite
// goes on with two blobs (7, 8), two sizes (9, 10) and the earlier time (11), and may end with the
// fingerprint from before (12 to 15). That longest form fills TFields exactly, so kMost has to
// grow with any field added here.
bool DecodeEntry(std::string_view line, TJournalEntry& e) {
  const TFields f(line, ' ');
  if (f.size() < 7 || !ReadPath(f[1], e.FromPath) || !ReadPath(f[2], e.ToPath) ||
      !DecodeFingerprint(f, 3, e.After))
    return false;
  if (f[0] == "mv") {
    e.Action = TJournalAction::Move;
    return f.size() == 7;
  }
  e.Action = TJournalAction::Rewrite;
  if (f[0] != "rw" || (f.size() != 12 && f.size() != 16)) return false;
  e.HeadBlob = BlobOf(f[7]);
  e.TailBlob = BlobOf(f[8]);
  return ToNumber(f[9], e.HeadSizeAfter) && ToNumber(f[10], e.TailSizeAfter) &&
         ToNumber(f[11], e.ModifiedBeforeNs) &&
         (f.size() == 12 || DecodeFingerprint(f, 12, e.Before));
}

// The lines of a run beside its files: its id, the run an undo undoes, its group, a folder a move
// makes.
bool DecodeRunLine(std::string_view line, TJournalRun& run) {
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  const std::string_view key = line.substr(0, space);
  const std::string_view value = line.substr(space + 1);
  // A second id line fails this test and the ones below, so the whole run is refused. A run with
  // an id counts as not done until a done record for it reaches ApplyDone; one without an id keeps
  // the true that DecodeRun set.
  if (key == "id" && !value.empty() && run.Id.empty()) {
    run.Id = value;
    run.Done = false;
    return true;
  }
  if (key == "of" && !value.empty()) {
    run.Undoes = value;
    return true;
  }
  if (key == "group" && !value.empty()) {
    run.Group = value;
    return true;
  }
  std::string folder;
  // Whatever matched nothing above ends here too, an "of" or "group" with an empty value among
  // them.
  if (key != "dir" || !ReadPath(value, folder)) return false;
  run.MadeFolders.push_back(std::move(folder));
  return true;
}

}  // namespace

namespace journal {

// The first line of a record: its mark, the size of its payload and the payload's hash.
std::string RecordHead(std::string_view payload) {
  // The size counts the payload alone, without the line end that follows it.
  return std::string(kRecordMark) + ' ' + std::to_string(payload.size()) + ' ' +
         Hex64(Fnv1a(payload)) + '\n';
}

std::string Record(const TJournalRun& run) {
  const std::string payload = EncodeRun(run);
  return RecordHead(payload) + payload + '\n';
}

std::string Record(std::string_view payload) {
  return RecordHead(payload) + std::string(payload) + '\n';
}

namespace {

// The record at the start of `text`: its payload and whole length; false when there is none
// whose head, size and checksum agree.
bool WholeRecordAt(std::string_view text, std::string_view& payload, std::size_t& length) {
  // The payload has line breaks of its own, so its end is found by the size in the head. With a
  // payload of 10 bytes the head is 24 characters: the payload starts at 25, its closing line
  // break is at 35 and the record is 36 bytes long.
  const std::size_t lineEnd = text.find('\n');
  // The longest valid head has 42 characters (the mark, 20 digits, 16 digits and two spaces), so
  // the limit turns none away and rejects long damaged lines early.
  if (lineEnd == std::string_view::npos || lineEnd > 64) return false;
  const TFields head(text.substr(0, lineEnd), ' ');
  std::size_t size = 0;
  std::uint64_t hash = 0;
  if (head.size() != 3 || head[0] != kRecordMark || !ToNumber(head[1], size) ||
      head[2].size() != 16 ||
      std::from_chars(head[2].data(), head[2].data() + 16, hash, 16).ptr != head[2].data() + 16)
    return false;
  if (text.size() - lineEnd - 1 < size + 1 || text[lineEnd + 1 + size] != '\n') return false;
  payload = text.substr(lineEnd + 1, size);
  length = lineEnd + 1 + size + 1;
  // `payload` and `length` are already set when the hash disagrees; they count only when this
  // returns true.
  return Fnv1a(payload) == hash;
}

// The id line of a run's payload, as it stands in the text; empty for a run without one.
std::string_view IdIn(std::string_view payload) {
  // Returns a view into the journal's text, not into the decoded run, because TRunsById keeps it
  // while the runs are moved about. The line break in the pattern ties the match to the start of a
  // line.
  const std::size_t at = payload.find("\nid ");
  if (at == std::string_view::npos) return {};
  const std::string_view rest = payload.substr(at + 4);
  return rest.substr(0, rest.find('\n'));
}

void AddDamage(std::size_t from, std::size_t to, std::vector<TJournalDamage>& damage) {
  // Stretches that touch become one: 0 to 50 followed by 50 to 80 is a single damage of 80 bytes
  // at 0. This relies on the caller going forward through the text.
  if (!damage.empty() &&
      damage.back().Offset + damage.back().Bytes == static_cast<std::int64_t>(from)) {
    damage.back().Bytes += static_cast<std::int64_t>(to - from);
    return;
  }
  damage.push_back({static_cast<std::int64_t>(from), static_cast<std::int64_t>(to - from)});
}

// Applies what a run did to the run as it was recorded.
void ApplyDone(const TJournalDone& done, TJournalRun& run) {
  // The indexes in a done record count the entries as the run recorded them, so new paths are set
  // before any entry is dropped and the positions shift.
  for (const auto& [index, path] : done.Renamed) {
    if (index < run.Entries.size()) run.Entries[index].ToPath = path;
  }
  std::vector<bool> drop(run.Entries.size(), false);
  for (const std::size_t index : done.NotDone) {
    // Marking first makes a repeated index harmless; one past the end is ignored.
    if (index < drop.size()) drop[index] = true;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < run.Entries.size(); ++i) {
    if (drop[i]) continue;
    // Kept entries slide down in order: with entry 1 of 4 dropped, 2 and 3 move to places 1 and 2.
    // The test avoids moving an entry onto itself.
    if (kept != i) run.Entries[kept] = std::move(run.Entries[i]);
    ++kept;
  }
  run.Entries.resize(kept);
  run.Done = true;
}

}  // namespace

namespace {

// At least as many as the runs the text holds: every run's record has a line that begins "run ",
// and no other line does (a path's line breaks are escaped).
std::size_t RunsAtMost(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("\nrun "); at != std::string_view::npos;
       at = text.find("\nrun ", at + 1))
    ++count;
  return count;
}

// The runs read so far by their ids (as they stand in the text), for the records that follow a
// run: what it did, the folders it emptied. Nearly always those follow their run at once, so the
// index of every id is made only for one that does not.
class TRunsById {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  explicit TRunsById(std::size_t runs) { FIds.reserve(runs); }
  // Has to be called for each run, even one without an id, so that a position here is also the
  // position in Contents.Runs.
  void Add(std::string_view id) {
    // Once the index exists it must follow every addition; a repeated id then points to its newest
    // run.
    if (FIndexed && !id.empty()) FIndex[id] = FIds.size();
    FIds.push_back(id);
  }
  // The latest run with the id, or kNone.
  std::size_t Find(std::string_view id) {
    if (!FIds.empty() && FIds.back() == id && !id.empty()) return FIds.size() - 1;
    if (!FIndexed) {
      FIndex.reserve(FIds.capacity());
      // Going upwards lets a later run overwrite an earlier one with the same id, in agreement
      // with the shortcut above.
      for (std::size_t i = 0; i < FIds.size(); ++i) {
        if (!FIds[i].empty()) FIndex[FIds[i]] = i;
      }
      FIndexed = true;
    }
    const auto found = FIndex.find(id);
    return found == FIndex.end() ? kNone : found->second;
  }

 private:
  std::vector<std::string_view> FIds;
  std::unordered_map<std::string_view, std::size_t> FIndex;
  bool FIndexed = false;
};

}  // namespace

// Walks the text from record to record. A run is appended; a done or emptied record changes the
// run it names, which has to come earlier in the text; what is none of these is noted as damage
// and passed over. The views in `byId` point into `text`, while the runs returned hold their own
// strings.
TParsedJournal ParseJournal(std::string_view text) {
  TParsedJournal parsed;
  // Reserved whole: a journal of many runs fills the vectors once, not again at each doubling.
  const std::size_t runs = RunsAtMost(text);
  parsed.Contents.Runs.reserve(runs);
  parsed.Records.reserve(runs);
  TRunsById byId(runs);
  std::size_t at = 0;
  while (at < text.size()) {
    std::string_view payload;
    std::size_t length = 0;
    TJournalRun run;
    TJournalDone done;
    std::string removedOf;
    std::vector<std::string> removed;
    const bool whole = WholeRecordAt(text.substr(at), payload, length);
    // Has to be tried before DecodeDone, which would also accept this payload, taking "X emptied"
    // as the id and the folders as renamed entries.
    if (whole && DecodeRemovedFolders(payload, removedOf, removed)) {
      const std::size_t found = byId.Find(removedOf);
      // A record for an unknown run is passed over without being counted as damage, since it is
      // whole in itself.
      if (found != TRunsById::kNone) {
        parsed.Contents.Runs[found].RemovedFolders = std::move(removed);
        parsed.Records[found].RemovedFolders = {at, length};
      }
      at += length;
      continue;
    }
    if (whole && payload.starts_with("done ") && DecodeDone(payload, done)) {
      const std::size_t found = byId.Find(done.Id);
      if (found != TRunsById::kNone) {
        ApplyDone(done, parsed.Contents.Runs[found]);
        parsed.Records[found].Done = {at, length};
      }
      at += length;
      continue;
    }
    if (whole && DecodeRun(payload, run)) {
      byId.Add(run.Id.empty() ? std::string_view() : IdIn(payload));
      parsed.Contents.Runs.push_back(std::move(run));
      parsed.Records.push_back({{at, length}, {}, {}});
      at += length;
      continue;
    }
    // No whole record here: the next one begins at a line that starts with the mark.
    const std::size_t next = text.find(std::string("\n") + std::string(kRecordMark) + ' ', at);
    const std::size_t end = next == std::string_view::npos ? text.size() : next + 1;
    AddDamage(at, end, parsed.Contents.Damage);
    at = end;
  }
  return parsed;
}

// Reserve comes first, so that the appends that follow seldom have to move the text.
TRunText TextOf(const TJournalRun& run) {
  TRunText text(run.Time, run.Kind, run.BlobBytes, run.Root);
  std::size_t pathBytes = 0;
  for (const TJournalEntry& entry : run.Entries) {
    pathBytes += entry.FromPath.size() + entry.ToPath.size();
  }
  text.Reserve(run.Entries.size(), pathBytes);
  if (!run.Id.empty()) text.SetId(run.Id);
  if (!run.Undoes.empty()) text.SetUndoes(run.Undoes);
  if (!run.Group.empty()) text.SetGroup(run.Group);
  for (const std::string& folder : run.MadeFolders) text.AddMadeFolder(folder);
  for (const TJournalEntry& entry : run.Entries) text.Add(entry);
  return text;
}

}  // namespace journal

// Writes the first line: "run", time, kind, blob bytes and, if there is one, the root. The kind
// goes in unescaped and must not be empty or hold a space or line break, as DecodeRun finds the
// fields by counting spaces.
TRunText::TRunText(std::int64_t time, std::string_view kind, std::int64_t blobBytes,
                   std::string_view root)
    : FBlobBytes(blobBytes) {
  FText = "run ";
  AppendNumber(time, FText);
  (FText += ' ') += kind;
  FText += ' ';
  AppendNumber(blobBytes, FText);
  if (!root.empty()) {
    FText += ' ';
    AppendPath(root, FText);
  }
}

void TRunText::Reserve(std::size_t entries, std::size_t pathBytes) {
  // The 96 bytes allow for an entry's fields other than its paths. It is an estimate: escapes or
  // long blob references can exceed it, and the string then simply grows.
  FText.reserve(FText.size() + pathBytes + entries * 96);
}

void TRunText::Add(const TJournalEntry& e) {
  FHasEntries = true;
  AppendEntryStart(e.Action == TJournalAction::Rewrite ? "rw" : "mv", e.FromPath, e.ToPath, e.After,
                   FText);
  if (e.Action == TJournalAction::Rewrite) {
    FText += ' ' + BlobField(e.HeadBlob) + ' ' + BlobField(e.TailBlob) + ' ' +
             std::to_string(e.HeadSizeAfter) + ' ' + std::to_string(e.TailSizeAfter) + ' ' +
             std::to_string(e.ModifiedBeforeNs);
    // An empty fingerprint is left out, giving the line of 12 fields in place of 16; DecodeEntry
    // accepts both.
    if (e.Before != TFingerprint{}) {
      FText += ' ';
      AppendFingerprint(e.Before, FText);
    }
  }
}

// Ids are written raw, unlike paths, so a line break in one would start a new line of the payload.
void TRunText::SetId(std::string_view id) {
  (FText += "\nid ") += id;
}

void TRunText::SetUndoes(std::string_view id) {
  (FText += "\nof ") += id;
}

void TRunText::SetGroup(std::string_view id) {
  (FText += "\ngroup ") += id;
}

void TRunText::AddMadeFolder(std::string_view folder) {
  FText += "\ndir ";
  AppendPath(folder, FText);
}

// Gives the same line as Add does for a move, without a TJournalEntry having to be built.
void TRunText::AddMove(std::string_view from, std::string_view to, const TFingerprint& after) {
  FHasEntries = true;
  AppendEntryStart("mv", from, to, after, FText);
}

std::string EncodeRun(const TJournalRun& run) {
  return TextOf(run).Text();
}

// Clears what an earlier use left in `run`, but a failure can leave it half filled, so it is to be
// used only on true. One line that can't be read refuses the whole run, which ParseJournal then
// reports as damage.
bool DecodeRun(std::string_view payload, TJournalRun& run) {
  TParts lines(payload, '\n');
  std::string_view line;
  lines.Next(line);
  const TFields head(line, ' ');
  if (head.size() < 4 || head.size() > 5 || head[0] != "run" || !ToNumber(head[1], run.Time) ||
      !ToNumber(head[3], run.BlobBytes))
    return false;
  run.Root.clear();
  if (head.size() == 5 && !ReadPath(head[4], run.Root)) return false;
  run.Kind = std::string(head[2]);
  run.Entries.clear();
  run.Id.clear();
  run.Undoes.clear();
  run.MadeFolders.clear();
  // Holds for a run without an id, which no done record could name; an id line sets it to false.
  run.Done = true;
  while (lines.Next(line)) {
    if (line.starts_with("rw ") || line.starts_with("mv ")) {
      TJournalEntry entry;
      if (!DecodeEntry(line, entry)) return false;
      run.Entries.push_back(std::move(entry));
    } else if (!DecodeRunLine(line, run)) {
      return false;
    }
  }
  return true;
}

// Writes the id, then "not" lines for entries left undone and "at" lines for those that ended at
// another path. Both carry positions in the run's entries as recorded, before ApplyDone removes
// any.
std::string EncodeDone(const TJournalDone& done) {
  std::string text = "done " + done.Id;
  for (const std::size_t index : done.NotDone) text += "\nnot " + std::to_string(index);
  for (const auto& [index, path] : done.Renamed) {
    text += "\nat " + std::to_string(index) + ' ';
    AppendPath(path, text);
  }
  return text;
}

namespace {
constexpr std::string_view kRemovedFoldersMark = " emptied";
}  // namespace

std::string EncodeRemovedFolders(const TJournalDone& done) {
  std::string text = "done " + done.Id + std::string(kRemovedFoldersMark);
  for (std::size_t i = 0; i < done.RemovedFolders.size(); ++i) {
    // The number gives the line the same shape as a renamed entry; DecodeRemovedFolders doesn't
    // read it and takes the folders in line order.
    text += "\nat " + std::to_string(i) + ' ';
    AppendPath(done.RemovedFolders[i], text);
  }
  return text;
}

bool DecodeRemovedFolders(std::string_view payload, std::string& id,
                          std::vector<std::string>& folders) {
  TParts lines(payload, '\n');
  std::string_view head;
  lines.Next(head);
  if (!head.starts_with("done ") || !head.ends_with(kRemovedFoldersMark) ||
      head.size() <= 5 + kRemovedFoldersMark.size())
    return false;
  id = head.substr(5, head.size() - 5 - kRemovedFoldersMark.size());
  folders.clear();
  std::string_view line;
  while (lines.Next(line)) {
    const TFields f(line, ' ');
    std::string path;
    if (f.size() != 3 || f[0] != "at" || !ReadPath(f[2], path)) return false;
    folders.push_back(std::move(path));
  }
  return true;
}

bool DecodeDone(std::string_view payload, TJournalDone& done) {
  TParts lines(payload, '\n');
  std::string_view line;
  lines.Next(line);
  // A length of 5 is "done " with no id after it.
  if (!line.starts_with("done ") || line.size() == 5) return false;
  done = {};
  done.Id = line.substr(5);
  while (lines.Next(line)) {
    const TFields f(line, ' ');
    std::size_t index = 0;
    // Both kinds of line have a number second, so it is read before the first field decides
    // between them.
    if (f.size() < 2 || !ToNumber(f[1], index)) return false;
    if (f[0] == "not" && f.size() == 2) {
      done.NotDone.push_back(index);
    } else if (f[0] == "at" && f.size() == 3) {
      std::string path;
      if (!ReadPath(f[2], path)) return false;
      done.Renamed.emplace_back(index, std::move(path));
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace sorrelwright
