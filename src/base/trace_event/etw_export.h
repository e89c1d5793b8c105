#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "base/strings/string_piece.h"
#include "base/trace_event/trace_types.h"
#include "platform/system_tracing.h"

namespace base::trace_event {

// Mirrors trace events to the system's event tracer, as records of eight texts: the name, the
// phase, and name and value of three arguments. The library never switches it on. Any thread.
class EtwExport {
 public:
  // The first call registers the provider. Null once the at-exit manager has unregistered it.
  static EtwExport* GetInstance();

  static bool AcceptsCategoryGroup(StringPiece group);

  // These write only while the export is on and a listener wants the provider's events.
  static void AddEvent(char phase, const char* name, const TraceArguments& arguments);
  static void EchoEndEvent(const char* name);

  EtwExport();

  // `category` must have an entry in the table. The trace log sees the change when it next computes
  // its flags.
  void ExportForTesting(StringPiece category);

 private:
  using Record = std::array<const char*, 8>;

  static void OnControl(const platform::SystemTracing::Control& control, void* context);
  // The instance, if it should write.
  static EtwExport* GetIfListenedTo();

  bool IsExported(StringPiece category) const;
  void Write(const Record& record) const;
  void Retire();

  platform::SystemTracing* const tracing_;
  // No entry is added or removed after construction.
  std::map<StringPiece, std::atomic<bool>> exported_;
  std::atomic<bool> switched_on_{false};
  std::atomic<bool> event_wanted_{false};
  std::atomic<bool> retired_{false};
  std::atomic<uint64_t> handle_{0};
};

}  // namespace base::trace_event
