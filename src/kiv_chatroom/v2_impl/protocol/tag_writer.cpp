#include "kiv_chatroom/v2_impl/protocol/tag_writer.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>
#include <vector>

#include "base/strings/string_number_conversions.h"

namespace v2 {

TagWriter& TagWriter::number(uint32_t tag, uint64_t value) {
  entries_.emplace_back(tag, std::to_string(value));
  return *this;
}

TagWriter& TagWriter::fraction(uint32_t tag, const kstd::optional<double>& value) {
  entries_.emplace_back(tag, base::DoubleToString(value.value_or(0)));
  return *this;
}

void TagWriter::writeTo(kbase::Pack& pack) const {
  // The places of the entries, sorted by tag and then by place, so that one tag's values keep the
  // order of their puts.
  std::array<uint32_t, kExpectedTags> few;
  std::vector<uint32_t> many(entries_.size() > few.size() ? entries_.size() : 0);
  uint32_t* const order = many.empty() ? few.data() : many.data();
  std::iota(order, order + entries_.size(), 0u);
  const auto tag = [&](size_t at) { return entries_[order[at]].first; };
  std::sort(order, order + entries_.size(), [&](uint32_t a, uint32_t b) {
    return std::pair(entries_[a].first, a) < std::pair(entries_[b].first, b);
  });

  // Of the values given to one tag, the last one counts.
  const auto last = [&](size_t at) { return at + 1 == entries_.size() || tag(at + 1) != tag(at); };
  uint32_t count = 0;
  for (size_t at = 0; at < entries_.size(); ++at) count += last(at) ? 1 : 0;
  pack.push_varint(count);
  for (size_t at = 0; at < entries_.size(); ++at) {
    if (last(at)) pack.push_varint(tag(at)).push_varstr(entries_[order[at]].second);
  }
}

}  // namespace v2
