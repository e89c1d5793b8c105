/*
 * Packs and unpacks the property map and the dataset that extends it. Reading must take the fields
 * in the order in which they were written, since no field names are packed with them.
 */
#include "core/document/doc_dataset.h"

#include <utility>

namespace base::core {

void MapProperty::marshal(kbase::Pack& pack) const {
  pack.push_uint32(static_cast<uint32_t>(properties.size()));
  for (const auto& [key, property] : properties) {
    pack.push_varstr(key);
    property.marshal(pack);
  }
}

void MapProperty::unmarshal(const kbase::Unpack& unpack) {
  // The map is not cleared first, so unpacking into a filled one merges the entries.
  for (uint32_t count = unpack.pop_uint32(); count > 0; --count) {
    std::string key = unpack.pop_varstr();
    Property property;
    property.unmarshal(unpack);
    properties.insert_or_assign(std::move(key), std::move(property));
  }
}

Property MapProperty::Get(const std::string& key) const {
  const auto found = properties.find(key);
  return found == properties.end() ? Property() : found->second;
}

}  // namespace base::core

namespace base::extension {

void DocDataset::marshal(kbase::Pack& pack) const {
  pack.push_uint8(persistent).push_uint8(extra).push_uint8(local);
  MapProperty::marshal(pack);
}

void DocDataset::unmarshal(const kbase::Unpack& unpack) {
  // Any byte but 0 reads as true.
  persistent = unpack.pop_uint8() != 0;
  extra = unpack.pop_uint8() != 0;
  local = unpack.pop_uint8() != 0;
  MapProperty::unmarshal(unpack);
}

}  // namespace base::extension
