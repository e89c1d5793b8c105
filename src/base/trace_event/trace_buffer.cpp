/*
 * Keeps a trace's events in chunks that are lent to writers and later handed back. A BorrowedChunk
 * takes a chunk and its slot index through Exchange, fills it with AddEvent, and puts it back in
 * the same slot. The vector buffer opens a new slot for each loan, while the ring takes slots from
 * a queue and reuses the chunks in them. A handle names slot, sequence number and event, so that a
 * lookup after reuse fails instead of finding a different event. No lock is taken here, so the
 * callers must see to it that one thread at a time uses a buffer.
 */
#include "base/trace_event/trace_buffer.h"

#include <deque>
#include <utility>
#include <vector>

#include "base/logging.h"

namespace base::trace_event {
namespace {

// A place is empty while its chunk is out.
using ChunkSlots = std::vector<std::unique_ptr<TraceBufferChunk>>;

// The nullptr_t result lets an override that returns any kind of unique_ptr simply return this
// call.
std::nullptr_t NotImplemented() {
  LOG(ERROR) << "NOT IMPLEMENTED";
  return nullptr;
}

// What the buffers that lend chunks have in common.
class LendingBuffer : public TraceBuffer {
 public:
  explicit LendingBuffer(size_t max_chunks) : max_chunks_(max_chunks) {
    // All slots up to the limit are allocated at once, which is the figure the vector buffer
    // reports as allocated.
    slots_.reserve(max_chunks);
  }

  size_t Size() const override { return slots_.size() * TraceBufferChunk::kCapacity; }
  size_t Capacity() const override { return max_chunks_ * TraceBufferChunk::kCapacity; }

  TraceEvent* EventByHandle(TraceEventHandle handle) override {
    TraceBufferChunk* const chunk = StoredChunk(handle.chunk_index);
    return chunk ? chunk->EventByHandle(handle) : nullptr;
  }

 protected:
  // Null for a slot whose chunk is out and for an index past the end. The ring needs the second
  // case, since its queue also names slots that do not exist yet.
  TraceBufferChunk* StoredChunk(size_t index) const {
    return index < slots_.size() ? slots_[index].get() : nullptr;
  }

  void EstimateStoredChunks(TraceEventMemoryOverhead* overhead) {
    for (const auto& chunk : slots_) {
      if (chunk) chunk->EstimateMemory(overhead);
    }
  }

  const size_t max_chunks_;
  ChunkSlots slots_;
};

class TraceBufferVector final : public LendingBuffer {
 public:
  using LendingBuffer::LendingBuffer;

  // Does not look at the limit, which shows only in IsFull. Each slot is lent once, so index + 1
  // serves as sequence number: slot 0 gets 1, and 0 stays unused.
  std::unique_ptr<TraceBufferChunk> GetChunk(size_t* index) override {
    *index = slots_.size();
    slots_.emplace_back();
    return std::make_unique<TraceBufferChunk>(static_cast<uint32_t>(*index + 1));
  }

  void ReturnChunk(size_t index, std::unique_ptr<TraceBufferChunk> chunk) override {
    slots_[index] = std::move(chunk);
  }

  bool IsFull() const override { return slots_.size() >= max_chunks_; }

  // The position does not go back, so the buffer can be walked once, and a chunk returned to a
  // slot already passed is not seen.
  const TraceBufferChunk* NextChunk() override {
    while (next_slot_ < slots_.size()) {
      if (const TraceBufferChunk* const chunk = StoredChunk(next_slot_++)) return chunk;
    }
    return nullptr;
  }

  std::unique_ptr<TraceBuffer> CloneForIteration() const override { return NotImplemented(); }

  void EstimateMemory(TraceEventMemoryOverhead* overhead) override {
    constexpr size_t kSlotSize = sizeof(ChunkSlots::value_type);
    overhead->Add("TraceBufferVector", sizeof *this + max_chunks_ * kSlotSize,
                  sizeof *this + slots_.size() * kSlotSize);
    EstimateStoredChunks(overhead);
  }

 private:
  size_t next_slot_ = 0;
};

class TraceBufferRingBuffer final : public LendingBuffer {
 public:
  explicit TraceBufferRingBuffer(size_t max_chunks) : LendingBuffer(max_chunks) {
    for (size_t index = 0; index < max_chunks; ++index) recyclable_.push_back(index);
  }

  std::unique_ptr<TraceBufferChunk> GetChunk(size_t* index) override {
    if (recyclable_.empty()) return nullptr;
    *index = recyclable_.front();
    recyclable_.pop_front();
    // The pop shifts the queue that NextChunk indexes, so a walk that is under way has to start
    // again.
    next_position_ = 0;
    // Unused slots leave the queue in the order 0, 1, 2 and ahead of returned ones, so this adds
    // one slot at a time.
    if (*index >= slots_.size()) slots_.resize(*index + 1);

    // When the 32-bit counter wraps, 4294967295 is followed by 1, because 0 is not a valid
    // sequence number.
    if (++last_seq_ == 0) ++last_seq_;
    if (!slots_[*index]) return std::make_unique<TraceBufferChunk>(last_seq_);
    slots_[*index]->Reset(last_seq_);
    // The move leaves the slot null, which is how lookups and walks know that the chunk is out.
    return std::move(slots_[*index]);
  }

  void ReturnChunk(size_t index, std::unique_ptr<TraceBufferChunk> chunk) override {
    slots_[index] = std::move(chunk);
    // Going to the back makes it the last to be reused. With three slots, lending and returning 0
    // turns the queue 0, 1, 2 into 1, 2, 0.
    recyclable_.push_back(index);
  }

  bool IsFull() const override { return false; }

  const TraceBufferChunk* NextChunk() override {
    while (next_position_ < recyclable_.size()) {
      if (const auto* const chunk = StoredChunk(recyclable_[next_position_++])) return chunk;
    }
    return nullptr;
  }

  // Copies in queue order, so the clone is walked oldest return first. Chunks that are out are not
  // in the queue and are left out, and this buffer's own walk is not disturbed.
  std::unique_ptr<TraceBuffer> CloneForIteration() const override {
    ChunkSlots clones;
    for (const size_t index : recyclable_) {
      if (const TraceBufferChunk* const chunk = StoredChunk(index))
        clones.push_back(chunk->Clone());
    }
    return std::make_unique<ClonedTraceBuffer>(std::move(clones));
  }

  void EstimateMemory(TraceEventMemoryOverhead* overhead) override {
    overhead->Add("TraceBufferRingBuffer", sizeof *this);
    EstimateStoredChunks(overhead);
  }

 private:
  class ClonedTraceBuffer final : public TraceBuffer {
   public:
    explicit ClonedTraceBuffer(ChunkSlots chunks) : chunks_(std::move(chunks)) {}

    const TraceBufferChunk* NextChunk() override {
      return next_ < chunks_.size() ? chunks_[next_++].get() : nullptr;
    }

    bool IsFull() const override { return false; }
    size_t Size() const override { return 0; }
    size_t Capacity() const override { return 0; }
    TraceEvent* EventByHandle(TraceEventHandle) override { return nullptr; }
    std::unique_ptr<TraceBufferChunk> GetChunk(size_t*) override { return NotImplemented(); }
    void ReturnChunk(size_t, std::unique_ptr<TraceBufferChunk>) override { NotImplemented(); }
    std::unique_ptr<TraceBuffer> CloneForIteration() const override { return NotImplemented(); }
    void EstimateMemory(TraceEventMemoryOverhead*) override { NotImplemented(); }

   private:
    const ChunkSlots chunks_;
    size_t next_ = 0;
  };

  // The places that are not out: those never used, then the others in the order of their return.
  std::deque<size_t> recyclable_;
  size_t next_position_ = 0;
  uint32_t last_seq_ = 0;
};

}  // namespace

TraceEvent* TraceBufferChunk::AddEvent(size_t* event_index) {
  CHECK(!IsFull());
  *event_index = next_free_++;
  return &events_[*event_index];
}

TraceEvent* TraceBufferChunk::EventByHandle(TraceEventHandle handle) {
  const size_t index = handle.event_index;
  // The sequence number rejects handles from an earlier filling, and the bound rejects places not
  // yet filled in this one.
  return handle.chunk_seq == seq_ && index < next_free_ ? &events_[index] : nullptr;
}

void TraceBufferChunk::Reset(uint32_t new_seq) {
  while (next_free_ > 0) events_[--next_free_].Reset();
  seq_ = new_seq;
  // EstimateMemory takes the cached count as the number of events already measured, so a count
  // kept from the old filling would make it skip new events.
  cached_overhead_.reset();
}

std::unique_ptr<TraceBufferChunk> TraceBufferChunk::Clone() const {
  auto clone = std::make_unique<TraceBufferChunk>(seq_);
  for (const TraceEvent& event : events()) clone->events_[clone->next_free_++].TakeCopyOf(event);
  return clone;
}

void TraceBufferChunk::EstimateMemory(TraceEventMemoryOverhead* overhead) {
  if (!cached_overhead_) {
    cached_overhead_ = std::make_unique<TraceEventMemoryOverhead>();
    cached_overhead_->Add("TraceBufferChunk", sizeof *this - sizeof events_);
  }
  // Only events added since the last estimate are measured. With 10 in the cache and 14 in the
  // chunk, these are the last 4.
  const auto new_events = events().subspan(cached_overhead_->CountOf(TraceEvent::kOverheadName));
  for (const TraceEvent& event : new_events) event.EstimateMemory(cached_overhead_.get());

  if (!IsFull()) {
    // Goes to the caller's total and not into the cache, because the unused part shrinks with each
    // added event.
    overhead->Add("TraceEvent (unused)", (kCapacity - next_free_) * sizeof(TraceEvent));
  } else if (!new_events.empty()) {
    cached_overhead_->AddOwnSize();  // It has reached its final size.
  }
  overhead->Update(*cached_overhead_);
}

std::unique_ptr<TraceBuffer> TraceBuffer::CreateVector(size_t max_chunks) {
  return std::make_unique<TraceBufferVector>(max_chunks);
}

std::unique_ptr<TraceBuffer> TraceBuffer::CreateRing(size_t max_chunks) {
  return std::make_unique<TraceBufferRingBuffer>(max_chunks);
}

void BorrowedChunk::Exchange(TraceBuffer* buffer) {
  // Returning first lets a ring whose other chunks are all out lend this same one again.
  ReturnTo(buffer);
  chunk_ = buffer->GetChunk(&index_);
}

void BorrowedChunk::ReturnTo(TraceBuffer* buffer) {
  // The move leaves chunk_ null, so a second call does nothing.
  if (chunk_) buffer->ReturnChunk(index_, std::move(chunk_));
}

TraceEvent* BorrowedChunk::AddEvent(TraceEventHandle* handle) {
  if (!HasRoom()) return nullptr;
  size_t event_index = 0;
  TraceEvent* const event = chunk_->AddEvent(&event_index);
  if (handle) {
    *handle = {chunk_->seq(), static_cast<uint32_t>(index_), static_cast<uint32_t>(event_index)};
  }
  return event;
}

TraceEvent* BorrowedChunk::EventByHandle(TraceEventHandle handle) const {
  // index_ keeps its value after the chunk is returned, so it means something only while chunk_ is
  // set.
  return chunk_ && handle.chunk_index == index_ ? chunk_->EventByHandle(handle) : nullptr;
}

}  // namespace base::trace_event
