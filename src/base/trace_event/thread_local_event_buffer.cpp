/*
 * Gives a thread with a message loop its own chunk of trace events, so that the log's shared
 * buffer is needed only to exchange or return chunks. The buffer observes the loop's destruction
 * and is a memory-dump provider from construction until destruction. It notes the log's generation
 * at the start, which tells whether its chunk still belongs to the current trace.
 */
#include "base/trace_event/thread_local_event_buffer.h"

#include <utility>

#include "base/strings/stringprintf.h"
#include "base/threading/platform_thread.h"
#include "base/trace_event/memory_dump_manager.h"

namespace base::trace_event {

constinit thread_local TraceLog::ThreadLocalEventBuffer*
    TraceLog::ThreadLocalEventBuffer::current_ = nullptr;

void TraceLog::ThreadLocalEventBuffer::EnsureCurrent(TraceLog* log) {
  if (current_ && current_->IsStale()) DestroyCurrent();
  // A loop without a runner has told its observers of its end already.
  if (current_ || !MessageLoop::current() || !ThreadTaskRunnerHandle::Get()) return;
  current_ = std::make_unique<ThreadLocalEventBuffer>(log).release();
}

void TraceLog::ThreadLocalEventBuffer::DestroyCurrent() {
  // The pointer is cleared before the destructor runs, so code reached from there finds no current
  // buffer.
  const std::unique_ptr<ThreadLocalEventBuffer> buffer(std::exchange(current_, nullptr));
}

TraceLog::ThreadLocalEventBuffer::ThreadLocalEventBuffer(TraceLog* log)
    : log_(log), generation_(log->generation_) {
  MessageLoop::current()->AddDestructionObserver(this);
  MemoryDumpManager::GetInstance()->AddProvider(this, "ThreadLocalEventBuffer",
                                                ThreadTaskRunnerHandle::Get());
}

TraceLog::ThreadLocalEventBuffer::~ThreadLocalEventBuffer() {
  // Destruction has to happen on the owning thread while its loop still exists.
  MessageLoop::current()->RemoveDestructionObserver(this);
  MemoryDumpManager::GetInstance()->RemoveProvider(this);
  AutoLock lock(log_->lock_);
  // A stale chunk came from an earlier buffer and must not be put into the present one.
  if (!IsStale()) chunk_.ReturnTo(log_->buffer_.get());
}

void TraceLog::ThreadLocalEventBuffer::ExchangeChunk() {
  if (!IsStale()) chunk_.Exchange(log_->buffer_.get());
}

bool TraceLog::ThreadLocalEventBuffer::DumpMemoryInto(const MemoryDumpArgs& /*args*/,
                                                      ProcessMemoryDump* dump) {
  // Having no chunk is no failure; there is just nothing to report.
  if (!chunk_.get()) return true;
  TraceEventMemoryOverhead overhead;
  chunk_.get()->EstimateMemory(&overhead);
  overhead.WriteInto(
      StringPrintf("tracing/thread_%d", static_cast<int>(PlatformThread::CurrentId())), dump);
  return true;
}

}  // namespace base::trace_event
