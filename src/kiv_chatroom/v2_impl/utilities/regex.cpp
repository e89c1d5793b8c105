/*
 * Runs ECMAScript patterns on the PCRE2 engine. Regex::compile() translates the escapes whose
 * meaning differs and compiles the result. For each search or replacement a Matcher matches
 * against a repaired copy of the text but takes its output from the original, which works because
 * both have the same offsets. Its next() moves from match to match, and gaveUp() tells an engine
 * error from the plain end of the matches.
 */
#include "kiv_chatroom/v2_impl/utilities/regex.h"

// Must stand before the include: it makes the generic PCRE2 names stand for the 8-bit functions
// and types, such as the pcre2_real_code_8 that the header declares.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "base/strings/utf_string_conversion_utils.h"
#include "extension/log/log.h"

namespace v2 {
namespace {

// These give the engine's syntax the meaning that it has in ECMAScript.
constexpr uint32_t kCompileOptions = PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_DOLLAR_ENDONLY |
                                     PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF;
// In kibibytes, as the engine expects: 65536 KiB, or 64 MiB.
constexpr uint32_t kHeapLimitKiB = 64 * 1024;

template <typename T>
using Handle = std::unique_ptr<T, void (*)(T*)>;

template <typename T>
Handle<T> own(T* handle, void (*release)(T*)) {
  // The PCRE2 create functions used here return null when memory runs out.
  if (!handle) throw std::bad_alloc();
  return {handle, release};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// In ECMAScript "\v" is one character, and an escaped letter without a meaning is that letter. The
// engine has meanings of its own for these.
std::string translateEscapes(std::string_view pattern) {
  constexpr std::string_view kSharedEscapes = "bBcdDfknrsStuwWx";
  std::string result;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A lone backslash at the end is passed on, and the engine rejects the pattern.
    if (pattern[i] != '\\' || i + 1 == pattern.size()) {
      result += pattern[i];
      continue;
    }
    // Both characters are consumed together, so in an escaped backslash followed by "v" the "v"
    // stays a plain letter.
    const char escaped = pattern[++i];
    if (escaped == 'v') {
      result += "\\x0b";
    } else if (isLetter(escaped) && kSharedEscapes.find(escaped) == std::string_view::npos) {
      result += escaped;
    } else {
      result += {'\\', escaped};
    }
  }
  return result;
}

// The engine needs valid UTF-8. A stand-in for each bad byte keeps all offsets as they are.
std::string withStandInsForBadBytes(std::string_view text) {
  constexpr char kSubstitute = '\x1a';
  constexpr size_t kLongestSequence = 4;
  std::string result(text);
  for (size_t i = 0; i < text.size(); ++i) {
    // The window ends with the text, so a sequence cut off at the end counts as bad.
    const auto available = static_cast<int32_t>(std::min(text.size() - i, kLongestSequence));
    int32_t last = 0;
    uint32_t codePoint = 0;
    if (base::ReadUnicodeCharacter(&text[i], available, &last, &codePoint)) {
      // `last` is the offset of the character's final byte; the loop's own increment then steps to
      // the next character.
      i += static_cast<size_t>(last);
    } else {
      result[i] = kSubstitute;
    }
  }
  return result;
}

// Walks over the matches of one pattern in one text.
class Matcher {
 public:
  Matcher(const pcre2_code* code, std::string_view text)
      : code_(code),
        text_(text),
        subject_(withStandInsForBadBytes(text)),
        data_(own(pcre2_match_data_create_from_pattern(code, nullptr), pcre2_match_data_free)),
        context_(own(pcre2_match_context_create(nullptr), pcre2_match_context_free)),
        offsets_(pcre2_get_ovector_pointer(data_.get())) {
    pcre2_set_heap_limit(context_.get(), kHeapLimitKiB);
  }

  bool next() {
    // An empty match at the end of the text moves the position one past the size, and that ends
    // the walk.
    if (position_ > subject_.size()) return false;
    // The engine may skip its UTF-8 check because the subject was repaired and the position always
    // lies on a character boundary.
    const int result =
        pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject_.data()), subject_.size(),
                    position_, PCRE2_NO_UTF_CHECK, data_.get(), context_.get());
    if (result < 0) {
      gaveUp_ = result != PCRE2_ERROR_NOMATCH;
      if (gaveUp_) KLOG_WAR("[Regex] gave up on a text of {0} bytes: {1}", text_.size(), result);
      return false;
    }
    // After an empty match the search must move on by one character, or it would find the same
    // match forever. Replacing "x*" by "-" in "ab" matches at 0, 1 and 2 and gives "-a-b-".
    position_ = end() > begin() ? end() : afterCharacterAt(end());
    return true;
  }

  bool gaveUp() const { return gaveUp_; }
  size_t begin() const { return offsets_[0]; }
  size_t end() const { return offsets_[1]; }

  void appendExpanded(std::string_view format, std::string& out) const {
    while (!format.empty()) {
      // A dollar sign that starts no reference is copied as it is, as is one at the very end.
      const size_t used = format.size() > 1 && format[0] == '$' ? appendReference(format, out) : 0;
      if (used == 0) out += format[0];
      format.remove_prefix(std::max<size_t>(used, 1));
    }
  }

 private:
  size_t afterCharacterAt(size_t offset) const {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are skipped.
    do {
      ++offset;
    } while (offset < subject_.size() && (subject_[offset] & 0xC0) == 0x80);
    return offset;
  }

  std::string_view group(size_t number) const {
    // The offsets come in pairs, start and end, with the whole match as group 0. A group that took
    // no part is unset and expands to nothing.
    const size_t first = offsets_[2 * number];
    return first == PCRE2_UNSET ? "" : text_.substr(first, offsets_[2 * number + 1] - first);
  }

  // `format` starts with a dollar sign. Answers the length of the reference, or 0 if it is none.
  size_t appendReference(std::string_view format, std::string& out) const {
    switch (format[1]) {
      case '$':
        out += '$';
        return 2;
      case '&':
        out += group(0);
        return 2;
      case '`':
        out += text_.substr(0, begin());
        return 2;
      case '\'':
        out += text_.substr(end());
        return 2;
      default:
        return isDigit(format[1]) ? appendGroup(format, out) : 0;
    }
  }

  // Two digits count only when they name a group.
  size_t appendGroup(std::string_view format, std::string& out) const {
    // The engine's count includes the whole match, hence the subtraction.
    const size_t lastGroup = pcre2_get_ovector_count(data_.get()) - 1;
    size_t number = format[1] - '0';
    size_t length = 2;
    // With three groups, "$12" is group 1 followed by the character "2"; with twelve or more it is
    // group 12.
    if (format.size() > 2 && isDigit(format[2]) && number * 10 + (format[2] - '0') <= lastGroup) {
      number = number * 10 + (format[2] - '0');
      length = 3;
    }
    if (number == 0 || number > lastGroup) return 0;
    out += group(number);
    return length;
  }

  const pcre2_code* const code_;
  const std::string_view text_;
  const std::string subject_;
  const Handle<pcre2_match_data> data_;
  const Handle<pcre2_match_context> context_;
  const PCRE2_SIZE* const offsets_;
  size_t position_ = 0;
  bool gaveUp_ = false;
};

}  // namespace

std::optional<Regex> Regex::compile(std::string_view pattern) {
  const auto context = own(pcre2_compile_context_create(nullptr), pcre2_compile_context_free);
  // A dot matches neither a carriage return nor a line feed.
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);

  const std::string translated = translateEscapes(pattern);
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                    kCompileOptions, &error, &errorOffset, context.get());
  if (!code) return std::nullopt;
  return Regex(std::shared_ptr<pcre2_code>(code, pcre2_code_free));
}

bool Regex::search(std::string_view text) const { return Matcher(code_.get(), text).next(); }

void Regex::replace(std::string& text, std::string_view format) const {
  Matcher matcher(code_.get(), text);
  std::string result;
  size_t copied = 0;
  while (matcher.next()) {
    result.append(text, copied, matcher.begin() - copied);
    matcher.appendExpanded(format, result);
    copied = matcher.end();
  }
  // The matcher views `text` while it runs, so the text is replaced only after the last match. If
  // the engine gave up, the partial result is dropped and the text stays as it was.
  if (!matcher.gaveUp()) text = std::move(result.append(text, copied));
}

}  // namespace v2
