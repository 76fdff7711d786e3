// The blob store of the journal: the bytes a save removes, kept in files named by their content,
// so that a piece shared by many runs (an album's cover) is stored once.
#include "library/journal.h"

#include <algorithm>

#include "journal_text.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/rewrite.h"

namespace sorrelwright {

using namespace journal;

namespace {

// A blob's name: two hashes of its bytes and their count; a number follows when two contents
// would share one.
std::string BlobName(std::string_view bytes) {
  return Hex64(Fnv1a(bytes)) + Hex64(MixHash(bytes)) + "-" + std::to_string(bytes.size());
}

bool NameFits(std::string_view name, std::string_view bytes) {
  const std::string expected = BlobName(bytes);
  return name == expected || (name.starts_with(expected) && name[expected.size()] == '-');
}

}  // namespace

std::string TJournal::BlobPath(std::string_view name) const {
  return FFolder + "blobs/" + std::string(name);
}

std::error_code TJournal::StoreOneBlob(std::string_view bytes, std::string& name,
                                       std::int64_t& stored) const {
  const std::string base = BlobName(bytes);
  // Two different contents under one name would restore the wrong bytes: a taken name whose
  // content differs gets a number.
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = attempt == 0 ? base : base + "-" + std::to_string(attempt);
    std::string existing;
    if (!platform::ReadWholeFile(BlobPath(name), existing)) {
      if (existing == bytes) return {};
      continue;
    }
    const std::error_code error = platform::WriteWholeFile(BlobPath(name), bytes, 0600, false);
    if (!error) stored += static_cast<std::int64_t>(bytes.size());
    if (error != std::errc::file_exists) return error;
  }
  return std::make_error_code(std::errc::file_exists);
}

std::error_code TJournal::StoreBlob(std::string_view bytes, const std::vector<std::size_t>& cuts,
                                    std::string& reference, std::int64_t& stored) const {
  reference.clear();
  if (bytes.empty()) return {};
  if (auto error = platform::MakeFolders(FFolder + "blobs")) return error;
  // Held until the run's record names the blobs: a trim meanwhile leaves every blob alone.
  if (!FBlobsInFlight.IsOpen()) {
    if (auto error = platform::OpenLockFile(FFolder + "blobs-lock", platform::TLockKind::Shared,
                                            true, FBlobsInFlight))
      return error;
  }
  std::vector<std::size_t> points = cuts;
  points.push_back(0);
  points.push_back(bytes.size());
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  for (std::size_t i = 0; i + 1 < points.size() && points[i + 1] <= bytes.size(); ++i) {
    std::string name;
    const std::string_view piece = bytes.substr(points[i], points[i + 1] - points[i]);
    if (auto error = StoreOneBlob(piece, name, stored)) return error;
    reference += (reference.empty() ? "" : "+") + name;
  }
  return {};
}

std::error_code TJournal::LoadBlob(std::string_view reference, std::string& bytes,
                                   std::string* failed) const {
  bytes.clear();
  if (reference.empty()) return {};
  for (const std::string_view name : Split(reference, '+')) {
    if (failed != nullptr) *failed = BlobPath(name);
    if (name.find('/') != std::string_view::npos || name.empty() || name[0] == '.')
      return TJournalError::BlobDamaged;
    std::string piece;
    if (auto error = platform::ReadWholeFile(BlobPath(name), piece)) {
      return error == std::errc::no_such_file_or_directory ? TJournalError::BlobMissing : error;
    }
    if (!NameFits(name, piece)) return TJournalError::BlobDamaged;
    bytes += piece;
  }
  if (failed != nullptr) failed->clear();
  return {};
}

}  // namespace sorrelwright
