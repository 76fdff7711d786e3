// The text codecs over any bytes: decoders give well-formed UTF-8, and the encoders' output
// decodes back to what they were given.
#include <cstdint>
#include <string>

#include "memory_file.h"
#include "text/codecs.h"

using namespace sorrelwright;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string fromWindows = DecodeWindows1252(bytes);
  fuzz::Require(IsValidUtf8(fromWindows), "1252 decodes to UTF-8");
  for (bool bigEndian : {false, true}) {
    fuzz::Require(IsValidUtf8(DecodeUtf16(bytes, bigEndian)), "UTF-16 decodes to UTF-8");
  }
  const std::string sane = SanitizeUtf8(bytes);
  fuzz::Require(IsValidUtf8(sane), "sanitised text is UTF-8");
  fuzz::Require(IsValidUtf8(bytes) == (sane == bytes), "valid text stays as it is");

  const std::string utf16 = EncodeUtf16LeWithMark(sane);
  fuzz::Require(DecodeUtf16(utf16, true) == sane, "UTF-16 round trip");
  if (FitsLatin1(sane)) {
    fuzz::Require(DecodeWindows1252(EncodeLatin1(sane)) == sane, "Latin-1 round trip");
  }
  return 0;
}
