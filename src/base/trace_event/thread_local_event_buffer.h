#pragma once

#include "base/message_loop/message_loop.h"
#include "base/trace_event/trace_log.h"

namespace base::trace_event {

// The chunk that a thread with a message loop fills without the log's lock. It belongs to that
// thread, and gives the chunk back when the loop ends.
class TraceLog::ThreadLocalEventBuffer final : public MessageLoop::DestructionObserver,
                                               public MemoryDumpProvider {
 public:
  // The calling thread's, or null.
  static ThreadLocalEventBuffer* current() { return current_; }
  // Makes one if the thread can have one, and replaces one that is left from an earlier trace.
  static void EnsureCurrent(TraceLog* log);
  static void DestroyCurrent();

  explicit ThreadLocalEventBuffer(TraceLog* log);
  ~ThreadLocalEventBuffer() override;

  BorrowedChunk& chunk() { return chunk_; }
  // The log's lock is held.
  void ExchangeChunk();

  void WillDestroyCurrentMessageLoop() override { DestroyCurrent(); }
  bool DumpMemoryInto(const MemoryDumpArgs& args, ProcessMemoryDump* dump) override;

 private:
  bool IsStale() const { return generation_ != log_->generation_; }

  // Owns it. A smart pointer would register a destructor on every thread that looks.
  static constinit thread_local ThreadLocalEventBuffer* current_;

  TraceLog* const log_;
  const uint32_t generation_;
  BorrowedChunk chunk_;
};

}  // namespace base::trace_event
