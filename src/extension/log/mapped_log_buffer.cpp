#include "extension/log/mapped_log_buffer.h"

#include <endian.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "extension/file/file_util.h"

namespace kbase {
namespace {

constexpr size_t kHeaderSize = sizeof(uint32_t);
constexpr std::string_view kReplayBegin =
    "\r\n -----------------------load from mmap file begin-----------------------\r\n";
constexpr std::string_view kReplayEnd =
    "\r\n -----------------------load from mmap file end-----------------------\r\n";

// The text in a buffer file's bytes, whatever their header claims.
std::string_view StoredText(std::string_view bytes) {
  if (bytes.size() < kHeaderSize) return {};
  uint32_t count;
  std::memcpy(&count, bytes.data(), kHeaderSize);
  return bytes.substr(kHeaderSize, le32toh(count));
}

}  // namespace

bool MappedLogBuffer::Open(const std::string& path, uint32_t size) {
  std::lock_guard lock(mutex_);
  if (file_.IsMapped()) return true;
  path_ = path;
  const size_t mapped_size = RetireFileOfOtherSize(size);
  if (mapped_size <= kHeaderSize) {
    errno = EINVAL;
    return false;
  }
  if (!file_.Map(path_, mapped_size)) return false;
  LoadFromMappedFile();
  return true;
}

// Answers the size to map: the leftover file's own, if that cannot be read and deleted.
size_t MappedLogBuffer::RetireFileOfOtherSize(size_t size) {
  if (!FilePathExists(path_, false)) return size;
  const auto leftover_size = static_cast<size_t>(GetFileSize(path_));
  if (leftover_size == 0 || leftover_size == size) return size;
  std::string bytes;
  if (!ReadFileToString(path_, &bytes) || unlink(path_.c_str()) != 0) return leftover_size;
  Replay(StoredText(bytes));
  return size;
}

void MappedLogBuffer::LoadFromMappedFile() {
  used_ = StoredText({file_.data(), file_.size()}).size();
  if (Replay(Text())) Clear(file_.size() - kHeaderSize);
}

bool MappedLogBuffer::Replay(std::string_view text) {
  return text.empty() || writer_(std::string(kReplayBegin).append(text).append(kReplayEnd));
}

bool MappedLogBuffer::IsOpen() const {
  std::lock_guard lock(mutex_);
  return file_.IsMapped();
}

void MappedLogBuffer::Write(std::string_view line) {
  std::lock_guard lock(mutex_);
  if (!file_.IsMapped()) return;
  if (kHeaderSize + used_ + line.size() < file_.size()) {
    line.copy(file_.data() + kHeaderSize + used_, line.size());
    // The count follows the text, so that a crash between the two replays no torn line.
    std::atomic_signal_fence(std::memory_order_release);
    SetUsed(used_ + line.size());
  } else if (writer_(std::string(Text()).append(line))) {
    Clear(used_);
  }
}

bool MappedLogBuffer::Flush() {
  std::lock_guard lock(mutex_);
  if (!file_.IsMapped()) return false;
  if (used_ > 0 && writer_(Text())) Clear(used_);
  return true;
}

void MappedLogBuffer::Close() {
  std::lock_guard lock(mutex_);
  Flush();
  file_.Unmap();
  if (FilePathExists(path_, false)) unlink(path_.c_str());
}

void MappedLogBuffer::Disown() {
  std::lock_guard lock(mutex_);
  file_.Unmap();
  path_.clear();
}

std::string_view MappedLogBuffer::Text() const { return {file_.data() + kHeaderSize, used_}; }

void MappedLogBuffer::SetUsed(size_t used) {
  used_ = used;
  const uint32_t count = htole32(static_cast<uint32_t>(used));
  std::memcpy(file_.data(), &count, kHeaderSize);
}

// No sync is needed: the kernel keeps the pages when the process dies.
void MappedLogBuffer::Clear(size_t count) {
  SetUsed(0);
  std::memset(file_.data() + kHeaderSize, 0, count);
}

}  // namespace kbase
