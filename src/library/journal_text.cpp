// The text of the journal: a run's record (its head with the payload's size and hash, the run's
// line and a line for each file), the escapes that carry paths of any bytes, and the hashes.
#include "library/journal.h"

#include <algorithm>
#include <charconv>

#include "library/journal_text.h"

namespace sorrelwright {

namespace journal {

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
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
    hash ^= hash >> 31;
  }
  return hash;
}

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

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace journal

using namespace journal;

namespace {

constexpr std::string_view kRecordMark = "SWJ1";

// Without leading zeros: a moved file's fingerprint has no hashes, and its record holds "0".
void AppendShortHex(std::uint64_t value, std::string& out) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
  out.append(digits, result.ptr);
}

void AppendNumber(std::int64_t value, std::string& out) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

bool FromHex(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    if (error != std::errc() || end != hex.data() + i + 2) return false;
    bytes.push_back(static_cast<char>(value));
  }
  return true;
}

// An absolute path is written as it stands, with '+' for a space and "%XX" for '%', '+', the
// control bytes and 0x7f: it begins with '/', which no hexadecimal text does. Any other path is
// written in hexadecimal, as journals written before held every path.
bool NeedsEscape(unsigned char c) {
  return c <= ' ' || c == 0x7f || c == '%' || c == '+';
}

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
    if (!FromHex(field.substr(i + 1, 2), byte) || byte.size() != 1) return false;
    path += byte;
    i += 2;
  }
  return true;
}

void AppendFingerprint(const TFingerprint& f, std::string& out) {
  AppendNumber(f.Size, out);
  out += ' ';
  AppendNumber(f.ModifiedNs, out);
  out += ' ';
  AppendShortHex(f.HeadHash, out);
  out += ' ';
  AppendShortHex(f.TailHash, out);
}

bool DecodeFingerprint(const std::vector<std::string_view>& fields, std::size_t at,
                       TFingerprint& f) {
  return fields.size() >= at + 4 && ToNumber(fields[at], f.Size) &&
         ToNumber(fields[at + 1], f.ModifiedNs) &&
         std::from_chars(fields[at + 2].data(), fields[at + 2].data() + fields[at + 2].size(),
                         f.HeadHash, 16)
                 .ec == std::errc() &&
         std::from_chars(fields[at + 3].data(), fields[at + 3].data() + fields[at + 3].size(),
                         f.TailHash, 16)
                 .ec == std::errc();
}

std::string BlobField(const std::string& reference) {
  return reference.empty() ? "-" : reference;
}
std::string BlobOf(std::string_view field) {
  return field == "-" ? "" : std::string(field);
}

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

bool DecodeEntry(std::string_view line, TJournalEntry& e) {
  const std::vector<std::string_view> f = Split(line, ' ');
  if (f.size() < 7 || !ReadPath(f[1], e.FromPath) || !ReadPath(f[2], e.ToPath) ||
      !DecodeFingerprint(f, 3, e.After))
    return false;
  if (f[0] == "mv") {
    e.Action = TJournalAction::Move;
    return f.size() == 7;
  }
  e.Action = TJournalAction::Rewrite;
  if (f[0] != "rw" || f.size() != 12) return false;
  e.HeadBlob = BlobOf(f[7]);
  e.TailBlob = BlobOf(f[8]);
  return ToNumber(f[9], e.HeadSizeAfter) && ToNumber(f[10], e.TailSizeAfter) &&
         ToNumber(f[11], e.ModifiedBeforeNs);
}

// Reads a file front to back in pieces, skipping what is not asked for: the records of a
// journal are walked by their heads alone.
class TPieceReader {
 public:
  explicit TPieceReader(const platform::TFile& file) : FFile(file) {}

  // At least `count` bytes from `offset` on, fewer only at the end of the file; empty on error.
  std::string_view At(std::int64_t offset, std::size_t count) {
    const bool inside = offset >= FStart && offset + static_cast<std::int64_t>(count) <=
                                                FStart + static_cast<std::int64_t>(FBytes.size());
    if (!inside || FBytes.empty()) {
      FBytes.resize(std::max<std::size_t>(count, kPiece));
      std::size_t got = 0;
      if (platform::ReadAt(FFile, offset, FBytes.data(), FBytes.size(), got)) got = 0;
      FBytes.resize(got);
      FStart = offset;
    }
    return std::string_view(FBytes).substr(static_cast<std::size_t>(offset - FStart));
  }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  const platform::TFile& FFile;
  std::string FBytes;
  std::int64_t FStart = 0;
};

}  // namespace

namespace journal {

// The first line of a record: its mark, the size of its payload and the payload's hash.
std::string RecordHead(std::string_view payload) {
  return std::string(kRecordMark) + ' ' + std::to_string(payload.size()) + ' ' +
         Hex64(Fnv1a(payload)) + '\n';
}

std::string Record(const TJournalRun& run) {
  const std::string payload = EncodeRun(run);
  return RecordHead(payload) + payload + '\n';
}

TRecordHeads ReadRecordHeads(const platform::TFile& file, std::int64_t fileSize) {
  // A record's head and the start of its run's first line: "run TIME KIND BLOBBYTES".
  constexpr std::size_t kHeadBytes = 160;
  TPieceReader reader(file);
  TRecordHeads heads;
  while (heads.WholeEnd < fileSize) {
    const std::string_view head = reader.At(heads.WholeEnd, kHeadBytes);
    const std::size_t lineEnd = head.find('\n');
    if (lineEnd == std::string_view::npos) {
      heads.TornEnd = head.size() < kHeadBytes;
      return heads;
    }
    const std::vector<std::string_view> mark = Split(head.substr(0, lineEnd), ' ');
    std::int64_t size = 0;
    if (mark.size() != 3 || mark[0] != kRecordMark || !ToNumber(mark[1], size) || size < 0) {
      return heads;
    }
    const std::int64_t left = fileSize - heads.WholeEnd - static_cast<std::int64_t>(lineEnd) - 1;
    if (size >= left) {  // the payload and its line end run past the end of the file
      heads.TornEnd = true;
      return heads;
    }
    const std::string_view run = head.substr(lineEnd + 1);
    const std::vector<std::string_view> fields = Split(run.substr(0, run.find('\n')), ' ');
    std::int64_t blobBytes = 0;
    if (fields.size() >= 4 && ToNumber(fields[3], blobBytes)) heads.BlobBytes += blobBytes;
    heads.WholeEnd += static_cast<std::int64_t>(lineEnd) + 1 + size + 1;
  }
  return heads;
}

// The runs of a journal's text, up to the first record that is not whole.
std::vector<TJournalRun> ParseRecords(std::string_view text) {
  std::vector<TJournalRun> runs;
  while (!text.empty()) {
    const std::size_t lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos) break;
    const std::vector<std::string_view> head = Split(text.substr(0, lineEnd), ' ');
    std::size_t size = 0;
    if (head.size() != 3 || head[0] != kRecordMark || !ToNumber(head[1], size)) break;
    if (text.size() - lineEnd - 1 < size + 1) break;
    const std::string_view payload = text.substr(lineEnd + 1, size);
    TJournalRun run;
    if (Hex64(Fnv1a(payload)) != head[2] || !DecodeRun(payload, run)) break;
    runs.push_back(std::move(run));
    text.remove_prefix(lineEnd + 1 + size + 1);
  }
  return runs;
}

TRunText TextOf(const TJournalRun& run) {
  TRunText text(run.Time, run.Kind, run.BlobBytes, run.Root);
  std::size_t pathBytes = 0;
  for (const TJournalEntry& entry : run.Entries) {
    pathBytes += entry.FromPath.size() + entry.ToPath.size();
  }
  text.Reserve(run.Entries.size(), pathBytes);
  for (const TJournalEntry& entry : run.Entries) text.Add(entry);
  return text;
}

}  // namespace journal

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
  }
}

void TRunText::AddMove(std::string_view from, std::string_view to, const TFingerprint& after) {
  FHasEntries = true;
  AppendEntryStart("mv", from, to, after, FText);
}

std::string EncodeRun(const TJournalRun& run) {
  return TextOf(run).Text();
}

bool DecodeRun(std::string_view payload, TJournalRun& run) {
  const std::vector<std::string_view> lines = Split(payload, '\n');
  const std::vector<std::string_view> head = Split(lines[0], ' ');
  if (head.size() < 4 || head.size() > 5 || head[0] != "run" || !ToNumber(head[1], run.Time) ||
      !ToNumber(head[3], run.BlobBytes))
    return false;
  run.Root.clear();
  if (head.size() == 5 && !ReadPath(head[4], run.Root)) return false;
  run.Kind = std::string(head[2]);
  run.Entries.clear();
  for (std::size_t i = 1; i < lines.size(); ++i) {
    TJournalEntry entry;
    if (!DecodeEntry(lines[i], entry)) return false;
    run.Entries.push_back(std::move(entry));
  }
  return true;
}

}  // namespace sorrelwright
