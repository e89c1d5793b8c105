/*
 * Reads small files whole and picks them apart through views: TakeLine consumes a text line by
 * line, and FindNumberField runs on it. The views point into the caller's text, which must outlive
 * them.
 */
#include "platform/system_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace platform {

std::optional<std::string> ReadSystemFile(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  std::string text;
  char chunk[4096];
  ssize_t count;
  while ((count = TEMP_FAILURE_RETRY(read(file, chunk, sizeof chunk))) > 0) {
    text.append(chunk, static_cast<size_t>(count));
  }
  // close may change errno, so the value left by a failed read is kept for the caller.
  const int error = errno;
  close(file);
  errno = error;
  if (count < 0) return std::nullopt;
  return text;
}

std::string_view TakeLine(std::string_view& text) {
  const std::string_view line = text.substr(0, text.find('\n'));
  // The last line may lack a line feed; min then keeps the cut inside the text.
  text.remove_prefix(std::min(line.size() + 1, text.size()));
  return line;
}

std::optional<uint64_t> FindNumberField(std::string_view text, std::string_view name) {
  while (!text.empty()) {
    std::string_view line = TakeLine(text);
    // The colon must follow at once, so "Mem" does not match "MemTotal:".
    if (!line.starts_with(name) || !line.substr(name.size()).starts_with(':')) continue;
    line.remove_prefix(std::min(line.find_first_not_of(" \t", name.size() + 1), line.size()));
    uint64_t number = 0;
    if (std::from_chars(line.data(), line.data() + line.size(), number).ec != std::errc()) break;
    return number;
  }
  return std::nullopt;
}

}  // namespace platform
