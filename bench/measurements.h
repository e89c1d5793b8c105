#pragma once

#include <cstdint>

#include "bench/clients.h"
#include "bench/processes.h"

// Each measurement is one run in a fresh process, and answers the figures that its comment lists.
// A ratio is taken within the run, so that both of its sides share the machine's load.
namespace kiv_bench {

// Messages a second from push to callback; the same of the reference loop; their ratio.
Figures MeasureReceiving(const ServerProcess& server, Client& client);

// Seconds from send to acknowledgement, median and 99th percentile; the median bare round trip;
// the ratio of the two medians.
Figures MeasureSending(const ServerProcess& server, Client& client);

// The median seconds from enter to logged in.
Figures MeasureEntering(Client& client);

// With `rooms` entered and silent: the share of one core; the resident bytes of each.
Figures MeasureIdling(Client& client, uint64_t rooms);

// What remains after warm-up and then much more of the same: resident bytes after warm-up and at
// the end; threads gained; descriptors gained.
Figures MeasureLongReceiving(const ServerProcess& server, Client& client, uint64_t messages);
Figures MeasureEnterExitCycles(Client& client, uint64_t cycles);

// Seconds to upload a file of `bytes` and to download it again, through the library and through
// the curl command; the most resident bytes that the library's transfers added; the library's speed
// as a share of curl's, up and down.
Figures MeasureTransfers(const ServerProcess& server, Client& client, uint64_t bytes);

}  // namespace kiv_bench
