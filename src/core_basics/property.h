#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core_basics/pack.h"

namespace base::core {

// The general wire record: a map from numeric tags to byte strings, with numbers kept as decimal
// text. Every put replaces what the tag held.
class Property : public kbase::Marshallable {
 public:
  using TagMap = std::map<uint32_t, std::string>;

  Property() = default;
  Property(std::initializer_list<TagMap::value_type> entries) : tags_(entries) {}

  void marshal(kbase::Pack& pack) const override;
  // Adds to the entries already held. Those read before a fault stay.
  void unmarshal(const kbase::Unpack& unpack) override;

  // Copies every entry of `other` over this record's.
  void merge(const TagMap& other);
  void merge(const Property& other) { merge(other.tags_); }
  // Removes the tags that hold the same value in `other`.
  void remove_unchanged(const Property& other);

  void put_int32(uint32_t tag, int32_t value);
  void put_uint32(uint32_t tag, uint32_t value);
  void put_int64(uint32_t tag, int64_t value);
  void put_uint64(uint32_t tag, uint64_t value);
  // Six decimals behind a point, whatever the locale.
  void put_double(uint32_t tag, double value);
  void put_string(uint32_t tag, std::string value) { tags_[tag] = std::move(value); }
  // A null pointer leaves the tag as it was.
  void put_string(uint32_t tag, const char* value);

  std::string get_string(uint32_t tag, std::string_view absent = {}) const;
  // The number getters read as base::StringToUint64 and its kin do: the leading digits count, a
  // text without any is 0, and a number out of range is the nearest limit.
  uint64_t get_uint64(uint32_t tag, uint64_t absent = 0) const;
  int64_t get_int64(uint32_t tag, int64_t absent = 0) const;
  int32_t get_int32(uint32_t tag, int32_t absent = 0) const;

  // The tag's value without a copy; null when the tag is absent.
  const std::string* find(uint32_t tag) const;
  bool has(uint32_t tag) const { return tags_.contains(tag); }
  // Makes an empty entry when the tag is absent.
  std::string& operator[](uint32_t tag) { return tags_[tag]; }
  void erase(uint32_t tag) { tags_.erase(tag); }
  void clear() { tags_.clear(); }

  bool empty() const { return tags_.empty(); }
  size_t size() const { return tags_.size(); }
  const TagMap& tags() const { return tags_; }

  bool operator==(const Property& other) const { return tags_ == other.tags_; }

 private:
  TagMap tags_;
};

// A record read in place from the bytes of a packet, which must outlive it: what Property reads,
// with the same rules (a repeated tag keeps its last value; numbers read as Property reads them),
// but no value is copied and no entry allocated unless the record is unusually large.
class PropertyView {
 public:
  PropertyView() = default;
  PropertyView(const PropertyView&) = delete;
  PropertyView& operator=(const PropertyView&) = delete;

  // Adds to the entries already held. Those read before a fault stay.
  void unmarshal(const kbase::Unpack& unpack);

  std::string get_string(uint32_t tag, std::string_view absent = {}) const;
  uint64_t get_uint64(uint32_t tag, uint64_t absent = 0) const;
  int64_t get_int64(uint32_t tag, int64_t absent = 0) const;

  // The tag's value; null when the tag is absent.
  const std::string_view* find(uint32_t tag) const;
  bool has(uint32_t tag) const { return find(tag) != nullptr; }
  size_t size() const { return size_; }

 private:
  using Entry = std::pair<uint32_t, std::string_view>;
  static constexpr size_t kInlineEntries = 40;

  // Tags below this are found through `places_`, while there are few enough entries to number.
  static constexpr uint32_t kIndexedTags = 64;
  static constexpr size_t kMostIndexedEntries = 255;

  Entry* begin() { return more_.empty() ? inline_.data() : more_.data(); }
  const Entry* begin() const { return more_.empty() ? inline_.data() : more_.data(); }
  void put(uint32_t tag, std::string_view value);
  void reindex();

  // In the order of their tags.
  std::array<Entry, kInlineEntries> inline_;
  std::vector<Entry> more_;  // Takes over from `inline_` once it is full.
  size_t size_ = 0;
  // One more than the entry's place for each tag below kIndexedTags; 0 when it is absent.
  std::array<uint8_t, kIndexedTags> places_{};
};

}  // namespace base::core
