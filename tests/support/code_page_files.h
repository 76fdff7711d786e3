// Files whose single-byte tag texts are in a code page, built with iconv apart from the reader.
#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "fixtures.h"

namespace sorrelwright::test {

// The UTF-8 text in the code page iconv knows by `iconvName`, built apart from the reader.
inline std::string Encoded(std::string_view utf8, const char* iconvName) {
  const iconv_t converter = iconv_open(iconvName, "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(iconvName);
  std::string out(utf8.size() * 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* to = out.data();
  std::size_t toLeft = out.size();
  const std::size_t result = iconv(converter, &in, &inLeft, &to, &toLeft);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1)) throw std::runtime_error(iconvName);
  out.resize(out.size() - toLeft);
  return out;
}

// An ID3v1 trailer with the title and artist as they stand.
inline std::string TrailerOf(const std::string& title, const std::string& artist) {
  test::TTrailerFields fields;
  fields.Title = title;
  fields.Artist = artist;
  return test::Trailer(fields);
}

// A file whose ID3v1 title and ID3v2 title (encoding 0) hold the same bytes.
inline std::string BothTags(const std::string& bytes) {
  return Tag(3, Frame23("TIT2", Latin1Text(bytes)) + Frame23("TPE1", Latin1Text("Band"))) +
         test::Audio(256) + TrailerOf(bytes, "Band");
}

}  // namespace sorrelwright::test
