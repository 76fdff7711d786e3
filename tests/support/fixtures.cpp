#include "fixtures.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#if defined(SW_FIXTURES_QTEST)
#include <QtTest>
#elif defined(SW_CLI_PATH)  // the library tests
#include <gtest/gtest.h>
#endif

namespace sorrelwright::test {

// A helper that cannot do its work fails the running test and lets the program go on: an
// exception would end a QtTest program and skip every test after it.
void HelperFailed(const std::string& what) {
#if defined(SW_FIXTURES_QTEST)
  QTest::qFail(what.c_str(), __FILE__, __LINE__);
#elif defined(SW_CLI_PATH)
  ADD_FAILURE() << what;
#else
  throw std::runtime_error(what);
#endif
}

namespace {

std::string SystemError(const std::string& what) {
  return what + ": " + std::error_code(errno, std::generic_category()).message();
}

}  // namespace

TTempFolder::TTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sw-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    HelperFailed(SystemError("cannot make a temporary folder"));
    // A folder that does not exist: whatever the test writes there fails, nothing else is hit.
    FPath = pattern + "/";
    return;
  }
  FCreated = true;
  FPath = pattern + "/";
}

TTempFolder::~TTempFolder() {
  if (!FCreated) return;
  std::error_code ignored;
  // Folders a test made unreadable must be opened again before they can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(
           FPath, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(FPath, ignored);
}

namespace {

// A test program keeps the undo journal of the saves and moves it makes in a folder of its own,
// never in the user's, and removes it at exit.
[[maybe_unused]] const bool kOwnStateFolder = [] {
  static const TTempFolder folder;
  ::setenv("XDG_STATE_HOME", folder.Path().c_str(), 1);
  ::unsetenv("SORRELWRIGHT_JOURNAL");
  return true;
}();

}  // namespace

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    HelperFailed("cannot read " + path);
    return {};
  }
  // In blocks: a byte at a time costs seconds per file under the sanitizers, where the test
  // code is built without optimisation.
  std::string bytes;
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0)
    bytes.append(block, static_cast<std::size_t>(in.gcount()));
  return bytes;
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) HelperFailed("cannot write " + path);
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    HelperFailed(SystemError("cannot look at " + path));
    return 0;
  }
  return info.st_mode & 07777;
}

std::string TestDataPath(std::string_view name) {
  return std::string(SW_TEST_DATA "/") + std::string(name);
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

std::string SyncSafe32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 3; i >= 0; --i, value >>= 7) bytes[i] = static_cast<char>(value & 0x7F);
  return bytes;
}

std::string BigEndianBytes(std::uint32_t value, int count) {
  std::string bytes(count, '\0');
  for (int i = count - 1; i >= 0; --i, value >>= 8) bytes[i] = static_cast<char>(value & 0xFF);
  return bytes;
}

std::string TagHeader(std::uint8_t version, std::uint8_t flags, std::uint32_t size) {
  return std::string("ID3") + static_cast<char>(version) + '\0' + static_cast<char>(flags) +
         SyncSafe32(size);
}

std::string Frame23(std::string_view id, std::string_view data, std::uint16_t flags) {
  return std::string(id) + BigEndianBytes(static_cast<std::uint32_t>(data.size()), 4) +
         BigEndianBytes(flags, 2) + std::string(data);
}

std::string Frame24(std::string_view id, std::string_view data, std::uint16_t flags) {
  return std::string(id) + SyncSafe32(static_cast<std::uint32_t>(data.size())) +
         BigEndianBytes(flags, 2) + std::string(data);
}

std::string Frame22(std::string_view id, std::string_view data) {
  return std::string(id) + BigEndianBytes(static_cast<std::uint32_t>(data.size()), 3) +
         std::string(data);
}

std::string Compressed(std::string_view data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 9);
  out.resize(size);
  return out;
}

std::string Compressed23(std::string_view id, std::string_view data) {
  return Frame23(id, BigEndianBytes(static_cast<std::uint32_t>(data.size()), 4) + Compressed(data),
                 0x0080);
}

std::string Compressed24(std::string_view id, std::string_view data) {
  return Frame24(id, SyncSafe32(static_cast<std::uint32_t>(data.size())) + Compressed(data),
                 0x0009);
}

std::string Latin1Text(std::string_view text) {
  return std::string(1, '\0') + std::string(text);
}

std::string Tag(std::uint8_t version, std::string_view frames, std::size_t padding,
                std::uint8_t flags) {
  const auto size = static_cast<std::uint32_t>(frames.size() + padding);
  return TagHeader(version, flags, size) + std::string(frames) + std::string(padding, '\0');
}

std::string TagWithFooter(std::string_view frames) {
  const std::string header = TagHeader(4, 0x10, static_cast<std::uint32_t>(frames.size()));
  return header + std::string(frames) + "3DI" + header.substr(3);
}

std::string ApeTag(std::size_t items, bool withHeader) {
  // Preamble, version 2000, size of the items and the footer, item count, flags, 8 reserved
  // bytes; numbers little-endian.
  const auto block = [&](bool header) {
    std::string bytes = "APETAGEX";
    const auto put = [&bytes](std::uint32_t value) {
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    put(2000);
    put(static_cast<std::uint32_t>(items + 32));
    put(1);
    put((withHeader ? 0x80000000u : 0) | (header ? 0x20000000u : 0));
    return bytes + std::string(8, '\0');
  };
  return (withHeader ? block(true) : "") + std::string(items, 'i') + block(false);
}

std::string LyricsBlock(std::string_view lyrics) {
  const std::string length = std::to_string(lyrics.size());
  const std::string body = "LYRICSBEGIN" + std::string("IND00002") + "10" + "LYR" +
                           std::string(5 - length.size(), '0') + length + std::string(lyrics);
  const std::string size = std::to_string(body.size());
  return body + std::string(6 - size.size(), '0') + size + "LYRICS200";
}

std::string Trailer(const TTrailerFields& fields) {
  std::string bytes(128, '\0');
  auto put = [&bytes](std::size_t at, std::size_t width, const std::string& text) {
    bytes.replace(at, std::min(width, text.size()), text.substr(0, width));
  };
  put(0, 3, "TAG");
  put(3, 30, fields.Title);
  put(33, 30, fields.Artist);
  put(63, 30, fields.Album);
  put(93, 4, fields.Year);
  if (fields.Track < 0) {
    put(97, 30, fields.Comment);
  } else {
    put(97, 28, fields.Comment);
    bytes[125] = '\0';
    bytes[126] = static_cast<char>(fields.Track);
  }
  bytes[127] = static_cast<char>(fields.Genre);
  return bytes;
}

bool RunCommand(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = ::pclose(pipe);
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string TaggedFile() {
  return Tag(3, Frame23("TIT2", Latin1Text("old"))) + Audio(2048) + Trailer(TTrailerFields{});
}

std::string Audio(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(0xE0 + (seed + i * 7) % 31);
  return bytes;
}

#ifdef SW_CLI_PATH  // only the library tests know where the program is
TRunResult RunCli(const std::vector<std::string>& arguments, const TRunOptions& options) {
  // Output goes to files, so that a long output cannot block the child on a full pipe.
  TTempFolder scratch;
  const std::string outPath = scratch / "out", errPath = scratch / "err";
  std::vector<std::string> words = {SW_CLI_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Unwritten output of this process would otherwise be written a second time by the child.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) {
    HelperFailed(SystemError("cannot start sorrelwright-cli"));
    return {};
  }
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    if (!options.WorkingFolder.empty() && chdir(options.WorkingFolder.c_str()) != 0) _exit(126);
    if (options.InterruptFirst) {
      // A blocked SIGINT stays pending across exec, until the program takes it over.
      sigset_t blocked;
      sigemptyset(&blocked);
      sigaddset(&blocked, SIGINT);
      sigprocmask(SIG_BLOCK, &blocked, nullptr);
      raise(SIGINT);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      HelperFailed(SystemError("cannot wait for sorrelwright-cli"));
      return {};
    }
  }
  TRunResult result;
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.Out = ReadFileBytes(outPath);
  result.Err = ReadFileBytes(errPath);
  return result;
}

TRunResult RunCli(const std::vector<std::string>& arguments, const TTempFolder& folder) {
  return RunCli(arguments, TRunOptions{.WorkingFolder = folder.Path()});
}
#endif

}  // namespace sorrelwright::test
