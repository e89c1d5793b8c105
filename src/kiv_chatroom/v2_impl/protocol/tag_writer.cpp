#include "kiv_chatroom/v2_impl/protocol/tag_writer.h"

#include <utility>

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

void TagWriter::writeTo(kbase::Pack& pack) {
  // Insertion keeps the order of the values of one tag, and the puts nearly always come in the
  // order of their tags.
  for (size_t at = 1; at < entries_.size(); ++at) {
    for (size_t place = at; place > 0 && entries_[place - 1].first > entries_[place].first;
         --place) {
      std::swap(entries_[place - 1], entries_[place]);
    }
  }
  // Of the values given to one tag, the last one counts.
  const auto last = [&](size_t at) {
    return at + 1 == entries_.size() || entries_[at + 1].first != entries_[at].first;
  };
  uint32_t count = 0;
  for (size_t at = 0; at < entries_.size(); ++at) count += last(at) ? 1 : 0;
  pack.push_varint(count);
  for (size_t at = 0; at < entries_.size(); ++at) {
    if (last(at)) pack.push_varint(entries_[at].first).push_varstr(entries_[at].second);
  }
}

}  // namespace v2
