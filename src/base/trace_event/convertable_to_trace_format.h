#pragma once

#include <string>

#include "base/trace_event/trace_event_memory_overhead.h"

namespace base::trace_event {

// An event's argument that writes its own JSON. It is built on one thread and then only read, by
// the events that share it.
class ConvertableToTraceFormat {
 public:
  virtual ~ConvertableToTraceFormat() = default;

  virtual void AppendJson(std::string* out) const = 0;
  virtual void EstimateMemory(TraceEventMemoryOverhead* overhead) const {
    overhead->Add("ConvertableToTraceFormat(Unknown)", sizeof *this);
  }
};

}  // namespace base::trace_event
