// The journal's own pieces shared between its files: the hashes, the text of records and the
// small file helpers. Not for use outside the journal.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "library/journal.h"
#include "platform/files.h"

namespace sorrelwright::journal {

std::uint64_t Fnv1a(std::string_view bytes);
// A second, unrelated hash; with the first and the length it names a blob.
std::uint64_t MixHash(std::string_view bytes);
void AppendHex(std::string_view bytes, std::string& out);
std::string Hex64(std::uint64_t value);
std::vector<std::string_view> Split(std::string_view text, char separator);

// The parts of a text between separators, one after another, as Split gives them, without a
// vector: the journal reads every line of every record this way.
class TParts {
 public:
  TParts(std::string_view text, char separator) : FText(text), FSeparator(separator) {}
  // The next part; false once every part has been taken.
  bool Next(std::string_view& part);

 private:
  std::string_view FText;
  char FSeparator;
  std::size_t FStart = 0;
};

// The fields of one line, split at a separator: at most kMost of them; a line with more has
// size() kMost + 1, which no reader takes.
class TFields {
 public:
  static constexpr std::size_t kMost = 16;

  TFields(std::string_view line, char separator);
  std::size_t size() const { return FCount; }
  std::string_view operator[](std::size_t i) const { return FFields[i]; }

 private:
  std::array<std::string_view, kMost> FFields;
  std::size_t FCount = 0;
};

template <class T>
bool ToNumber(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The first line of a record: its mark, the size of its payload and the payload's hash.
std::string RecordHead(std::string_view payload);
// The whole record of a payload: its head line (mark, size and checksum), the payload and a
// line end.
std::string Record(std::string_view payload);

// A journal's text read: its runs, what their records told, the damaged stretches, and for each
// run where its records lie (offset and length), the first the run's own.
struct TRunRecords {
  std::pair<std::size_t, std::size_t> Run;
  std::pair<std::size_t, std::size_t> Done;            // {0, 0} when there is none
  std::pair<std::size_t, std::size_t> RemovedFolders;  // {0, 0} when there is none
};
struct TParsedJournal {
  TJournalContents Contents;
  std::vector<TRunRecords> Records;
};
TParsedJournal ParseJournal(std::string_view text);

// The run's record text, for Append.
TRunText TextOf(const TJournalRun& run);

}  // namespace sorrelwright::journal
