// The journal's own pieces shared between its files: the hashes, the text of records and the
// small file helpers. Not for use outside the journal.
#pragma once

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

template <class T>
bool ToNumber(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The whole record of a run: its head line, its payload and a line end.
std::string Record(const TJournalRun& run);
// The first line of a record: its mark, the size of its payload and the payload's hash.
std::string RecordHead(std::string_view payload);

// What the heads of a journal's records tell, read without checking or decoding any record.
struct TRecordHeads {
  // The blob bytes the runs say they stored, up to the first record whose head is not whole (as
  // ParseRecords reads them, so never fewer than those runs say).
  std::int64_t BlobBytes = 0;
  std::int64_t WholeEnd = 0;  // where that record begins; the file's size when there is none
  bool TornEnd = false;       // that record is cut short by the end of the file
};
TRecordHeads ReadRecordHeads(const platform::TFile& file, std::int64_t fileSize);
// The runs of a journal's text, up to the first record that is not whole.
std::vector<TJournalRun> ParseRecords(std::string_view text);

// The run's record text, for Append.
TRunText TextOf(const TJournalRun& run);

std::error_code ReadWhole(const std::string& path, std::string& bytes);
// Writes the bytes to a new file beside `path`, flushes it and gives it the name; an existing
// file of that name is replaced only when `replace`.
std::error_code WriteFileDurably(const std::string& path, std::string_view bytes, bool replace);

}  // namespace sorrelwright::journal
