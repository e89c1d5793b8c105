/*
 * Builds named sets of memory figures, which the dump owns in a list and looks up by name.
 */
#include "base/trace_event/process_memory_dump.h"

#include <utility>

#include "base/hash.h"
#include "base/strings/stringprintf.h"
#include "base/trace_event/trace_log.h"

namespace base::trace_event {

// The guid hashes process id and name together, such as "12:malloc". It must read the member,
// already initialized by then, because the parameter has been moved from.
MemoryAllocatorDump::MemoryAllocatorDump(std::string absolute_name)
    : absolute_name_(std::move(absolute_name)),
      guid_(HashMetricName(
          StringPrintf("%d:%s", TraceLog::GetInstance()->process_id(), absolute_name_.c_str()))) {}

void MemoryAllocatorDump::PutScalar(const char* name, const char* units, uint64_t value) {
  attributes_.OpenDictionary(name);
  attributes_.SetString("type", "scalar");
  attributes_.SetString("units", units);
  // Hexadecimal without a prefix: 4096 becomes "1000".
  attributes_.SetString("value", StringPrintf("%" PRIx64, value));
  attributes_.CloseDictionary();
}

MemoryAllocatorDump* ProcessMemoryDump::NewAllocatorDump(const std::string& absolute_name) {
  owned_.push_back(std::make_unique<MemoryAllocatorDump>(absolute_name));
  return by_name_[absolute_name] = owned_.back().get();
}

}  // namespace base::trace_event
