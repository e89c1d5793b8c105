#pragma once

#include <cstdint>
#include <string>

// What the library is measured against: the same work, done in the plainest way.
namespace kiv_bench {

// `count` pushed text messages of 176 bytes each, with distinct ids from `first` on.
std::string MessageStream(uint64_t room, uint64_t first, uint64_t count);

// Messages a second of one thread that deciphers such a stream, reads each tag map, checks its id
// against the last 5000 and writes it as JSON.
double ReferenceLoopRate(uint64_t room, uint64_t count);

// The median seconds of sending a message's worth of bytes to an echo port and reading them back.
double BareRoundTrip(uint16_t echo_port, size_t count);

}  // namespace kiv_bench
