// The texts of ID3v2 frames, for the reader: each encoding decoded to UTF-8, several values
// joined, the year of a recording time and the genre.
#pragma once

#include <string>
#include <string_view>

#include "text/code_page.h"

namespace sorrelwright::id3v2 {

// Appends a text frame's data (encoding byte first) as UTF-8; the values of a frame that holds
// several stay apart by zero bytes. An unknown encoding byte is taken for text in `codePage`.
void AppendTextFrame(std::string& out, std::string_view data, const TCodePage& codePage);
// Appends a comment frame's text: what follows its language and its description. A frame whose
// description has no end has no text.
void AppendCommentText(std::string& out, std::string_view data, const TCodePage& codePage);
// Joins the values that zero bytes keep apart by "/", a run of zero bytes counting as one.
void JoinValues(std::string& text);
// Keeps the year at the start of a recording time: its first four characters, trimmed.
void CutToYear(std::string& text);
// A trimmed genre text that is only "(n)" or "n" becomes the name of index n of the genre table;
// of any other, what is left after its last closing parenthesis, named in the same way when it
// is a number. Each value of a genre of several, joined by "/", is read so.
void CutGenre(std::string& text);

}  // namespace sorrelwright::id3v2
