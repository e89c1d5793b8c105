#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace kiv_bench {

// How many seconds `work` takes.
template <typename Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The seconds of each of `count` runs of `work`.
template <typename Work>
std::vector<double> TimeEach(size_t count, Work&& work) {
  std::vector<double> seconds(count);
  for (double& each : seconds) each = Seconds(work);
  return seconds;
}

inline double Percentile(std::vector<double> values, size_t percent) {
  std::sort(values.begin(), values.end());
  return values[values.size() * percent / 100];
}

inline double Median(const std::vector<double>& values) { return Percentile(values, 50); }

}  // namespace kiv_bench
