#include "base/strings/stringprintf.h"

#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "base/strings/string_number_conversions.h"
#include "base/strings/utf_string_conversions.h"

namespace base {
namespace {

constexpr int kStackBufferSize = 1024;
constexpr int kMaxBufferSize = 32 * 1024 * 1024;

// vsnprintf on a copy of the arguments, with only the calling thread in the "C" locale meanwhile.
[[gnu::format(printf, 3, 0)]] int Format(char* buffer, size_t size, const char* format,
                                         va_list arguments) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  const locale_t hosts_locale = uselocale(c_locale);
  va_list copy;
  va_copy(copy, arguments);
  const int length = vsnprintf(buffer, size, format, copy);
  va_end(copy);
  uselocale(hosts_locale);
  return length;
}

// "%s" or "%c" with the flags, width and precision in `options`, which count UTF-16 units.
std::u16string FormatWideText(StringPiece16 text, std::string_view options) {
  const size_t point = options.find('.');
  if (point != std::string_view::npos) {
    unsigned precision = 0;
    StringToUint(options.substr(point + 1), &precision);
    text = text.substr(0, precision);
  }
  int64_t width = 0;  // Negative when the text goes to the left.
  StringToInt64(options, &width);
  const size_t wanted = std::abs(std::clamp<int64_t>(width, -kMaxBufferSize, kMaxBufferSize));
  std::u16string padded(text);
  if (padded.size() < wanted)
    padded.insert(width < 0 ? padded.size() : 0, wanted - padded.size(), u' ');
  return padded;
}

// The C library has no printf for UTF-16, so it gets the conversions one at a time. `conversion`
// runs from the "%" to the letter.
std::optional<std::u16string> FormatWide(const std::string& conversion, va_list* arguments) {
  const char letter = conversion.back();
  const std::string_view options = std::string_view(conversion).substr(1);
  const auto next = [&]<typename T>(T) {
    return ASCIIToUTF16(StringPrintf(conversion.c_str(), va_arg(*arguments, T)));
  };
  const auto is_one_of = [letter](std::string_view letters) {
    return letters.find(letter) != std::string_view::npos;
  };

  if (letter == '%') return u"%";
  if (letter == 's') {
    const auto* text = va_arg(*arguments, const char16_t*);
    return FormatWideText(text ? text : u"(null)", options);
  }
  if (letter == 'c') {
    const auto unit = static_cast<char16_t>(va_arg(*arguments, int));
    return FormatWideText(StringPiece16(&unit, 1), options);
  }
  if (letter == 'p') return next(static_cast<void*>(nullptr));
  if (is_one_of("aAeEfFgG")) return next(double{});
  if (!is_one_of("diouxX")) return std::nullopt;
  return options.find_first_of("ljzt") == std::string_view::npos ? next(int{}) : next(int64_t{});
}

std::u16string FormatWideV(StringPiece16 format, va_list* arguments) {
  std::u16string result;
  for (size_t percent; (percent = format.find(u'%')) != StringPiece16::npos;) {
    result += format.substr(0, percent);
    const size_t letter = format.find_first_not_of(u"-+ #.0123456789hljzt", percent + 1);
    if (letter == StringPiece16::npos) return {};
    const auto text =
        FormatWide(UTF16ToUTF8(format.substr(percent, letter + 1 - percent)), arguments);
    if (!text) return {};
    result += *text;
    format.remove_prefix(letter + 1);
  }
  result += format;
  return result.size() < kMaxBufferSize ? result : std::u16string();
}

}  // namespace

void StringAppendV(std::string* destination, const char* format, va_list arguments) {
  char on_stack[kStackBufferSize];
  const int length = Format(on_stack, sizeof on_stack, format, arguments);
  if (length < 0 || length >= kMaxBufferSize) return;
  if (length < kStackBufferSize) {
    destination->append(on_stack, length);
    return;
  }
  // Not into the destination, which an argument may point at.
  std::string on_heap(length, '\0');
  if (Format(on_heap.data(), on_heap.size() + 1, format, arguments) == length)
    *destination += on_heap;
}

void StringAppendF(std::string* destination, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  StringAppendV(destination, format, arguments);
  va_end(arguments);
}

std::string StringPrintf(const char* format, ...) {
  std::string result;
  va_list arguments;
  va_start(arguments, format);
  StringAppendV(&result, format, arguments);
  va_end(arguments);
  return result;
}

const std::string& SStringPrintf(std::string* destination, const char* format, ...) {
  std::string result;
  va_list arguments;
  va_start(arguments, format);
  StringAppendV(&result, format, arguments);
  va_end(arguments);
  return *destination = std::move(result);
}

std::u16string StringPrintf(const char16_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::u16string result = FormatWideV(format, &arguments);
  va_end(arguments);
  return result;
}

}  // namespace base
