#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/synchronization/lock.h"
#include "base/time/time.h"

namespace base::trace_event {

class TraceEvent;

// What the trace log knows of the threads that have reported events. Any thread; the log's own lock
// may be held.
class TracedThreads {
 public:
  // Notes the calling thread's present name.
  void NoteCurrentThread();

  // By thread id: all the names that the thread has had, joined by ",".
  std::map<int, std::string> names() const;

  // The line that echoes an event: coloured by thread, indented by the events that are open on it,
  // and for an end with the duration. `event` is null when it was not recorded.
  std::string ConsoleLine(char phase, TimeTicks timestamp, const TraceEvent* event);

 private:
  mutable Lock lock_;
  std::map<int, std::string> names_;
  std::map<int, std::vector<TimeTicks>> begin_times_;
  std::map<std::string, int> colours_;
};

}  // namespace base::trace_event
