/*
 * Writes JsonCpp values as text, compact or styled. Both forms come from one recursive walk that
 * appends to a single string; `styled_` alters only the line breaks, the tabs and the spaces
 * around the colon. AddValue picks the branch by type, and AddArray and AddObject call it again
 * for their elements, one level deeper.
 */
#include <json/writer.h>

#include <algorithm>
#include <charconv>

#include "extension/json/json_util.h"

namespace kbase {
namespace {

// Bytes above ASCII fail this whether char is signed or not, and so go to JsonCpp's escaper.
bool StandsForItself(char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; }

// Gives the same bytes as JsonCpp's writers. Those set up a stream and copy every member name for
// each text, which would be the largest cost of delivering a message.
class Writer {
 public:
  static std::string Write(const Json::Value& value, bool styled) {
    Writer writer(styled);
    // size() counts elements and is 0 for a scalar, so null or 7 reserves nothing.
    if (value.size() > 0) writer.text_.reserve(kUsualSize);
    writer.AddValue(value, 0);
    return std::move(writer.text_);
  }

 private:
  static constexpr size_t kUsualSize = 512;

  explicit Writer(bool styled) : styled_(styled) {}

  void AddValue(const Json::Value& value, size_t depth) {
    switch (value.type()) {
      case Json::intValue:
        return AddInteger(value.asInt64());
      case Json::uintValue:
        return AddInteger(value.asUInt64());
      case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        value.getString(&begin, &end);
        return AddString({begin, end});
      }
      case Json::arrayValue:
        return AddArray(value, depth);
      case Json::objectValue:
        return AddObject(value, depth);
      case Json::nullValue:
        text_ += "null";
        return;
      case Json::realValue:
      case Json::booleanValue:
        text_ += value.asString();
        return;
    }
  }

  void AddInteger(auto number) {
    // The longest 64-bit number takes 20 characters, so to_chars cannot run out of room.
    char digits[24];
    text_.append(digits, std::to_chars(digits, std::end(digits), number).ptr);
  }

  void AddString(std::string_view text) {
    if (std::ranges::all_of(text, StandsForItself)) {
      text_ += '"';
      text_ += text;
      text_ += '"';
    } else {
      // JsonCpp does the escaping. Of its ways to quote, only a writer gets past a zero byte.
      Json::FastWriter escaper;
      // Without this a line feed would follow each escaped text.
      escaper.omitEndingLineFeed();
      text_ += escaper.write(Json::Value(text.data(), text.data() + text.size()));
    }
  }

  void AddArray(const Json::Value& array, size_t depth) {
    text_ += '[';
    const Json::ArrayIndex size = array.size();
    for (Json::ArrayIndex i = 0; i < size; ++i) {
      if (i > 0) text_ += ',';
      BreakLine(depth + 1);
      AddValue(array[i], depth + 1);
    }
    // An empty array stays "[]"; a styled [1] is broken after the opening bracket and again here.
    if (size > 0) BreakLine(depth);
    text_ += ']';
  }

  void AddObject(const Json::Value& object, size_t depth) {
    text_ += '{';
    bool first = true;
    for (auto member = object.begin(), end = object.end(); member != end; ++member) {
      if (!first) text_ += ',';
      first = false;
      BreakLine(depth + 1);
      const char* name_end = nullptr;
      const char* name = member.memberName(&name_end);
      AddString({name, name_end});
      text_ += styled_ ? " : " : ":";
      // Styled, a member that has elements starts on a new line under its name, at the name's
      // depth; scalars and empty containers stay beside the name.
      if (member->size() > 0) BreakLine(depth + 1);
      AddValue(*member, depth + 1);
    }
    if (!first) BreakLine(depth);
    text_ += '}';
  }

  void BreakLine(size_t depth) {
    if (!styled_) return;
    text_ += '\n';
    text_.append(depth, '\t');
  }

  const bool styled_;
  std::string text_;
};

}  // namespace

std::string ToCompactJson(const Json::Value& value) { return Writer::Write(value, false); }

std::string ToCompactJsonLine(const Json::Value& value) { return ToCompactJson(value) + '\n'; }

std::string ToStyledJson(const Json::Value& value) { return Writer::Write(value, true) + '\n'; }

}  // namespace kbase
