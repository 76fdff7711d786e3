/*
 * Prints the command-line help screen and the roff source of the manual page to a stdio stream.
 * Both printers loop over kOptions, kExitStatuses and the table from Commands(), so an entry added
 * to one of these appears in both outputs. The help screen writes the texts unchanged, while the
 * manual page passes option, command and about texts through RoffText; its fixed headings and
 * paragraphs are literals with their roff escapes already written in.
 */
#include "usage.h"

#include "commands.h"

namespace sorrelwright::cli {

namespace {

constexpr const char* kAbout =
    "find MP3 files, fix their ID3 tags and file names, and file them into folders";

struct TEntry {
  const char* Name;
  const char* Text;
};

constexpr TEntry kOptions[] = {
    {"-h, --help", "list the commands and exit"},
    {"--version", "print the version and exit"},
};

constexpr TEntry kExitStatuses[] = {
    {"0", "success"},
    {"1", "a failure on some input"},
    {"2", "a usage error"},
};

// Ends the text with exactly one added newline if it lacks one, so that the next roff request
// starts on its own line. An empty text prints nothing, not even a blank line.
void PrintRoffLines(std::FILE* to, std::string_view text) {
  std::fputs(RoffText(text).c_str(), to);
  if (!text.empty() && text.back() != '\n') std::fputc('\n', to);
}

}  // namespace

std::string RoffText(std::string_view text) {
  std::string roff;
  bool lineStart = true;
  for (const char c : text) {
    // Roff takes a line that begins with a dot or an apostrophe as a request and would swallow it;
    // the zero-width `\&` in front makes it text. For example, "a-b\n.c" becomes "a\-b\n\&.c".
    if (lineStart && (c == '.' || c == '\'')) roff += "\\&";
    if (c == '\\') {
      roff += "\\e";
    } else if (c == '-') {
      roff += "\\-";
    } else {
      roff += c;
    }
    lineStart = c == '\n';
  }
  return roff;
}

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "sorrelwright-cli - %s\n\n"
               "usage: sorrelwright-cli COMMAND [ARGUMENTS...]\n"
               "       sorrelwright-cli --help | --version\n\ncommands:\n",
               kAbout);
  for (const auto& command : Commands())
    std::fprintf(to, "  %-8s %s\n", command.Name, command.Summary);
  std::fprintf(to, "\noptions:\n");
  for (const auto& option : kOptions) std::fprintf(to, "  %-10s  %s\n", option.Name, option.Text);
  std::fprintf(to, "\n'sorrelwright-cli COMMAND --help' describes a command.\nexit status:");
  for (const auto& status : kExitStatuses) {
    // The address test finds the first element, which gets no comma: "exit status: 0 success, 1 a
    // failure on some input, ...". It needs the loop variable to be a reference.
    std::fprintf(to, "%s %s %s", &status == kExitStatuses ? "" : ",", status.Name, status.Text);
  }
  std::fprintf(to, "\n");
}

void PrintManPage(std::FILE* to) {
  std::fprintf(to, ".TH SORRELWRIGHT\\-CLI 1 \"\" \"sorrelwright\\-cli %s\" \"User Commands\"\n",
               RoffText(SW_VERSION).c_str());
  std::fprintf(to, ".SH NAME\nsorrelwright\\-cli \\- %s\n", RoffText(kAbout).c_str());
  std::fprintf(to,
               ".SH SYNOPSIS\n.B sorrelwright\\-cli\n.I COMMAND\n.RI [ ARGUMENTS ...]\n.br\n"
               ".B sorrelwright\\-cli\n.BR \\-\\-help \" | \" \\-\\-version\n");
  std::fprintf(to,
               ".SH DESCRIPTION\n.B sorrelwright\\-cli\nruns one command on the files or folders "
               "given to it. Results go to the standard output, errors to the standard error "
               "stream.\n.PP\n.B sorrelwright\\-cli\n.I COMMAND\n.B \\-\\-help\n"
               "prints the text of that command's section below.\n");
  std::fprintf(to, ".SH OPTIONS\n");
  for (const auto& option : kOptions) {
    std::fprintf(to, ".TP\n.B %s\n", RoffText(option.Name).c_str());
    PrintRoffLines(to, option.Text);
  }
  std::fprintf(to, ".SH COMMANDS\n");
  for (const auto& command : Commands()) {
    std::fprintf(to, ".SS %s\n", RoffText(command.Name).c_str());
    PrintRoffLines(to, command.Summary);
    if (command.Help == nullptr) continue;
    // No-fill mode keeps the help's own line breaks and column layout, which roff would otherwise
    // join into paragraphs.
    std::fprintf(to, ".PP\n.nf\n");
    PrintRoffLines(to, command.Help);
    std::fprintf(to, ".fi\n");
  }
  std::fprintf(to, ".SH EXIT STATUS\n");
  for (const auto& status : kExitStatuses) {
    std::fprintf(to, ".TP\n.B %s\n", status.Name);
    PrintRoffLines(to, status.Text);
  }
}

}  // namespace sorrelwright::cli
