#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "base/memory/ref_counted_memory.h"

namespace base::trace_event {

class ProcessMemoryDump;

// Adds up what the trace's own objects cost, by kind. A kind is the address of its name, not the
// text, and the name must outlive the record. One thread at a time.
class TraceEventMemoryOverhead {
 public:
  void Add(const char* name, size_t count, size_t allocated, size_t resident);
  void Add(const char* name, size_t allocated, size_t resident) {
    Add(name, 1, allocated, resident);
  }
  void Add(const char* name, size_t size) { Add(name, size, size); }
  void AddSharedString(const RefCountedString& string);
  // Accounts for this record itself.
  void AddOwnSize();
  // Adds everything that `other` holds.
  void Update(const TraceEventMemoryOverhead& other);

  size_t CountOf(const char* name) const;

  // One allocator dump for each kind, named "<base_name>/<kind>".
  void WriteInto(const std::string& base_name, ProcessMemoryDump* dump) const;

 private:
  struct Entry {
    const char* name = nullptr;
    size_t count = 0;
    size_t allocated = 0;
    size_t resident = 0;
  };

  std::span<const Entry> entries() const;
  Entry& EntryFor(const char* name);

  // Measuring should not itself use the heap, and there are seldom more kinds than this holds. When
  // there are, all of them move to `spilled_`.
  std::array<Entry, 16> inline_;
  size_t inline_count_ = 0;
  std::vector<Entry> spilled_;
};

}  // namespace base::trace_event
