/*
 * Collects the names of open trace events per thread, and numbers stacks and type names so that a
 * dump can refer to them briefly. Capture must be enabled once before a thread touches its stack,
 * because that is what sets up the thread-local slot. The two deduplicators are separate from the
 * tracker: they are filled by inserting and later written out as JSON objects keyed by number.
 * Both compare texts by address, so equal texts at two addresses get two numbers.
 */
#include "base/trace_event/heap_profiler.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "base/json/string_escape.h"
#include "base/strings/stringprintf.h"
#include "base/threading/thread_local_storage.h"
#include "base/trace_event/trace_event_argument.h"

namespace base::trace_event {
namespace {

using PseudoStack = std::vector<const char*>;

constexpr size_t kMapEntrySize = sizeof(std::pair<const char*, int>);

std::atomic<bool> g_capture_enabled{false};
constinit ThreadLocalStorage::Slot g_stack_slot;

void DestroyStack(void* stack) {
  std::default_delete<PseudoStack>()(static_cast<PseudoStack*>(stack));
}

// A thread's stack is created on first use. The slot then holds the only pointer to it, and
// DestroyStack is registered to free it.
PseudoStack& ThreadStack() {
  if (!g_stack_slot.Get()) g_stack_slot.Set(std::make_unique<PseudoStack>().release());
  return *static_cast<PseudoStack*>(g_stack_slot.Get());
}

}  // namespace

void AllocationContextTracker::SetCaptureEnabled(bool enabled) {
  static std::once_flag slot_taken;
  // The slot is set up before the flag is raised, so a thread that sees capture enabled can use
  // its stack. Disabling keeps the slot and the stacks, and enabling again must not initialize it
  // twice.
  if (enabled) std::call_once(slot_taken, [] { g_stack_slot.Initialize(&DestroyStack); });
  g_capture_enabled = enabled;
}

bool AllocationContextTracker::capture_enabled() { return g_capture_enabled; }

void AllocationContextTracker::PushPseudoStackFrame(const char* frame) {
  ThreadStack().push_back(frame);
}

void AllocationContextTracker::PopPseudoStackFrame() {
  if (PseudoStack& stack = ThreadStack(); !stack.empty()) stack.pop_back();
}

const PseudoStack& AllocationContextTracker::pseudo_stack() { return ThreadStack(); }

// Walks down from the roots and adds only the missing frames. Inserting {A, B} makes 0 = A and 1 =
// B with parent 0; {A, C} then reuses 0 and adds 2 = C with parent 0.
void StackFrameDeduplicator::InsertForTesting(const PseudoStack& stack) {
  int parent = -1;
  for (const char* frame : stack) {
    FrameIndexes& siblings = parent < 0 ? roots_ : frames_[parent].children;
    const auto [entry, is_new] = siblings.try_emplace(frame, static_cast<int>(frames_.size()));
    // Copied before frames_ grows, since growing may relocate the map that holds the entry.
    const int index = entry->second;
    if (is_new) frames_.push_back({frame, parent});
    parent = index;
  }
}

void StackFrameDeduplicator::AppendJson(std::string* out) const {
  *out += '{';
  for (size_t i = 0; i < frames_.size(); ++i) {
    StringAppendF(out, "%s\"%zu\":", i > 0 ? "," : "", i);
    TracedValue node;
    node.SetString("name", frames_[i].frame);
    if (const int parent = frames_[i].parent_index; parent >= 0) {
      node.SetString("parent", std::to_string(parent));
    }
    node.AppendJson(out);
  }
  *out += '}';
}

void StackFrameDeduplicator::EstimateMemory(TraceEventMemoryOverhead* overhead) const {
  // Each node is an entry in one map: its parent's, or that of the roots.
  const size_t without_nodes = sizeof *this + frames_.size() * kMapEntrySize;
  // The first figure counts the room the vector has reserved, the second only the nodes in use.
  overhead->Add("StackFrameDeduplicator", without_nodes + frames_.capacity() * sizeof(FrameNode),
                without_nodes + frames_.size() * sizeof(FrameNode));
}

void TypeNameDeduplicator::InsertForTesting(const char* type_name) {
  // The null entry makes the size start at 1, so the first name gets 1 and the next new one 2. A
  // known name keeps its number.
  type_ids_.try_emplace(type_name, static_cast<int>(type_ids_.size()));
}

void TypeNameDeduplicator::AppendJson(std::string* out) const {
  *out += R"({"0":"[unknown]")";
  for (const auto& [name, id] : type_ids_) {
    // The null name was already written as "0" above, which is also why a comma can precede each
    // later entry.
    if (!name) continue;
    StringAppendF(out, ",\"%d\":", id);
    EscapeJSONString(name, /*put_in_quotes=*/true, out);
  }
  *out += '}';
}

void TypeNameDeduplicator::EstimateMemory(TraceEventMemoryOverhead* overhead) const {
  overhead->Add("TypeNameDeduplicator", sizeof *this + type_ids_.size() * kMapEntrySize);
}

}  // namespace base::trace_event
