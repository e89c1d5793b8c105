#include "core_basics/property.h"

#include "base/strings/string_number_conversions.h"

namespace base::core {
namespace {

template <typename Number, typename Parse>
Number ReadNumber(const std::string* text, Number absent, Parse parse) {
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

}  // namespace base::core
