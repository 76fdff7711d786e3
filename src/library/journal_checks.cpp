// The checks an undo makes before it touches a file: the fingerprint that tells whether a file is
// still as a run left it.
#include "library/journal.h"

#include <algorithm>

#include "journal_text.h"

namespace sorrelwright {

using journal::Fnv1a;

namespace {

// Changing this makes hashes already recorded for longer files stop matching.
constexpr std::size_t kEndBytes = 4096;  // hashed at each end: a changed tag or cut audio end

std::error_code HashOfRange(const platform::TFile& file, std::int64_t offset, std::size_t count,
                            std::uint64_t& hash) {
  std::string bytes(count, '\0');
  std::size_t got = 0;
  if (auto error = platform::ReadAt(file, offset, bytes.data(), count, got)) return error;
  // Cut to what was read, so that the zero padding of a short read is not hashed.
  bytes.resize(got);
  hash = Fnv1a(bytes);
  return {};
}

std::int64_t ModifiedNsOf(const platform::TFileStatus& status) {
  // The seconds are widened to 64 bits before the multiplication, which would overflow a 32-bit
  // type.
  return std::int64_t{status.Modified.tv_sec} * 1000000000 + status.Modified.tv_nsec;
}

}  // namespace

TFingerprint MoveFingerprintOf(const platform::TFileStatus& status) {
  TFingerprint fingerprint;
  fingerprint.Size = status.Size;
  fingerprint.ModifiedNs = ModifiedNsOf(status);
  return fingerprint;
}

namespace {

std::error_code MoveFingerprintAt(const std::string& path, TFingerprint& fingerprint) {
  platform::TFileStatus status;
  if (auto error = platform::StatusOf(path, status)) return error;
  fingerprint = MoveFingerprintOf(status);
  return {};
}

}  // namespace

bool StillMatches(const std::string& path, const TFingerprint& expected) {
  TFingerprint now;
  // Both hashes zero mean that only size and time were recorded, so the file need not be opened.
  // An empty file that was hashed still takes the other way: Fnv1a of no bytes is its nonzero
  // start value.
  const bool hashed = expected.HeadHash != 0 || expected.TailHash != 0;
  // An error here, such as a missing file, counts as no match.
  if (hashed ? FingerprintOf(path, now) : MoveFingerprintAt(path, now)) return false;
  return now == expected;
}

std::error_code FingerprintOf(const std::string& path, TFingerprint& fingerprint) {
  platform::TFile file;
  if (auto error = platform::OpenForReading(path, file)) return error;
  return FingerprintOf(file, fingerprint);
}

std::error_code FingerprintOf(const platform::TFile& file, TFingerprint& fingerprint) {
  platform::TFileStatus status;
  if (auto error = platform::StatusOf(file, status)) return error;
  fingerprint = MoveFingerprintOf(status);
  // In a file of 1000 bytes both ranges are the whole file and the two hashes are equal; in one of
  // 10000 the tail starts at 5904.
  const auto endBytes = static_cast<std::size_t>(std::min<std::int64_t>(status.Size, kEndBytes));
  if (auto error = HashOfRange(file, 0, endBytes, fingerprint.HeadHash)) return error;
  return HashOfRange(file, status.Size - static_cast<std::int64_t>(endBytes), endBytes,
                     fingerprint.TailHash);
}

}  // namespace sorrelwright
