/*
 * Tests the conversions between text and numbers, UTF-8 and UTF-16, printf-style formatting,
 * Base64 and two hashes, mostly with tables of inputs. Besides the result, many cases pin what a
 * failed call leaves in its output, which differs by function: number parsers usually store what
 * they could read, UTF conversions store replacement characters, and Base64 decoding leaves the
 * old content. The locale test runs in a child process, because it changes state that belongs to
 * the whole process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "base/base64.h"
#include "base/hash.h"
#include "base/strings/string_number_conversions.h"
#include "base/strings/stringprintf.h"
#include "base/strings/utf_string_conversions.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace base {
namespace {

// Put in the output before each parse, so that a case can tell "wrote 0" from "wrote nothing".
constexpr int kUntouched = 77;

template <typename Number>
struct ParseCase {
  StringPiece text;
  bool valid;
  Number value;
};

template <typename Number>
void ExpectParses(bool (*parse)(StringPiece, Number*),
                  std::initializer_list<ParseCase<Number>> cases) {
  for (const auto& c : cases) {
    Number value = kUntouched;
    EXPECT_EQ(parse(c.text, &value), c.valid) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(NumberParsingTest, IsStrictButLeavesItsBestEffort) {
  // A failed parse still stores a value: 42 for "42x", the maximum on overflow, 0 when there is no
  // digit. A minus sign for an unsigned number is the exception and leaves the output alone.
  ExpectParses(StringToUint64, {{"18446744073709551615", true, UINT64_MAX},
                                {"18446744073709551616", false, UINT64_MAX},
                                {"+042", true, 42},
                                {" 42", false, 42},
                                {"42 ", false, 42},
                                {"42x", false, 42},
                                {" -1", false, kUntouched},
                                {"", false, 0},
                                {"+", false, 0}});
  // After an overflow the limit stays even if a bad character follows. Only one sign is taken, so
  // "+-1" has no digits and gives 0.
  ExpectParses(StringToInt, {{"-2147483648", true, INT_MIN},
                             {"-2147483649", false, INT_MIN},
                             {"-99999999999x", false, INT_MIN},
                             {"2147483647", true, INT_MAX},
                             {"2147483648", false, INT_MAX},
                             {"-7x", false, -7},
                             {"+-1", false, 0},
                             {"-", false, 0}});
  ExpectParses(
      HexStringToUInt,
      {{"0xFF", true, 255}, {"ff", true, 255}, {"0x", false, 0}, {"100000000", false, UINT32_MAX}});
}

TEST(UtfConversionTest, RoundTripsEveryLengthOfSequence) {
  // Takes the first and last code points of several encoded lengths, such as U+0080 and U+07FF for
  // two bytes, and ends at U+10FFFF. U+FFFE is not a character but is still valid to encode.
  const std::string utf8 =
      "plain ascii \x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBE\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF";
  const std::u16string utf16 = u"plain ascii \x7F\x80\x7FF\x800\xFFFE\xD83D\xDE00\xDBFF\xDFFF";
  std::u16string wide = u"stale";
  EXPECT_TRUE(UTF8ToUTF16(utf8.data(), utf8.size(), &wide));
  EXPECT_TRUE(wide == utf16);
  EXPECT_EQ(UTF16ToUTF8(utf16), utf8);
}

// An overlong form such as C0 80 is replaced as a whole, and a further 80 after it gets a mark of
// its own. FE cannot lead a sequence, so FE 80 gives two marks. ED A0 80 encodes a surrogate and
// F4 90 80 80 lies above U+10FFFF; each gives one.
TEST(UtfConversionTest, ReplacesEachMalformedSequenceOnce) {
  // "?" stands for U+FFFD.
  const std::pair<StringPiece, std::u16string> cases[] = {
      {"\x80\xBF", u"??"},        {"\xFE\x80", u"??"},
      {"\xC0\x80z", u"?z"},       {"\xC0\x80\x80", u"??"},
      {"\xE0\x9F\xBF", u"?"},     {"\xE2\x82z", u"?z"},
      {"z\xE2\x82", u"z?"},       {"\xED\xA0\x80", u"?"},
      {"\xF4\x90\x80\x80", u"?"}, {"\xFC\x84\x80\x80\x80\x80z", u"?z"},
  };
  for (auto [utf8, expected] : cases) {
    std::replace(expected.begin(), expected.end(), u'?', u'\uFFFD');
    std::u16string wide;
    EXPECT_FALSE(UTF8ToUTF16(utf8.data(), utf8.size(), &wide));
    EXPECT_TRUE(wide == expected) << testing::PrintToString(utf8);
  }

  // A low half alone, a high half before an ordinary character, and a high half at the very end.
  const std::u16string lone_halves = u"\xDE00z\xD83Dz\xD83D";
  std::string utf8;
  EXPECT_FALSE(UTF16ToUTF8(lone_halves.data(), lone_halves.size(), &utf8));
  EXPECT_EQ(utf8, "\uFFFDz\uFFFDz\uFFFD");
}

TEST(StringPrintfTest, GrowsUpToItsLimit) {
  // With its terminator a text of 1023 characters fills 1024 bytes exactly, so the three lengths
  // lie on both sides of that size.
  for (const int length : {1023, 1024, 1025}) {
    std::string text = "kept";
    StringAppendF(&text, "%*d", length, 7);
    EXPECT_EQ(text, "kept" + std::string(length - 1, ' ') + "7");
  }
  // About 33.5 million characters are over the limit, and the result is empty instead of cut
  // short.
  EXPECT_TRUE(StringPrintf("%*d", 32 << 20, 7).empty());
  std::string text = "old";
  // The target is also an argument, so the new text must be complete before the old one is
  // overwritten.
  EXPECT_EQ(SStringPrintf(&text, "%s %" PRIu64, text.c_str(), UINT64_MAX),
            "old 18446744073709551615");
  EXPECT_EQ(DoubleToString(1.5), "1.500000");
}

TEST(StringPrintfDeathTest, WritesAPointInAHostThatWritesACommaAndLeavesItsLocaleAlone) {
  const auto format_in_comma_locale = [] {
    {
      // Has to go out of scope before _exit, which runs no destructors and would leave the folder
      // on disk.
      const kiv_test::TempDir folder;
      kiv_test::WriteFile(folder / "charmap",
                          "<code_set_name> ASCII\nCHARMAP\n<U002C> \\x2c\nEND CHARMAP\n");
      kiv_test::WriteFile(folder / "source",
                          "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\ngrouping "
                          "-1\nEND LC_NUMERIC\n");
      kiv_test::RunCommand("cd '" + folder.path() +
                           "' && localedef -c -f ./charmap -i ./source ./comma 2>&1");
      setenv("LOCPATH", folder.path().c_str(), 1);
      setlocale(LC_NUMERIC, "comma");
    }
    // Goes to stderr, because that is the stream a death test matches. The comma in the second
    // number proves that the locale was really loaded and is still set after our own conversion.
    fprintf(stderr, "ours %s, the host's %.1f", DoubleToString(1.5).c_str(), 1.5);
    _exit(0);
  };
  EXPECT_EXIT(format_in_comma_locale(), testing::ExitedWithCode(0),
              "ours 1\\.500000, the host's 1,5");
}

TEST(StringPrintfTest, FormatsUtf16) {
  // Here %s takes UTF-16, as %ls does. A precision of 1 cuts "ab" to "a", which is then padded to
  // three places.
  EXPECT_EQ(UTF16ToUTF8(StringPrintf(u"\u4E2D %-3ls|%3.1s|%c %04d %llx %.1f%%", u"\u6587", u"ab",
                                     u'\u00E9', -5, 1ULL << 40, 2.5)),
            "\u4E2D \u6587  |  a|\u00E9 -005 10000000000 2.5%");
  // %n is refused, so nothing is written through the null pointer.
  EXPECT_TRUE(StringPrintf(u"bad %n", nullptr).empty());
}

TEST(Base64Test, DecodesOnlyStrictInput) {
  // In "QR==" the R carries four bits beyond the one byte, and they are dropped: strictness covers
  // length, alphabet and padding, not these leftover bits.
  const std::pair<StringPiece, StringPiece> valid[] = {
      {"", ""}, {"TWFu", "Man"}, {"QR==", "A"}, {"TWFu+/8=", "Man\xFB\xFF"}};
  std::string output = "stale";
  for (const auto& [text, bytes] : valid) {
    EXPECT_TRUE(Base64Decode(text, &output));
    EXPECT_EQ(output, bytes);
  }
  for (const char* text :
       {"QQ=", "Q Q=", "A===", "AB=C", "TWFu====", "QQ==QQ==", "-_8=", "TWF\xFF"}) {
    output = "untouched";
    EXPECT_FALSE(Base64Decode(text, &output)) << text;
    EXPECT_EQ(output, "untouched");
  }
}

TEST(HashTest, MetricNamesHashToTheStartOfTheirSha1Digest) {
  EXPECT_EQ(HashMetricName(""), 0x0d4b6b5eeea339daU);
  EXPECT_EQ(HashMetricName("abc"), 0x6a810647363e99a9U);
  // At 56 characters the padding and length no longer fit into the first 64-byte block, so a
  // second one is hashed.
  EXPECT_EQ(HashMetricName("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            0x6ed23b1c443e9884U);
}

TEST(HashTest, SuperFastHashDependsOnEveryByte) {
  EXPECT_EQ(SuperFastHash(nullptr, 4), 0U);
  EXPECT_EQ(SuperFastHash("a", 0), 0U);
  // Lengths from 1 to 8 cover each remainder after division by four, with and without a full word
  // in front.
  for (int length = 1; length <= 8; ++length) {
    const std::vector<char> data(length, 'a');
    for (int i = 0; i < length; ++i) {
      std::vector<char> changed = data;
      // Differs from 'a' in the top bit alone, 0xE1 against 0x61, so a hash that lost that bit
      // would be caught.
      changed[i] = '\xE1';
      EXPECT_NE(SuperFastHash(changed.data(), length), SuperFastHash(data.data(), length));
    }
  }
}

}  // namespace
}  // namespace base
