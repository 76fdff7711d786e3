/*
 * Turns the plan and outcome for one file into a text block, written to stdout in one call, or a
 * JSON object returned as a string. Both walk kFixFields and take only the fields switched on in
 * the settings. The text then drops a field that neither changes nor disagrees, while the JSON
 * keeps it with "changed" false. A caller that wants a line end after the JSON adds it itself.
 */
#include "fix_output.h"

#include <cstdio>

#include "json.h"
#include "platform/paths.h"
#include "terminal.h"

namespace sorrelwright::cli {

namespace {

std::string Quoted(std::string_view text) {
  return "\"" + ForTerminal(text) + "\"";
}

std::string SourceName(TValueSource source, const TFixEntry& entry) {
  switch (source) {
    case TValueSource::V2:
      return "ID3v2";
    case TValueSource::V1:
      return entry.V1CodePage.empty() ? "ID3v1" : "ID3v1 (" + entry.V1CodePage + ")";
    case TValueSource::Name:
      return "file name";
    case TValueSource::None:
      break;
  }
  return "none";
}

// The enumerator's number is the index into Fields, so the two must stay in step.
bool Sets(const TFixSettings& settings, TFixField field) {
  return settings.Fields[static_cast<std::size_t>(field)];
}

// "  title   "01" -> "Low Tide"   file name  ! ID3v2 '01' is a number"
std::string FieldLine(const TFixEntry& entry, TFixField field) {
  const TProposal& proposal = entry.ProposalOf(field);
  std::string line = "  " + std::string(FieldWord(field));
  // Lines up the values at column 10: "  title" is 7 characters and gets 3 spaces. A word must
  // stay shorter than 8 letters, since resize also cuts.
  line.resize(10, ' ');
  line += Quoted(entry.OldValue(field)) + " -> " + Quoted(entry.NewValue(field));
  line += "  [" + SourceName(proposal.Source, entry) + "]";
  if (!proposal.Reason.empty())
    line += std::string(proposal.Disagree ? "  ! " : "  ") + ForTerminal(proposal.Reason);
  return line + "\n";
}

TJsonObject FieldObject(const TFixEntry& entry, TFixField field) {
  const TProposal& proposal = entry.ProposalOf(field);
  return TJsonObject()
      .Field("old", entry.OldValue(field))
      .Field("new", entry.NewValue(field))
      .Field("source", SourceWord(proposal.Source))
      .Field("changed", entry.Changes(field))
      .Field("disagree", proposal.Disagree)
      .Field("reason", proposal.Reason);
}

}  // namespace

void PrintFixText(const TFixEntry& entry, const TFixSettings& settings,
                  const TFixOutcome& outcome) {
  std::string text = ForTerminal(entry.Path) + "\n";
  if (entry.Target != entry.Path)
    text += "  -> " + ForTerminal(platform::FileNameView(entry.Target)) + "\n";
  if (!entry.Skip.empty()) {
    text += std::string("  ") + outcome.Status + ": " + entry.Skip + "\n";
  } else {
    for (const TFixField field : kFixFields) {
      const bool disagree = entry.ProposalOf(field).Disagree;
      // A disagreement is shown even when the value stays as it was, so that the person can judge
      // it.
      if (Sets(settings, field) && (entry.Changes(field) || disagree))
        text += FieldLine(entry, field);
    }
    // Status is a C string: the view makes this compare characters, not pointers.
    if (std::string_view(outcome.Status) != "planned")
      text += std::string("  ") + outcome.Status + "\n";
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
}

std::string FixJsonLine(const TFixEntry& entry, const TFixSettings& settings,
                        const TFixOutcome& outcome) {
  TJsonObject fields;
  for (const TFixField field : kFixFields) {
    // Field takes a C string, so the text behind FieldWord must end in a zero byte.
    if (Sets(settings, field)) fields.Field(FieldWord(field).data(), FieldObject(entry, field));
  }
  TJsonObject object;
  object.Path("file", entry.Path).Path("target", entry.Target).Field("status", outcome.Status);
  if (!entry.Skip.empty()) object.Field("reason", entry.Skip);
  object.Field("fields", fields);
  // For "planned" and "skipped" these three keys are absent, not empty.
  if (std::string_view(outcome.Status) == "saved" || std::string_view(outcome.Status) == "failed") {
    object.Path("path", outcome.Path)
        .Field("dropped", outcome.Dropped)
        .Field("errors", outcome.Errors);
  }
  return object.Text();
}

}  // namespace sorrelwright::cli
