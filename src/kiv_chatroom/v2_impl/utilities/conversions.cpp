/*
 * Turns library strings into standard ones and reads numbers independently of the process locale.
 * Both number readers pass their C function to parseNumber(), which turns its error signals into
 * exceptions.
 */
#include "kiv_chatroom/v2_impl/utilities/conversions.h"

#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace v2 {
namespace {

// The host may have chosen a locale with a decimal comma.
locale_t plainLocale() {
  // Created on first use and kept for the life of the process, since later calls share it.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

template <typename Convert>
auto parseNumber(const std::string& text, const char* name, Convert convert) {
  char* end = nullptr;
  // The C functions set errno only on failure, so an old ERANGE would look like an overflow.
  errno = 0;
  const auto number = convert(text.c_str(), &end);
  if (end == text.c_str())
    throw std::invalid_argument(std::string("invalid ") + name + " argument");
  if (errno == ERANGE) throw std::out_of_range(std::string(name) + " argument out of range");
  return number;
}

}  // namespace

std::vector<std::string> toStdStringVector(const kstd::vector<kstd::string>& texts) {
  std::vector<std::string> result;
  result.reserve(texts.size());
  for (const kstd::string& text : texts) result.push_back(kstd::toStdString(text));
  return result;
}

uint64_t parseUInt64(const std::string& text) {
  return parseNumber(text, "stoull", [](const char* start, char** end) {
    return strtoull_l(start, end, 10, plainLocale());
  });
}

double parseDouble(const std::string& text) {
  return parseNumber(text, "stod", [](const char* start, char** end) {
    return strtod_l(start, end, plainLocale());
  });
}

}  // namespace v2
