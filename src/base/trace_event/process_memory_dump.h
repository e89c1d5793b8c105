#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/trace_event/trace_event_argument.h"

namespace base::trace_event {

// The figures of one named user of memory.
class MemoryAllocatorDump {
 public:
  explicit MemoryAllocatorDump(std::string absolute_name);

  const std::string& absolute_name() const { return absolute_name_; }
  // The same for a name in every dump of this process, and different in another process.
  uint64_t guid() const { return guid_; }
  const TracedValue& attributes() const { return attributes_; }

  // `name` must outlive the dump. The value is kept as hexadecimal text.
  void PutScalar(const char* name, const char* units, uint64_t value);

 private:
  const std::string absolute_name_;
  const uint64_t guid_;
  TracedValue attributes_;
};

// What the providers report at one time. One thread at a time.
class ProcessMemoryDump {
 public:
  using AllocatorDumps = std::map<std::string, MemoryAllocatorDump*>;

  // The result lives as long as this dump, even when a later one takes over its name.
  MemoryAllocatorDump* NewAllocatorDump(const std::string& absolute_name);

  const AllocatorDumps& allocator_dumps() const { return by_name_; }

 private:
  AllocatorDumps by_name_;
  std::vector<std::unique_ptr<MemoryAllocatorDump>> owned_;
};

}  // namespace base::trace_event
