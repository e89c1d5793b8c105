/*
 * Keeps the names of threads that report events and formats the console echo of those events.
 * Names gather per thread id as events arrive, and the log reads them when a trace ends. The echo
 * keeps a stack of begin times per thread, which gives both the indentation and the durations. One
 * lock guards all three maps.
 */
#include "base/trace_event/traced_threads.h"

#include <algorithm>

#include "base/strings/string_split.h"
#include "base/strings/stringprintf.h"
#include "base/threading/thread_id_name_manager.h"
#include "base/trace_event/trace_event_record.h"

namespace base::trace_event {
namespace {

// The terminal's colours between black and white.
constexpr int kColourCount = 6;

thread_local const char* t_noted_name = nullptr;

}  // namespace

void TracedThreads::NoteCurrentThread() {
  const PlatformThreadId id = PlatformThread::CurrentId();
  const char* const name = ThreadIdNameManager::GetInstance()->GetName(id);
  // An unchanged name pointer ends the call before the lock is needed.
  if (name == t_noted_name || *name == '\0') return;
  t_noted_name = name;

  AutoLock lock(lock_);
  std::string& joined = names_[static_cast<int>(id)];
  // Whole names are compared, so "io" is still added after "audio", giving "audio,io".
  const auto earlier = SplitString(joined, ",", KEEP_WHITESPACE, SPLIT_WANT_NONEMPTY);
  if (std::ranges::find(earlier, name) != earlier.end()) return;
  if (!earlier.empty()) joined += ',';
  joined += name;
}

std::map<int, std::string> TracedThreads::names() const {
  AutoLock lock(lock_);
  return names_;
}

std::string TracedThreads::ConsoleLine(char phase, TimeTicks timestamp, const TraceEvent* event) {
  const int thread_id =
      event ? event->facts().thread_id : static_cast<int>(PlatformThread::CurrentId());
  AutoLock lock(lock_);
  std::vector<TimeTicks>& open = begin_times_[thread_id];
  TimeDelta duration;
  // Popping before the indent, and pushing after it, puts a begin and its end at the same depth.
  if (phase == kPhaseEnd && !open.empty()) {
    duration = timestamp - open.back();
    open.pop_back();
  }

  const std::string& name = names_[thread_id];
  // The seventh name gets 6 % 6 + 1 = 1, the first colour again.
  const int next_colour = static_cast<int>(colours_.size()) % kColourCount + 1;
  const int colour = colours_.try_emplace(name, next_colour).first->second;

  std::string line = StringPrintf("%s: \033[0;3%dm", name.c_str(), colour);
  for (size_t depth = 0; depth < open.size(); ++depth) line += "| ";
  if (event) event->AppendReadable(&line);
  if (phase == kPhaseEnd) StringAppendF(&line, " (%.3f ms)", duration.InMillisecondsF());
  line += "\033[0;m";

  if (phase == kPhaseBegin) open.push_back(timestamp);
  return line;
}

}  // namespace base::trace_event
