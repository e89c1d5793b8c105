#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The small text files of /proc, /sys and /etc.
namespace platform {

// The file's bytes, read to its end whatever size it claims. Sets errno on failure.
std::optional<std::string> ReadSystemFile(const std::string& path);

// Takes the first line off `text` and returns it without its line feed.
std::string_view TakeLine(std::string_view& text);

// The number in a line like "MemTotal:   16384 kB".
std::optional<uint64_t> FindNumberField(std::string_view text, std::string_view name);

}  // namespace platform
