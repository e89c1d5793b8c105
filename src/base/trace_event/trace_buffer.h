#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>

#include "base/trace_event/trace_event_record.h"

namespace base::trace_event {

// Events in the portions in which a buffer lends them out, so that a thread can fill one without a
// lock. Only its present owner touches it.
class TraceBufferChunk {
 public:
  static constexpr size_t kCapacity = 64;

  // The sequence number, never 0, tells this filling from others at the same place in a buffer.
  explicit TraceBufferChunk(uint32_t seq) : seq_(seq) {}

  uint32_t seq() const { return seq_; }
  bool IsFull() const { return next_free_ == kCapacity; }
  std::span<const TraceEvent> events() const { return {events_.data(), next_free_}; }

  // The chunk must not be full.
  TraceEvent* AddEvent(size_t* event_index);
  // Null when the handle is for another filling.
  TraceEvent* EventByHandle(TraceEventHandle handle);

  void Reset(uint32_t new_seq);
  std::unique_ptr<TraceBufferChunk> Clone() const;
  void EstimateMemory(TraceEventMemoryOverhead* overhead);

 private:
  size_t next_free_ = 0;
  // Covers the events that there were at the last estimate.
  std::unique_ptr<TraceEventMemoryOverhead> cached_overhead_;
  std::array<TraceEvent, kCapacity> events_;
  uint32_t seq_;
};

// The store of a trace's chunks. One thread at a time.
class TraceBuffer {
 public:
  // Is full when its last chunk is out, but goes on lending, so that the trace can be closed.
  static std::unique_ptr<TraceBuffer> CreateVector(size_t max_chunks);
  // Is never full: lends again the chunk that came back longest ago.
  static std::unique_ptr<TraceBuffer> CreateRing(size_t max_chunks);

  virtual ~TraceBuffer() = default;

  // Lends an empty chunk, to be returned under the same index. Null when all of a ring's are out.
  virtual std::unique_ptr<TraceBufferChunk> GetChunk(size_t* index) = 0;
  virtual void ReturnChunk(size_t index, std::unique_ptr<TraceBufferChunk> chunk) = 0;

  virtual bool IsFull() const = 0;
  // The events that fit into the chunks made so far, and into the most there can be.
  virtual size_t Size() const = 0;
  virtual size_t Capacity() const = 0;

  // Null when the event's chunk is out or has been reused.
  virtual TraceEvent* EventByHandle(TraceEventHandle handle) = 0;

  // Walks the chunks that are not out, oldest first; null at the end.
  virtual const TraceBufferChunk* NextChunk() = 0;
  // A copy that is good for NextChunk only. Rings alone offer one.
  virtual std::unique_ptr<TraceBuffer> CloneForIteration() const = 0;

  virtual void EstimateMemory(TraceEventMemoryOverhead* overhead) = 0;
};

// A chunk on loan from a buffer, or none.
class BorrowedChunk {
 public:
  TraceBufferChunk* get() const { return chunk_.get(); }
  bool HasRoom() const { return chunk_ && !chunk_->IsFull(); }

  // Gives back the chunk, if any, and borrows an empty one if the buffer has one.
  void Exchange(TraceBuffer* buffer);
  void ReturnTo(TraceBuffer* buffer);

  // Null without room. `handle` may be null.
  TraceEvent* AddEvent(TraceEventHandle* handle);
  // Null when the event is not in this chunk.
  TraceEvent* EventByHandle(TraceEventHandle handle) const;

 private:
  std::unique_ptr<TraceBufferChunk> chunk_;
  size_t index_ = 0;
};

}  // namespace base::trace_event
