#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core_basics/pack.h"
#include "kiv/kstd/optional.h"
#include "kiv/kstd/string.h"

namespace v2 {

// Builds the tag map of a request from V2 values:
//
//   TagWriter().text(kTag, tag).number(kLimit, limit).writeTo(pack);
//
// The bytes are those of a base::core::Property with the same puts: the tags in ascending order,
// each once, with the value that it was given last.
class TagWriter {
 public:
  TagWriter() { entries_.reserve(kExpectedTags); }

  TagWriter& text(uint32_t tag, std::string_view value) {
    entries_.emplace_back(tag, std::string(value));
    return *this;
  }
  TagWriter& textIfAny(uint32_t tag, std::string_view value) {
    return value.empty() ? *this : text(tag, value);
  }
  // A value that is set is written even when it is empty.
  TagWriter& textIfSet(uint32_t tag, const kstd::optional<kstd::string>& value) {
    return value ? text(tag, *value) : *this;
  }
  TagWriter& flag(uint32_t tag, bool value) { return text(tag, value ? "1" : "0"); }
  TagWriter& number(uint32_t tag, uint64_t value);
  // An absent value is written as zero.
  TagWriter& fraction(uint32_t tag, const kstd::optional<double>& value);

  void writeTo(kbase::Pack& pack) const;

 private:
  static constexpr size_t kExpectedTags = 32;

  // In the order of the puts.
  std::vector<std::pair<uint32_t, std::string>> entries_;
};

}  // namespace v2
