#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core_basics/property.h"
#include "kiv/kstd/optional.h"
#include "kiv/kstd/string.h"

namespace v2 {

// Builds the tag map of a request from V2 values:
//
//   TagWriter().text(kTag, tag).number(kLimit, limit).writeTo(pack);
class TagWriter {
 public:
  TagWriter& text(uint32_t tag, std::string_view value) {
    map_.put_string(tag, std::string(value));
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
  TagWriter& number(uint32_t tag, uint64_t value) {
    map_.put_uint64(tag, value);
    return *this;
  }
  // An absent value is written as zero.
  TagWriter& fraction(uint32_t tag, const kstd::optional<double>& value) {
    map_.put_double(tag, value.value_or(0));
    return *this;
  }

  void writeTo(kbase::Pack& pack) const { map_.marshal(pack); }

 private:
  base::core::Property map_;
};

}  // namespace v2
