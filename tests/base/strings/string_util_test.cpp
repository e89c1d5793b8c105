/*
 * Checks the ASCII helpers, the splitters and the tokenizer with literals set on the edges of each
 * rule. The cases stand alone and share no state, so each expected value can be read straight from
 * its input.
 */
#include "base/strings/string_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/strings/string_split.h"
#include "base/strings/string_tokenizer.h"

namespace base {
namespace {

using testing::ElementsAre;

TEST(StringUtilTest, FindsANonAsciiCharacterAtAnyPosition) {
  constexpr size_t kLength = 19;
  EXPECT_TRUE(IsStringASCII(std::string(kLength, '\x7F')));
  EXPECT_TRUE(IsStringASCII(std::u16string(kLength, u'\x7F')));
  // Moving the bad character through all 19 indexes leaves no position unchecked. 0x7F is the last
  // ASCII value and 0x80 the first beyond it; 0x100 has a zero low byte, so a test of low bytes
  // alone would miss it.
  for (size_t i = 0; i < kLength; ++i) {
    EXPECT_FALSE(IsStringASCII(std::string(kLength, 'a').replace(i, 1, "\x80")));
    EXPECT_FALSE(IsStringASCII(std::u16string(kLength, u'a').replace(i, 1, u"\x100")));
  }
}

TEST(StringUtilTest, CollapsesAndTrims) {
  EXPECT_EQ(CollapseWhitespaceASCII("  a \t b \n c\xA0 ", false), "a b c\xA0");
  // With true, a run of whitespace holding a line break vanishes instead of becoming one space, so
  // "b \n c" gives "bc" while "a \t b" still gives "a b".
  EXPECT_EQ(CollapseWhitespaceASCII("  a \t b \n c ", true), "a bc");
  EXPECT_EQ(CollapseWhitespaceASCII(" \n ", true), "");
  EXPECT_EQ(TrimStringPiece("xyayx", "xy", TRIM_LEADING), "ayx");
  EXPECT_EQ(TrimStringPiece("xyayx", "xy", TRIM_TRAILING), "xya");
  EXPECT_EQ(TrimStringPiece("xyx", "xy", TRIM_TRAILING), "");
}

TEST(StringUtilTest, FoldsOnlyAsciiCase) {
  // '@' and '[' are the neighbours of 'A' and 'Z', so a range that is off by one would change
  // them.
  EXPECT_EQ(ToLowerASCII("@AZ[\xC9"), "@az[\xC9");
  EXPECT_TRUE(StartsWith(u"Host:", u"hOST", CompareCase::INSENSITIVE_ASCII));
  EXPECT_FALSE(StartsWith(u"Host:", u"hOST", CompareCase::SENSITIVE));
  EXPECT_FALSE(StartsWith(u"Ho", u"host", CompareCase::INSENSITIVE_ASCII));
}

TEST(StringUtilTest, StrlcpyCutsAndTerminates) {
  char buffer[4] = "xyz";
  // Size 0 leaves no room even for the terminator, so the buffer stays untouched. The result is
  // the source length, 6, in both calls; a result not below the size means the copy was cut.
  EXPECT_EQ(base::strlcpy(buffer, "abcdef", 0), 6U);
  EXPECT_STREQ(buffer, "xyz");
  EXPECT_EQ(base::strlcpy(buffer, "abcdef", sizeof buffer), 6U);
  EXPECT_STREQ(buffer, "abc");
}

TEST(StringSplitTest, KeepsOrDropsBlanksAsAsked) {
  const auto all = SplitString(",a, ,b,", ",", KEEP_WHITESPACE, SPLIT_WANT_ALL);
  EXPECT_THAT(all, ElementsAre("", "a", " ", "b", ""));
  EXPECT_EQ(JoinString(all, "--"), "--a-- --b--");
  EXPECT_THAT(SplitString(",a; , b", ",;", TRIM_WHITESPACE, SPLIT_WANT_NONEMPTY),
              ElementsAre("a", "b"));
  EXPECT_THAT(SplitString("", ",", KEEP_WHITESPACE, SPLIT_WANT_ALL), ElementsAre());
  EXPECT_TRUE(
      SplitStringT<std::u16string>(u"\u3000a\xA0,", u",", TRIM_WHITESPACE, SPLIT_WANT_NONEMPTY) ==
      std::vector<StringPiece16>{u"a"});
}

TEST(StringTokenizerTest, RespectsQuotesAndEscapes) {
  const auto tokens = [](StringPiece text, int options) {
    StringTokenizer tokenizer(text, ",");
    tokenizer.set_quote_chars("'\"");
    tokenizer.set_options(options);
    std::vector<std::string> found;
    while (tokenizer.GetNext())
      found.push_back(tokenizer.token_is_delim() ? "<" + tokenizer.token() + ">"
                                                 : tokenizer.token());
    return found;
  };
  // A quote may open inside a token, an escaped quote does not close it, and an unclosed one runs
  // to the end of the text. Empty tokens are skipped.
  EXPECT_THAT(tokens(R"(,a,,'b,"c',x'\',y'z,'open,\)", 0),
              ElementsAre("a", R"('b,"c')", R"(x'\',y'z)", R"('open,\)"));
  EXPECT_THAT(tokens("a,'b,c',", StringTokenizer::RETURN_DELIMS),
              ElementsAre("a", "<,>", "'b,c'", "<,>"));
}

}  // namespace
}  // namespace base
