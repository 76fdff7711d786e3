/*
 * Pins down the text helpers and code page converters byte by byte, using small literals whose
 * results can be checked by hand. Strings are treated as byte sequences that may hold zeros, so
 * such inputs are built with an explicit length; a plain literal would end at its first zero. The
 * converters meet in UTF-8: Windows-1252 and UTF-16 are decoded into it, Latin-1 and UTF-16
 * encoded from it. No state is shared between the tests, so their order is free.
 */
#include <gtest/gtest.h>

#include <optional>

#include "text/codecs.h"
#include "text/text.h"

namespace sorrelwright {
namespace {

TEST(Trim, RemovesCodes32AndBelowAtBothEndsOnly) {
  EXPECT_EQ(Trim(std::string("\0 \t a\0b \x1f", 9)), std::string("a\0b", 3));
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");  // codes 128 and up are never trimmed
  EXPECT_EQ(RightTrim("  a  "), "  a");
  EXPECT_TRUE(IsBlank(std::string("\0 \r\n", 4)));
  EXPECT_FALSE(IsBlank(" . "));
}

TEST(BlankControlChars, ReplacesEveryByteBelow33AndKeepsLength) {
  EXPECT_EQ(BlankControlChars(std::string("a\tb\nc\0d\x01\x05!", 10)), "a b c d  !");
  EXPECT_EQ(BlankControlChars("\xC3\xA9"), "\xC3\xA9");
}

TEST(LowerAscii, ChangesOnlyAToZ) {
  // '[' is the code right after 'Z', so it catches a range one too wide; C3 89 is a capital E with
  // acute in UTF-8 and keeps its case.
  EXPECT_EQ(LowerAscii("AbZ\xC3\x89["), "abz\xC3\x89[");
}

TEST(ReplaceAll, ReplacesEveryOccurrenceLeftToRight) {
  EXPECT_EQ(ReplaceAll("%0-%0", "%0", "x"), "x-x");
  // The match at index 0 is used up before the scan goes on, leaving one "a"; scanning from the
  // right would give "ab".
  EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

// An empty Expected means the text must be refused as a number.
struct TNumberCase {
  const char* Text;
  std::optional<std::int32_t> Expected;
};

class WholeNumber : public testing::TestWithParam<TNumberCase> {};

// The quotes in the failure message make leading and trailing spaces visible.
TEST_P(WholeNumber, ReadsLikeTheSystemReads) {
  EXPECT_EQ(ParseInt32(GetParam().Text), GetParam().Expected) << '"' << GetParam().Text << '"';
}

// Leading spaces are skipped, but a leading tab or a trailing space refuses the text. A sign goes
// before the hex prefix: "-$10" is -(1 * 16) = -16. "$80000000" is 2147483648, one past the
// maximum, and is refused, not wrapped to a negative. The minimum is written as a subtraction
// because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Corners, WholeNumber,
    testing::Values(TNumberCase{"0", 0}, TNumberCase{"7", 7}, TNumberCase{"007", 7},
                    TNumberCase{"+7", 7}, TNumberCase{"-1", -1}, TNumberCase{"  12", 12},
                    TNumberCase{"$0A", 10}, TNumberCase{"x1f", 31}, TNumberCase{"X1F", 31},
                    TNumberCase{"0x10", 16}, TNumberCase{"0XfF", 255}, TNumberCase{"-$10", -16},
                    TNumberCase{"2147483647", 2147483647},
                    TNumberCase{"-2147483648", -2147483647 - 1},
                    TNumberCase{"2147483648", std::nullopt}, TNumberCase{"$80000000", std::nullopt},
                    TNumberCase{"", std::nullopt}, TNumberCase{" ", std::nullopt},
                    TNumberCase{"7 ", std::nullopt}, TNumberCase{"\t7", std::nullopt},
                    TNumberCase{"A1", std::nullopt}, TNumberCase{"$", std::nullopt},
                    TNumberCase{"0x", std::nullopt}, TNumberCase{"+", std::nullopt},
                    TNumberCase{"--1", std::nullopt}, TNumberCase{"1.5", std::nullopt},
                    TNumberCase{"99999999999", std::nullopt}));

TEST(StrToIntDef, GivesTheFallbackForNoNumber) {
  EXPECT_EQ(StrToIntDef("x", 0), 0);
  EXPECT_EQ(StrToIntDef("12", 0), 12);
}

TEST(Trim, ViewsAndInPlaceTrimGiveTheSameText) {
  for (const std::string& text :
       {std::string("\0 \t a\0b \x1f", 9), std::string("   "), std::string("x"), std::string(""),
        std::string(" long text here ")}) {
    EXPECT_EQ(TrimmedView(text), Trim(text));
    EXPECT_EQ(RightTrimmedView(text), RightTrim(text));
    std::string inPlace = text;
    TrimInPlace(inPlace);
    EXPECT_EQ(inPlace, Trim(text));
  }
}

TEST(Decoding, AppendsAfterWhatTheStringHolds) {
  std::string out = "x";
  AppendWindows1252(out, "Caf\xE9");
  // The mark FE FF selects big-endian over the little-endian default passed as false, and is
  // itself not appended.
  AppendUtf16(out, std::string("\xFE\xFF\0A", 4), false);
  // The lead byte C3 ends this call unfinished, so it becomes U+FFFD here and does not wait for
  // the next append.
  AppendSanitizedUtf8(out, "o\xC3");
  AppendSanitizedUtf8(out, "\xC3\xA9");
  EXPECT_EQ(out,
            "xCaf\xC3\xA9"
            "Ao\xEF\xBF\xBD\xC3\xA9");
}

TEST(Windows1252, DecodesHighBytesAndTheUndefinedFiveAsLatin1) {
  EXPECT_EQ(DecodeWindows1252("Caf\xE9"), "Caf\xC3\xA9");
  EXPECT_EQ(DecodeWindows1252("\x80"), "\xE2\x82\xAC");  // euro sign
  EXPECT_EQ(DecodeWindows1252("\x81"), "\xC2\x81");
  EXPECT_EQ(DecodeWindows1252("\x9F"), "\xC5\xB8");  // capital Y with diaeresis, the range's top
  EXPECT_EQ(DecodeWindows1252("\xA0"), "\xC2\xA0");  // no-break space, the first Latin-1 byte
  EXPECT_EQ(DecodeWindows1252(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Latin1, FitsOnlyPrintableLatin1AndTheZeroByte) {
  EXPECT_TRUE(FitsLatin1(std::string("Caf\xC3\xA9\0x", 7)));
  EXPECT_FALSE(FitsLatin1("\xE2\x82\xAC"));  // euro: not in Latin-1
  EXPECT_FALSE(FitsLatin1("a\tb"));
  EXPECT_FALSE(FitsLatin1("\xD0\x96"));  // Cyrillic
  EXPECT_EQ(EncodeLatin1("Caf\xC3\xA9"), "Caf\xE9");
}

TEST(Utf16, DecodesBothMarksAndTheDefaultOrder) {
  // The literal is split because a hex escape takes in all hex digits that follow, and 'A' is one.
  // Bytes 16 04 read low byte first give U+0416, which is D0 96 in UTF-8.
  EXPECT_EQ(DecodeUtf16(std::string("\xFF\xFE"
                                    "A\0\x16\x04",
                                    6),
                        true),
            "A\xD0\x96");
  EXPECT_EQ(DecodeUtf16(std::string("\xFE\xFF\0A", 4), false), "A");
  EXPECT_EQ(DecodeUtf16(std::string("\0A\0B", 4), true), "AB");
  EXPECT_EQ(DecodeUtf16(std::string("A\0B", 3), false), "A");  // odd trailing byte dropped
  // A surrogate pair, and a lone surrogate that becomes U+FFFD.
  EXPECT_EQ(DecodeUtf16(std::string("\x3D\xD8\x00\xDE", 4), false), "\xF0\x9F\x98\x80");
  // These bytes are the unit D83D. Followed by DE00, as in the pair above, it gives 0x10000 + 0x3D
  // * 0x400 + 0x200 = U+1F600.
  EXPECT_EQ(DecodeUtf16(std::string("\x3D\xD8", 2), false), "\xEF\xBF\xBD");
}

TEST(Utf16, EncodesLittleEndianWithMarkAndRoundTrips) {
  EXPECT_EQ(EncodeUtf16LeWithMark("A"), std::string("\xFF\xFE"
                                                    "A\0",
                                                    4));
  for (const char* text : {"Ж", "日本語", "\xF0\x9F\x98\x80", ""}) {
    EXPECT_EQ(DecodeUtf16(EncodeUtf16LeWithMark(text), false), text);
  }
}

TEST(Utf8, ValidatesAndSanitises) {
  // EF BF BD is U+FFFD itself, so text that was already sanitised still counts as valid.
  EXPECT_TRUE(IsValidUtf8("a\xC3\xA9\xEF\xBF\xBD"));
  EXPECT_FALSE(IsValidUtf8("\xC3"));
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
  EXPECT_EQ(SanitizeUtf8("a\xFF"
                         "b"),
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
}  // namespace sorrelwright
