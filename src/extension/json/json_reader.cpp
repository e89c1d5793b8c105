/*
 * Parses text into JsonCpp values and reads them back with a fallback in place of an exception.
 * ParseJson first respells fractions if the global locale's decimal sign is not a point. The keyed
 * readers find a member with JsonMember and pass it to the matching JsonAs function; those for
 * numbers and flags end in Convert, which catches JsonCpp's range errors. Calls share only the
 * reader builder, which stays unchanged once made.
 */
#include <json/reader.h>

#include <algorithm>
#include <locale>
#include <memory>

#include "extension/json/json_util.h"

namespace kbase {
namespace {

constexpr std::string_view kDigits = "0123456789";

const Json::CharReaderBuilder& ReaderBuilder() {
  // Made once, even if threads race to it, and not deleted, so code that parses while the process
  // exits still finds it.
  static const auto* const builder = [] {
    auto* made = new Json::CharReaderBuilder;
    (*made)["collectComments"] = false;
    (*made)["stackLimit"] = kMaxJsonDepth;
    return made;
  }();
  return *builder;
}

// JsonCpp reads fractions through a stream, and streams follow the host's global locale.
bool StreamsReadDecimalPoints() {
  const std::locale locale;
  return std::use_facet<std::numpunct<char>>(locale).decimal_point() == '.';
}

// The length of the string or comment with which `text` begins, else 1.
size_t OpaqueLength(std::string_view text) {
  size_t end = 1;
  if (text.starts_with("//")) {
    end = text.find_first_of("\r\n");
  } else if (text.starts_with("/*")) {
    end = std::min(text.find("*/", 2), text.size()) + 2;
  } else if (text.starts_with('"')) {
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    ++end;
  }
  return std::min(end, text.size());
}

std::string_view TakeDigits(std::string_view& text) {
  const std::string_view digits = text.substr(0, text.find_first_not_of(kDigits));
  text.remove_prefix(digits.size());
  return digits;
}

// Takes "e-12" or the like off the front of `text`; 0 if there is none.
int64_t TakeExponent(std::string_view& text) {
  // The cap times ten still fits in 64 bits, so a long row of digits cannot overflow the exponent.
  constexpr int64_t kBeyondAnyDouble = int64_t{1} << 40;
  if (!text.starts_with('e') && !text.starts_with('E')) return 0;
  const bool negative = text.substr(1).starts_with('-');
  text.remove_prefix(negative || text.substr(1).starts_with('+') ? 2 : 1);
  int64_t exponent = 0;
  for (const char digit : TakeDigits(text)) {
    exponent = std::min(exponent * 10 + (digit - '0'), kBeyondAnyDouble);
  }
  return negative ? -exponent : exponent;
}

// Spells 1.25 as 125e-2, which means the same in every locale.
std::string WithoutDecimalPoints(std::string_view text) {
  std::string result;
  while (!text.empty()) {
    // Strings and comments are copied whole below, so a point seen here after a digit belongs to a
    // number.
    if (text.front() == '.' && !result.empty() && kDigits.find(result.back()) != kDigits.npos) {
      text.remove_prefix(1);
      const std::string_view fraction = TakeDigits(text);
      // In 1.25e3 the fraction has two digits, so the exponent becomes 3 - 2 = 1 and the text
      // 125e1.
      const int64_t exponent = TakeExponent(text) - static_cast<int64_t>(fraction.size());
      result.append(fraction).append("e").append(std::to_string(exponent));
    } else {
      const size_t length = OpaqueLength(text);
      result += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return result;
}

// Null is turned away first, since JsonCpp would read it as 0. As an int, 2.7 gives 2 and true
// gives 1, while 3000000000 throws and gives the fallback.
template <typename T>
T Convert(const Json::Value& value, T (Json::Value::*convert)() const, T fallback) {
  if (!value.isNumeric() && !value.isBool()) return fallback;
  try {
    return (value.*convert)();
  } catch (const Json::Exception&) {
    return fallback;  // Out of range.
  }
}

}  // namespace

bool ParseJson(std::string_view text, Json::Value* root, std::string* error) {
  Json::Value parsed;
  bool valid = false;
  try {
    std::string respelled;
    // `respelled` is declared outside the condition because `text` views it until the parse is
    // done.
    if (!StreamsReadDecimalPoints()) text = respelled = WithoutDecimalPoints(text);
    const std::unique_ptr<Json::CharReader> reader(ReaderBuilder().newCharReader());
    valid = reader->parse(text.data(), text.data() + text.size(), &parsed, error);
  } catch (const std::exception& failure) {
    // Nesting beyond the stack limit arrives as an exception, not as a false result.
    if (error) *error = failure.what();
  }
  *root = valid ? std::move(parsed) : Json::Value();
  return valid;
}

bool ParseJsonObject(std::string_view text, Json::Value* root) {
  // ParseJson has already nulled `root` if it failed; the reset below is for valid text such as
  // [1].
  if (ParseJson(text, root) && root->isObject()) return true;
  *root = Json::Value();
  return false;
}

const Json::Value* FindJsonMember(const Json::Value& object, std::string_view key) {
  // JsonCpp's find throws on a value such as an array, hence the test. The key goes as a range, so
  // it needs no ending zero.
  return object.isObject() ? object.find(key.data(), key.data() + key.size()) : nullptr;
}

const Json::Value& JsonMember(const Json::Value& object, std::string_view key) {
  const Json::Value* member = FindJsonMember(object, key);
  return member ? *member : Json::Value::nullSingleton();
}

std::string JsonAsString(const Json::Value& value, std::string_view fallback) {
  // JsonCpp would give "" for null. Numbers and flags pass: 5 gives "5" and true gives "true".
  if (value.isNull() || value.isArray() || value.isObject()) return std::string(fallback);
  return value.asString();
}

bool JsonAsBool(const Json::Value& value, bool fallback) {
  return Convert(value, &Json::Value::asBool, fallback);
}

int32_t JsonAsInt(const Json::Value& value, int32_t fallback) {
  return Convert(value, &Json::Value::asInt, fallback);
}

uint32_t JsonAsUInt(const Json::Value& value, uint32_t fallback) {
  return Convert(value, &Json::Value::asUInt, fallback);
}

int64_t JsonAsInt64(const Json::Value& value, int64_t fallback) {
  return Convert(value, &Json::Value::asInt64, fallback);
}

uint64_t JsonAsUInt64(const Json::Value& value, uint64_t fallback) {
  return Convert(value, &Json::Value::asUInt64, fallback);
}

double JsonAsDouble(const Json::Value& value, double fallback) {
  return Convert(value, &Json::Value::asDouble, fallback);
}

std::string JsonString(const Json::Value& object, std::string_view key, std::string_view fallback) {
  // A missing member arrives as null, so it and an explicit null both end in the fallback.
  return JsonAsString(JsonMember(object, key), fallback);
}

bool JsonBool(const Json::Value& object, std::string_view key, bool fallback) {
  return JsonAsBool(JsonMember(object, key), fallback);
}

int32_t JsonInt(const Json::Value& object, std::string_view key, int32_t fallback) {
  return JsonAsInt(JsonMember(object, key), fallback);
}

uint32_t JsonUInt(const Json::Value& object, std::string_view key, uint32_t fallback) {
  return JsonAsUInt(JsonMember(object, key), fallback);
}

int64_t JsonInt64(const Json::Value& object, std::string_view key, int64_t fallback) {
  return JsonAsInt64(JsonMember(object, key), fallback);
}

uint64_t JsonUInt64(const Json::Value& object, std::string_view key, uint64_t fallback) {
  return JsonAsUInt64(JsonMember(object, key), fallback);
}

double JsonDouble(const Json::Value& object, std::string_view key, double fallback) {
  return JsonAsDouble(JsonMember(object, key), fallback);
}

std::vector<std::string> JsonAsStrings(const Json::Value& array) {
  std::vector<std::string> texts;
  if (!array.isArray()) return texts;
  for (const Json::Value& element : array) {
    // Other elements are skipped, so positions can shift: ["a", 1, "b"] gives two texts.
    if (element.isString()) texts.push_back(element.asString());
  }
  return texts;
}

}  // namespace kbase
