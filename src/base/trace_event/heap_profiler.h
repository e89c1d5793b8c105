#pragma once

// What heap profiling adds to a trace. All texts are kept by address and must outlive their user.

#include <map>
#include <vector>

#include "base/trace_event/convertable_to_trace_format.h"

namespace base::trace_event {

// Keeps for each thread a "pseudo stack": the names of the trace events that are open on it.
class AllocationContextTracker {
 public:
  AllocationContextTracker() = delete;

  static void SetCaptureEnabled(bool enabled);
  static bool capture_enabled();

  // For the calling thread, once capture has been enabled. Popping an empty stack does nothing.
  static void PushPseudoStackFrame(const char* frame);
  static void PopPseudoStackFrame();
  static const std::vector<const char*>& pseudo_stack();
};

// Pseudo stacks as one tree, so that a dump can name a whole stack by its innermost frame's number.
class StackFrameDeduplicator final : public ConvertableToTraceFormat {
 public:
  // Outermost frame first.
  void InsertForTesting(const std::vector<const char*>& stack);

  void AppendJson(std::string* out) const override;
  void EstimateMemory(TraceEventMemoryOverhead* overhead) const override;

 private:
  using FrameIndexes = std::map<const char*, int>;

  struct FrameNode {
    const char* frame;
    int parent_index;  // Negative for a root.
    FrameIndexes children;
  };

  FrameIndexes roots_;
  std::vector<FrameNode> frames_;
};

// Numbers for type names. 0 is the unknown type.
class TypeNameDeduplicator final : public ConvertableToTraceFormat {
 public:
  void InsertForTesting(const char* type_name);

  void AppendJson(std::string* out) const override;
  void EstimateMemory(TraceEventMemoryOverhead* overhead) const override;

 private:
  std::map<const char*, int> type_ids_ = {{nullptr, 0}};
};

}  // namespace base::trace_event
