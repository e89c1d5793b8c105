#pragma once

#include <cstdint>

namespace base::trace_event {

class ProcessMemoryDump;

enum class MemoryDumpLevelOfDetail : uint32_t { kLight = 0, kDetailed = 1 };

struct MemoryDumpArgs {
  MemoryDumpLevelOfDetail level_of_detail = MemoryDumpLevelOfDetail::kLight;
};

// Something that can describe its use of memory.
class MemoryDumpProvider {
 public:
  virtual ~MemoryDumpProvider() = default;

  virtual bool DumpMemoryInto(const MemoryDumpArgs& args, ProcessMemoryDump* dump) = 0;
  virtual void OnHeapProfilingSwitched(bool /*enabled*/) {}
};

}  // namespace base::trace_event
