#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kbase {

// Digests as lower-case hex; empty if the digest cannot be computed.
std::string GetStringMd5(std::string_view input);
std::string GetStringSha1(std::string_view input);

inline constexpr size_t kMd5TextSize = 33;
inline constexpr uint32_t kMd5SumFailed = 0xFFFFFFFF;

// Writes the hex digest and a terminating zero to `out`, which holds kMd5TextSize bytes.
// Answers 0, or kMd5SumFailed without writing.
uint32_t MD5Sum(const void* data, size_t length, char* out);

}  // namespace kbase
