#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core_basics/pack.h"
#include "core_basics/property.h"

namespace base::core {

// Properties by key. Packed as a 32-bit count, then each key and its property.
struct MapProperty : kbase::Marshallable {
  void marshal(kbase::Pack& pack) const override;
  // An entry replaces an earlier one of the same key.
  void unmarshal(const kbase::Unpack& unpack) override;

  // An empty property for an absent key.
  Property Get(const std::string& key) const;

  std::map<std::string, Property> properties;
};

}  // namespace base::core

namespace base::extension {

// One dataset of the user document. Packed as its three stored flags, then the map.
struct DocDataset : core::MapProperty {
  void marshal(kbase::Pack& pack) const override;
  void unmarshal(const kbase::Unpack& unpack) override;

  bool modified = false;  // Not stored.
  bool persistent = false;
  bool extra = false;
  bool local = false;   // Goes to the plain file instead of the enciphered one.
  uint64_t number = 0;  // Not stored.
};

using DocDatasets = std::map<std::string, DocDataset>;

}  // namespace base::extension
