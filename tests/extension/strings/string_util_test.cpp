/*
 * Checks text helpers against small inputs with exact results. The cases sit at the edges: empty
 * separators, embedded NUL bytes, odd lengths, bytes above ASCII and an output that is also an
 * input. Literals with the s suffix keep their NUL bytes, which a plain C string would end at.
 */
#include "extension/strings/string_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "extension/strings/encoding.h"

namespace kbase {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using namespace std::string_literals;

TEST(TextHelpersTest, ReplacesWithoutSearchingReplacedText) {
  struct Case {
    std::string find, replace, subject, expected;
    int count;
  };
  // Matching resumes behind the inserted text: in "aaa" the first "aa" becomes "xyz" and the lone
  // "a" left over no longer matches, which gives "xyza" and a count of 1.
  for (Case c : {Case{"\\", "/", "a\\b\\c", "a/b/c", 2}, Case{"a", "aa", "aaa", "aaaaaa", 3},
                 Case{"aa", "xyz", "aaa", "xyza", 1}, Case{"ab", "", "abab", "", 2},
                 Case{"", "x", "ab", "ab", 0}, Case{"c", "x", "ab", "ab", 0}}) {
    EXPECT_EQ(StringReplaceAll(c.find, c.replace, c.subject), c.count);
    EXPECT_EQ(c.subject, c.expected);
  }
}

TEST(TextHelpersTest, SplitsIntoNonEmptyPieces) {
  std::list<std::string> tokens = {"stale"};
  EXPECT_EQ(StringTokenize(",,a;,b,", ",;", tokens), 2);
  EXPECT_THAT(tokens, ElementsAre("a", "b"));
  EXPECT_THAT(StringTokenize("abc", ""), ElementsAre("abc"));
  EXPECT_THAT(StringTokenize("", ","), IsEmpty());

  std::vector<std::string> pieces;
  // The separator counts as a whole, so the single bars in "a|b" and "c|" stay.
  SplitString("||a|b||||c|", "||", pieces);
  EXPECT_THAT(pieces, ElementsAre("a|b", "c|"));
  // An empty separator yields no piece here, whereas StringTokenize returns the whole text.
  SplitString("abc", "", pieces);
  EXPECT_THAT(pieces, IsEmpty());
}

TEST(TextHelpersTest, ReadsHexUpToTheFirstBadPair) {
  EXPECT_EQ(BinaryToHexString("\0\xAB\xFF"s), "00abff");
  // "12g4" keeps the byte before the bad pair, and "123" drops its unpaired last digit.
  const std::pair<std::string, std::string> cases[] = {
      {"00ABff", "\0\xAB\xFF"s}, {"0g12", ""}, {"12g4", "\x12"}, {"123", "\x12"}, {"-1", ""}};
  for (const auto& [hex, bytes] : cases) EXPECT_EQ(HexStringToBinary(hex), bytes) << hex;
}

TEST(TextHelpersTest, TouchesOnlyAsciiWhenTrimmingAndLowering) {
  EXPECT_EQ(StringTrim("\t  x y \r\n"), "x y");
  EXPECT_EQ(StringTrim("\x1D\x1EÄ"), "\x1EÄ");
  EXPECT_EQ(StringTrim(" \n"), "");
  EXPECT_EQ(MakeLowerString("ÄBC"), "Äbc");
  EXPECT_EQ(MakeLowerString(u"ÄAZ["), u"Äaz[");
  EXPECT_EQ(UTF16ToUTF8(UTF8ToUTF16("é😀\0hidden"s)), "é😀");
}

TEST(TextHelpersTest, FormatsIntoItsOwnArgument) {
  std::string text = "inner";
  // The argument points into the string being written, so it must be read in full before text
  // changes.
  EXPECT_EQ(StringPrintf(text, "<%s>", text.c_str()), "<inner>");
  EXPECT_EQ(text, "<inner>");
}

TEST(TextHelpersTest, Encodes) {
  EXPECT_EQ(Base64Encode(""), "");
  EXPECT_EQ(Base64Encode("\xFB\xFF\0A"s), "+/8AQQ==");
  EXPECT_EQ(UrlEncode("a-Z_9.~ /&é"), "a-Z_9.~%20%2F%26%C3%A9");
}

}  // namespace
}  // namespace kbase
