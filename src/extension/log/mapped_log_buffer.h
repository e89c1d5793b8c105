#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/mapped_file.h"

namespace kbase {

// Collects log text in a mapped file, where it survives a crash of the process. The file holds a
// little-endian 32-bit count, that many bytes of text, and zeros. Any thread.
class MappedLogBuffer {
 public:
  // Takes the text that leaves the buffer, under the buffer's lock. If it answers false, the buffer
  // keeps what it held.
  using Writer = std::function<bool(std::string_view text)>;

  explicit MappedLogBuffer(Writer writer) : writer_(std::move(writer)) {}
  ~MappedLogBuffer() { Close(); }

  // Text found in the file goes to the writer between two marker lines. Sets errno on failure.
  bool Open(const std::string& path, uint32_t size);
  bool IsOpen() const;

  // A line that does not fit goes straight to the writer, behind the collected text.
  void Write(std::string_view line);

  // False when not open.
  bool Flush();

  // Flushes, and deletes the file, also one that a failed Open left.
  void Close();

  // Lets go of the file without emptying or deleting it: a forked child leaves it to its parent.
  void Disown();

 private:
  size_t RetireFileOfOtherSize(size_t size);
  void LoadFromMappedFile();
  bool Replay(std::string_view text);
  std::string_view Text() const;
  void SetUsed(size_t used);
  void Clear(size_t count);

  mutable std::recursive_mutex mutex_;
  const Writer writer_;
  std::string path_;
  platform::MappedFile file_;
  size_t used_ = 0;
};

}  // namespace kbase
