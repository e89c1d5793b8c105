/*
 * Drives one client through a workload and returns the figures that the table picks out by
 * position. Where messages are received, the server prepares them before the clock starts and
 * sends them once it runs, so its own enciphering is not timed. Memory, threads and processor time
 * are read for the whole process, which is why a measurement needs a process to itself. Pauses
 * after a login or a workload keep leftover activity out of the readings.
 */
#include "bench/measurements.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/references.h"
#include "bench/timing.h"
#include "tests/support/process.h"

namespace kiv_bench {
namespace {

using namespace std::chrono_literals;

constexpr uint64_t kRoom = 1;

// Long enough for what follows a login, such as the clock's samples, to be over.
constexpr auto kSettlingTime = 300ms;

double ResidentBytes() {
  double total_pages = 0;
  double resident_pages = 0;
  // The file counts in pages, the total first and the resident ones second. With pages of 4096
  // bytes, 10,000 resident pages make 40,960,000 bytes.
  std::ifstream("/proc/self/statm") >> total_pages >> resident_pages;
  return resident_pages * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The most resident bytes since the last ResetPeakResidentBytes().
double PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string key; status >> key;) {
    // The file is read word by word, so the number after this label is the next word. Its unit is
    // 1024 bytes.
    if (key == "VmHWM:") {
      double kibibytes = 0;
      status >> kibibytes;
      return kibibytes * 1024;
    }
  }
  throw std::runtime_error("no peak in /proc/self/status");
}

// Writing 5 makes the kernel lower the recorded peak to what is resident now.
void ResetPeakResidentBytes() { std::ofstream("/proc/self/clear_refs") << "5"; }

void WriteFileOfSize(const std::string& path, uint64_t bytes) {
  std::string block(1 << 20, '\0');
  // Gives the block varied bytes instead of one repeated value: the product is shifted first, then
  // cut to its low byte, so indexes 0, 1 and 2 give 0, 247 and 238.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7919 >> 5);
  std::ofstream file(path, std::ios::binary);
  // The last piece may be shorter than the block: 2.5 MiB is written as 1, 1 and 0.5.
  for (uint64_t left = bytes; left > 0; left -= std::min<uint64_t>(left, block.size())) {
    file.write(block.data(), static_cast<std::streamsize>(std::min<uint64_t>(left, block.size())));
  }
  // Flushing first brings out a failure that buffering would still hide.
  if (!file.flush()) throw std::runtime_error("cannot write " + path);
}

// Compares the length only, not the contents. A missing file throws as well.
void RequireSize(const std::string& path, uint64_t bytes) {
  if (std::filesystem::file_size(path) != bytes) throw std::runtime_error(path + " is incomplete");
}

// The seconds that a curl command takes, which must succeed.
double SecondsOfCurl(std::vector<std::string> arguments) {
  // With --fail an HTTP error gives a nonzero exit code instead of a saved error page.
  arguments.insert(arguments.begin(), {"curl", "--silent", "--show-error", "--fail"});
  int exit_code = 0;
  const double seconds = Seconds([&] { exit_code = kiv_test::ChildProcess(arguments).Wait(); });
  if (exit_code != 0) throw std::runtime_error("curl failed");
  return seconds;
}

// Counts the time of all the process's threads, so work on the library's own threads is included.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void EnterAndSettle(Client& client) {
  client.Enter(kRoom);
  std::this_thread::sleep_for(kSettlingTime);
}

double SecondsToReceive(const ServerProcess& server, Client& client, uint64_t first,
                        uint64_t count) {
  server.PrepareStream(kRoom, first, count);
  // The release is the cause that Await runs, so the goal is set before the first message can
  // arrive. Releasing earlier could let messages be counted before the goal is computed, and the
  // wait would not end.
  return Seconds([&] { client.received.Await(count, [&] { server.ReleaseStream(); }); });
}

// Runs step(0) to step(steps - 1), after a tenth as many again to warm up.
Figures MeasureGrowth(uint64_t steps, const std::function<void(uint64_t)>& step) {
  // A thousand steps get 100 to warm up, and fewer than ten get none.
  const uint64_t warm_up = steps / 10;
  for (uint64_t i = 0; i < warm_up; ++i) step(i);
  std::this_thread::sleep_for(kSettlingTime);
  const double resident = ResidentBytes();
  const auto threads = static_cast<double>(kiv_test::ThreadCount());
  const auto descriptors = static_cast<double>(kiv_test::DescriptorCount());

  // The numbers continue after the warm-up, so bursts of messages do not repeat ids. A client that
  // drops duplicates would otherwise count too few, and the wait would hang.
  for (uint64_t i = 0; i < steps; ++i) step(warm_up + i);
  std::this_thread::sleep_for(kSettlingTime);
  return {resident, ResidentBytes(), static_cast<double>(kiv_test::ThreadCount()) - threads,
          static_cast<double>(kiv_test::DescriptorCount()) - descriptors};
}

}  // namespace

Figures MeasureReceiving(const ServerProcess& server, Client& client) {
  constexpr uint64_t kMessages = 200'000;
  EnterAndSettle(client);
  const double rate = kMessages / SecondsToReceive(server, client, 0, kMessages);
  const double reference = ReferenceLoopRate(kRoom, kMessages);
  return {rate, reference, rate / reference};
}

Figures MeasureSending(const ServerProcess& server, Client& client) {
  constexpr size_t kMessages = 5000;
  const std::string text(100, 'x');
  EnterAndSettle(client);
  // Send returns at the acknowledgement, so one message is in flight at a time and no queueing is
  // measured.
  const auto seconds = TimeEach(kMessages, [&] { client.Send(kRoom, text); });
  const double round_trip = BareRoundTrip(server.echo_port(), kMessages);
  return {Median(seconds), Percentile(seconds, 99), round_trip, Median(seconds) / round_trip};
}

Figures MeasureEntering(Client& client) {
  uint64_t room = kRoom;
  // Enters rooms 1 to 21 and leaves none. The median keeps a slow first login from deciding the
  // result.
  return {Median(TimeEach(21, [&] { client.Enter(room++); }))};
}

Figures MeasureIdling(Client& client, uint64_t rooms) {
  // Covers the longest period of an idle room's timers.
  constexpr auto kWindow = 7s;
  // Read before the first room, so whatever the first login sets up for all rooms is spread over
  // them.
  const double resident = ResidentBytes();
  for (uint64_t room = kRoom; room < kRoom + rooms; ++room) client.Enter(room);
  std::this_thread::sleep_for(kSettlingTime);

  // Read after the pause, so the logins are not charged to idling. Spending 0.035 seconds of
  // processor time over 7 seconds gives 0.005, half a percent.
  const double cpu = CpuSeconds();
  const double seconds = Seconds([&] { std::this_thread::sleep_for(kWindow); });
  return {(CpuSeconds() - cpu) / seconds,
          (ResidentBytes() - resident) / static_cast<double>(rooms)};
}

Figures MeasureLongReceiving(const ServerProcess& server, Client& client, uint64_t messages) {
  constexpr uint64_t kBurst = 10'000;
  EnterAndSettle(client);
  // A million messages make 100 bursts, after 10 to warm up. A remainder smaller than a burst
  // would be dropped.
  return MeasureGrowth(messages / kBurst, [&](uint64_t burst) {
    SecondsToReceive(server, client, burst * kBurst, kBurst);
  });
}

Figures MeasureEnterExitCycles(Client& client, uint64_t cycles) {
  return MeasureGrowth(cycles, [&](uint64_t) {
    client.Enter(kRoom);
    client.Leave(kRoom);
  });
}

Figures MeasureTransfers(const ServerProcess& server, Client& client, uint64_t bytes) {
  // The variable must be set, as the table's child does before it measures.
  const std::string folder = std::string(std::getenv("XDG_DATA_HOME"));
  const std::string file = folder + "/upload";
  WriteFileOfSize(file, bytes);
  EnterAndSettle(client);

  // The file is written and the room entered by now, so neither counts towards the peak. The reset
  // comes before the baseline so that both start from the same level.
  ResetPeakResidentBytes();
  const double resident = ResidentBytes();
  std::string url;
  const double upload = Seconds([&] { url = client.Upload(kRoom, file); });
  const double download = Seconds([&] { client.Download(kRoom, url, folder + "/download"); });
  const double extra = PeakResidentBytes() - resident;
  RequireSize(folder + "/download", bytes);
  // Removed so that the later size check cannot pass on the library's copy.
  std::remove((folder + "/download").c_str());

  const ServerProcess::WholeUpload whole = server.NewWholeUpload();
  const double curl_upload =
      SecondsOfCurl({"--request", "POST", "--upload-file", file, "--header", "Expect:", "--header",
                     "x-vlt-token: " + whole.token, "--output", "/dev/null", whole.url});
  // Fetches the object that the library uploaded, so both downloads move the same bytes.
  const double curl_download = SecondsOfCurl({"--output", folder + "/download", url});
  RequireSize(folder + "/download", bytes);
  // Dividing curl's time by the library's gives relative speed: 2 seconds against 4 is 0.5, half
  // as fast as curl.
  return {upload,
          download,
          curl_upload,
          curl_download,
          extra,
          curl_upload / upload,
          curl_download / download};
}

}  // namespace kiv_bench
