/*
 * Keeps a small table of object counts and byte totals, and writes it out as allocator dumps.
 * EntryFor finds or makes the row that Add increases, at first in a fixed array and later in a
 * vector. Code that reads the rows goes through entries(), which picks the one in use.
 */
#include "base/trace_event/trace_event_memory_overhead.h"

#include <algorithm>

#include "base/bits.h"
#include "base/trace_event/process_memory_dump.h"

namespace base::trace_event {
namespace {

// How the heap is taken to hand out a string's buffer.
constexpr size_t kHeapGranularity = 16;
constexpr size_t kSmallestBuffer = 32;

}  // namespace

void TraceEventMemoryOverhead::Add(const char* name, size_t count, size_t allocated,
                                   size_t resident) {
  Entry& entry = EntryFor(name);
  entry.count += count;
  entry.allocated += allocated;
  entry.resident += resident;
}

void TraceEventMemoryOverhead::AddSharedString(const RefCountedString& string) {
  // A capacity of 40 counts as 48 bytes. One of 15 is rounded to 16 and then raised to the
  // smallest buffer, 32.
  const size_t buffer = AlignUp(string.data().capacity(), kHeapGranularity);
  Add("RefCountedString", sizeof string);
  Add("std::string", sizeof(std::string) + std::max(buffer, kSmallestBuffer));
}

void TraceEventMemoryOverhead::AddOwnSize() {
  Add("TraceEventMemoryOverhead", sizeof *this + spilled_.size() * sizeof(Entry));
}

void TraceEventMemoryOverhead::Update(const TraceEventMemoryOverhead& other) {
  for (const Entry& entry : other.entries()) {
    Add(entry.name, entry.count, entry.allocated, entry.resident);
  }
}

size_t TraceEventMemoryOverhead::CountOf(const char* name) const {
  for (const Entry& entry : entries()) {
    // Compares addresses, so the caller has to pass the very constant that was given to Add. A
    // kind not recorded counts as 0.
    if (entry.name == name) return entry.count;
  }
  return 0;
}

void TraceEventMemoryOverhead::WriteInto(const std::string& base_name,
                                         ProcessMemoryDump* dump) const {
  for (const Entry& entry : entries()) {
    MemoryAllocatorDump* const figures = dump->NewAllocatorDump(base_name + '/' + entry.name);
    figures->PutScalar("size", "bytes", entry.allocated);
    figures->PutScalar("resident_size", "bytes", entry.resident);
    figures->PutScalar("object_count", "objects", entry.count);
  }
}

std::span<const TraceEventMemoryOverhead::Entry> TraceEventMemoryOverhead::entries() const {
  if (!spilled_.empty()) return spilled_;
  return {inline_.data(), inline_count_};
}

// The reference is good only until the next new kind, which may make the vector grow and move its
// rows.
TraceEventMemoryOverhead::Entry& TraceEventMemoryOverhead::EntryFor(const char* name) {
  if (spilled_.empty()) {
    for (Entry& entry : std::span(inline_.data(), inline_count_)) {
      if (entry.name == name) return entry;
    }
    if (inline_count_ < inline_.size()) return inline_[inline_count_++] = Entry{name};
    // The 17th kind brings all 16 rows over. From then on the array is out of date, and a
    // non-empty vector is the sign not to read it.
    spilled_.assign(inline_.begin(), inline_.end());
  }
  const auto found = std::ranges::find(spilled_, name, &Entry::name);
  return found != spilled_.end() ? *found : spilled_.emplace_back(Entry{name});
}

}  // namespace base::trace_event
