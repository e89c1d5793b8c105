/*
 * Shared shortcuts for the tracing tests: they add events to the process-wide log, end a trace and
 * collect its events, and turn events, values and memory dumps into forms that are easy to
 * compare. A test normally starts the log, adds events, and then calls FinishTrace once.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/threading/platform_thread.h"
#include "base/trace_event/process_memory_dump.h"
#include "base/trace_event/trace_log.h"

namespace base::trace_event {

using Texts = std::vector<std::string>;

inline TraceLog& Log() { return *TraceLog::GetInstance(); }

inline int ThisThread() { return static_cast<int>(PlatformThread::CurrentId()); }

// Packs a pointer into an argument value. Nothing is copied here, so the text must live until the
// value has been used.
inline uint64_t Address(const char* text) { return reinterpret_cast<uintptr_t>(text); }

inline TraceConfig Only(const char* category) {
  // The pattern goes into both lists so that it also admits matching groups that are disabled by
  // default.
  return TraceConfig({.included = {category}, .enabled_despite_default = {category}});
}

// An event of the calling thread, with id 1 and bind id 2.
inline TraceEventHandle AddEvent(char phase, const char* group, const char* name,
                                 const TraceArguments& arguments = {}, uint32_t flags = 0) {
  // The handle that comes back has a chunk_seq of 0 when nothing was recorded, which tests use to
  // detect a stopped trace.
  return Log().AddTraceEventWithThreadIdAndTimestamp(
      phase, TraceLog::GetCategoryGroupEnabled(group), name, 1, 2, ThisThread(), TimeTicks::Now(),
      arguments, flags);
}

// Ends the trace, and answers its events by name.
inline std::map<std::string, std::vector<TraceEvent>> FinishTrace() {
  std::map<std::string, std::vector<TraceEvent>> events;
  const auto buffer = Log().FinishForTesting();
  while (const TraceBufferChunk* chunk = buffer->NextChunk()) {
    // Copies each event out, since the buffer goes out of scope on return. Events with the same
    // name keep the order in which the buffer yields them.
    for (const TraceEvent& event : chunk->events()) events[event.facts().name].push_back(event);
  }
  return events;
}

inline std::string Readable(const TraceEvent& event) {
  std::string text;
  event.AppendReadable(&text);
  return text;
}

inline std::string JsonOf(const ConvertableToTraceFormat& value) {
  std::string json;
  value.AppendJson(&json);
  return json;
}

// A figure of one allocator dump; -1 when the dump lacks it.
inline int64_t Scalar(const ProcessMemoryDump& dump, const std::string& name,
                      const std::string& figure) {
  const auto found = dump.allocator_dumps().find(name);
  if (found == dump.allocator_dumps().end()) return -1;
  const auto attributes = found->second->attributes().ToValueTree();
  const Value* value = nullptr;
  std::string hexadecimal;
  // The dot makes Get step into the figure's own dictionary. Its number is stored as hexadecimal
  // text, so "40" comes back as 64. A figure that is absent or not a string also gives -1.
  if (!attributes->Get(figure + ".value", &value) || !value->GetAsString(&hexadecimal)) return -1;
  return std::stoll(hexadecimal, nullptr, 16);
}

}  // namespace base::trace_event
