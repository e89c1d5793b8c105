#include "core_basics/property.h"

#include <algorithm>

#include "base/strings/string_number_conversions.h"

namespace base::core {
namespace {

template <typename Number, typename Text, typename Parse>
Number ReadNumber(const Text* text, Number absent, Parse parse) {
  if (!text) return absent;
  Number number = 0;
  parse(*text, &number);
  return number;
}

}  // namespace

void Property::marshal(kbase::Pack& pack) const {
  pack.push_varint(static_cast<uint32_t>(tags_.size()));
  for (const auto& [tag, value] : tags_) pack.push_varint(tag).push_varstr(value);
}

void Property::unmarshal(const kbase::Unpack& unpack) {
  for (uint32_t count = unpack.pop_varint(); count > 0; --count) {
    const uint32_t tag = unpack.pop_varint();
    // Tags arrive in ascending order, so the end is nearly always the place.
    tags_.insert_or_assign(tags_.end(), tag, unpack.pop_varstr_view());
  }
}

void Property::merge(const TagMap& other) {
  for (const auto& [tag, value] : other) tags_[tag] = value;
}

void Property::remove_unchanged(const Property& other) {
  std::erase_if(tags_, [&other](const TagMap::value_type& entry) {
    const std::string* value = other.find(entry.first);
    return value && *value == entry.second;
  });
}

void Property::put_int32(uint32_t tag, int32_t value) { put_int64(tag, value); }
void Property::put_uint32(uint32_t tag, uint32_t value) { put_uint64(tag, value); }
void Property::put_int64(uint32_t tag, int64_t value) { tags_[tag] = std::to_string(value); }
void Property::put_uint64(uint32_t tag, uint64_t value) { tags_[tag] = std::to_string(value); }

void Property::put_double(uint32_t tag, double value) { tags_[tag] = DoubleToString(value); }

void Property::put_string(uint32_t tag, const char* value) {
  if (value) tags_[tag] = value;
}

std::string Property::get_string(uint32_t tag, std::string_view absent) const {
  const std::string* value = find(tag);
  return value ? *value : std::string(absent);
}

uint64_t Property::get_uint64(uint32_t tag, uint64_t absent) const {
  return ReadNumber(find(tag), absent, [](auto& text, auto* out) { StringToUint64(text, out); });
}

int64_t Property::get_int64(uint32_t tag, int64_t absent) const {
  return ReadNumber(find(tag), absent, [](auto& text, auto* out) { StringToInt64(text, out); });
}

int32_t Property::get_int32(uint32_t tag, int32_t absent) const {
  return ReadNumber(find(tag), absent, [](auto& text, auto* out) { StringToInt(text, out); });
}

const std::string* Property::find(uint32_t tag) const {
  const auto entry = tags_.find(tag);
  return entry == tags_.end() ? nullptr : &entry->second;
}

void PropertyView::unmarshal(const kbase::Unpack& unpack) {
  for (uint32_t count = unpack.pop_varint(); count > 0; --count) {
    const uint32_t tag = unpack.pop_varint();
    put(tag, unpack.pop_varstr_view());
  }
}

void PropertyView::put(uint32_t tag, std::string_view value) {
  Entry* const first = begin();
  // Tags arrive in ascending order, so the end is nearly always the place.
  Entry* place = first + size_;
  const bool atEnd = size_ == 0 || place[-1].first < tag;
  if (!atEnd) {
    place = std::lower_bound(first, place, tag, [](const Entry& entry, uint32_t wanted) {
      return entry.first < wanted;
    });
    if (place->first == tag) {
      place->second = value;
      return;
    }
  }
  const auto at = static_cast<size_t>(place - first);
  if (more_.empty() && size_ < kInlineEntries) {
    std::move_backward(place, first + size_, first + size_ + 1);
    *place = {tag, value};
  } else {
    if (more_.empty()) more_.assign(first, first + size_);
    more_.insert(more_.begin() + static_cast<std::ptrdiff_t>(at), {tag, value});
  }
  ++size_;
  if (!atEnd) {
    reindex();
  } else if (tag < kIndexedTags && size_ <= kMostIndexedEntries) {
    places_[tag] = static_cast<uint8_t>(size_);
  }
}

void PropertyView::reindex() {
  places_.fill(0);
  if (size_ > kMostIndexedEntries) return;
  const Entry* const first = begin();
  for (size_t at = 0; at < size_ && first[at].first < kIndexedTags; ++at) {
    places_[first[at].first] = static_cast<uint8_t>(at + 1);
  }
}

const std::string_view* PropertyView::find(uint32_t tag) const {
  const Entry* const first = begin();
  if (tag < kIndexedTags && size_ <= kMostIndexedEntries) {
    const uint8_t place = places_[tag];
    return place ? &first[place - 1].second : nullptr;
  }
  const Entry* const last = first + size_;
  const Entry* entry = std::lower_bound(
      first, last, tag, [](const Entry& entry, uint32_t wanted) { return entry.first < wanted; });
  return entry != last && entry->first == tag ? &entry->second : nullptr;
}

std::string PropertyView::get_string(uint32_t tag, std::string_view absent) const {
  const std::string_view* value = find(tag);
  return std::string(value ? *value : absent);
}

uint64_t PropertyView::get_uint64(uint32_t tag, uint64_t absent) const {
  return ReadNumber(find(tag), absent, [](auto& text, auto* out) { StringToUint64(text, out); });
}

int64_t PropertyView::get_int64(uint32_t tag, int64_t absent) const {
  return ReadNumber(find(tag), absent, [](auto& text, auto* out) { StringToInt64(text, out); });
}

}  // namespace base::core
