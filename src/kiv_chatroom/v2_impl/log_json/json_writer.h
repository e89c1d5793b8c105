#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "kiv/kstd/function.h"
#include "kiv/kstd/optional.h"
#include "kiv/kstd/shared_ptr.h"
#include "kiv/kstd/string.h"
#include "kiv/kstd/unordered_map.h"

namespace v2 {

struct V2KIVMessageAttachment;

// How one member is written.
struct JsonFlags {
  // An empty text or list is left out, or else written as null.
  bool skipWhenEmpty = false;
  bool nullWhenEmpty = false;
  // A record's fields go straight into the enclosing object.
  bool flatten = false;
};

// Writes compact JSON for the log. Each operation takes the member's name, which is empty inside an
// array and at the top level. Unbalanced use throws std::runtime_error.
class JsonWriter {
 public:
  // Once the text is longer than `limit` bytes the rest is dropped, for a caller that will cut it.
  explicit JsonWriter(size_t limit = std::string::npos);
  ~JsonWriter();

  std::string text() const;

  // Writes any value in the form of its type: a flag, a number, a text, a list, or a record for
  // which there is a toJson(). An absent optional is left out, and a callback is true when set.
  template <typename T>
  void write(std::string_view name, const T& value, JsonFlags flags = {}) {
    if constexpr (std::is_same_v<T, bool>) {
      writeBool(name, value);
    } else if constexpr (std::is_enum_v<T>) {
      write(name, static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
      writeDouble(name, value);
    } else if constexpr (std::is_signed_v<T>) {
      writeSigned(name, value);
    } else if constexpr (std::is_unsigned_v<T>) {
      writeUnsigned(name, value);
    } else if constexpr (std::is_same_v<T, kstd::string>) {
      writeKstdString(name, value, flags);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      writeString(name, value, flags);
    } else if constexpr (requires { value.begin(); }) {
      writeList(name, value, flags);
    } else {
      writeRecord(name, value, flags);
    }
  }

  template <typename T>
  void write(std::string_view name, const kstd::optional<T>& value, JsonFlags flags = {}) {
    if (value) write(name, *value, flags);
  }

  template <typename Signature>
  void write(std::string_view name, const kstd::function<Signature>& callback) {
    writeBool(name, static_cast<bool>(callback));
  }

  void write(std::string_view name, const kstd::unordered_map<kstd::string, kstd::string>& map);

  // Left out when absent, or not of the class that its type number names.
  void write(std::string_view name, const kstd::shared_ptr<V2KIVMessageAttachment>& attachment,
             JsonFlags flags = {});

  // Tells only whether the secret is empty.
  void writeMasked(std::string_view name, std::string_view secret);

  // Both answer whether anything was written. The second stops at the first NUL.
  bool writeString(std::string_view name, std::string_view text, JsonFlags flags = {});
  bool writeKstdString(std::string_view name, const kstd::string& text, JsonFlags flags = {}) {
    return writeString(name, text.c_str(), flags);
  }

  void writeNull(std::string_view name, JsonFlags flags = {});
  void writeKey(std::string_view name);
  void startObject(std::string_view name = {});
  void endObject();
  void startArray(std::string_view name = {});
  void endArray();

 private:
  struct Output;

  // Once the limit has been passed nothing more is written, so a list or a record is not even
  // looked at.
  template <typename List>
  void writeList(std::string_view name, const List& list, JsonFlags flags) {
    if (isFull()) return;
    if (list.empty() && (flags.skipWhenEmpty || flags.nullWhenEmpty)) return writeNull(name, flags);
    startArray(name);
    for (const auto& element : list) write({}, element);
    endArray();
  }

  template <typename Record>
  void writeRecord(std::string_view name, const Record& record, JsonFlags flags) {
    if (isFull()) return;
    if (!flags.flatten) startObject(name);
    toJson(*this, record);
    if (!flags.flatten) endObject();
  }

  void writeBool(std::string_view name, bool value);
  void writeSigned(std::string_view name, int64_t value);
  void writeUnsigned(std::string_view name, uint64_t value);
  void writeDouble(std::string_view name, double value);

  // Writes the name of a value. False when the limit has been passed.
  bool beginValue(std::string_view name);
  bool isFull() const;

  const std::unique_ptr<Output> output_;
};

}  // namespace v2
