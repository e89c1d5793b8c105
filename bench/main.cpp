// Prints the benchmark table: kiv_bench [receive|send|enter|idle|long|transfer]...

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>

#include "bench/measurements.h"
#include "bench/timing.h"
#include "tests/support/files.h"

namespace kiv_bench {
namespace {

// Odd, so that a median is a figure that some run really gave. The heading in PrintTable spells
// the number out and must change with it.
constexpr size_t kRuns = 5;
constexpr int kWarningLogLevel = 3;
constexpr int kDefaultLogLevel = 5;
constexpr double kMiB = 1024 * 1024;

// What a line must reach, as ratios to the reference loop and to a bare round trip.
struct Targets {
  double receiving_quietly;  // At the warning level.
  double receiving;          // At the default level.
  double sending;
  double sending_p99_seconds;
};

// One interface under test, with the sizes of its runs and the targets it is judged by.
struct Line {
  std::string name;
  std::unique_ptr<Client> (*make_client)(const ClientSettings&);
  std::string receiver;  // What the application hears messages through.
  uint64_t idle_rooms;
  uint64_t cycles;
  bool moves_files;
  Targets targets;
};
const Line kLines[] = {
    {"C", MakeCClient, "callback", 120, 1000, false, {0.6, 0.3, 5, 5e-3}},
    {"V2", MakeV2Client, "listener", 100, 30, true, {1.5, 0.7, 4, 1e-3}},
};

// The format is not checked against its arguments at compile time, so they must agree by hand.
// Text beyond 199 characters is cut off.
template <typename... Arguments>
std::string Format(const char* format, Arguments... arguments) {
  char text[200];
  std::snprintf(text, sizeof text, format, arguments...);
  return text;
}

void PrintRow(const std::string& figure, const std::string& measured, const std::string& reference,
              const std::string& target, const char* verdict) {
  std::printf("| %-40s | %-42s | %-20s | %-24s | %-6s |\n", figure.c_str(), measured.c_str(),
              reference.c_str(), target.c_str(), verdict);
  // Shows the row before the next measurement starts, even when the output goes to a file or a
  // pipe.
  std::fflush(stdout);
}

const char* Verdict(bool met) { return met ? "met" : "missed"; }

// Holds the server that all the rows share. A section's method takes one interface, gathers
// medians through Medians and prints them with a verdict. It picks figures by position, so the
// order in which a measurement returns them matters here.
class Table {
 public:
  void Receiving(const Line& line) const {
    for (const int level : {kWarningLogLevel, kDefaultLogLevel}) {
      const Figures rates =
          Medians(line, level, [&](Client& app) { return MeasureReceiving(server_, app); });
      const double target =
          level == kWarningLogLevel ? line.targets.receiving_quietly : line.targets.receiving;
      // This is the median of the runs' own ratios, not the quotient of the two medians beside it,
      // so the printed columns need not divide to exactly this number.
      const double ratio = rates[2];
      PrintRow(line.name + ": push to " + line.receiver + ", log level " + std::to_string(level),
               Format("%.0f messages/s (%.2f x)", rates[0], ratio), Format("loop %.0f/s", rates[1]),
               Format("at least %.1f x", target), Verdict(ratio >= target));
    }
  }

  void Sending(const Line& line) const {
    const Figures seconds =
        Medians(line, kDefaultLogLevel, [&](Client& app) { return MeasureSending(server_, app); });
    // Despite the vector's name, the last figure is a ratio: the median send divided by the median
    // round trip.
    const double ratio = seconds[3];
    const Targets& targets = line.targets;
    PrintRow(
        line.name + ": send to acknowledgement",
        Format("median %.0f us (%.1f x), p99 %.2f ms", seconds[0] * 1e6, ratio, seconds[1] * 1e3),
        Format("round trip %.0f us", seconds[2] * 1e6),
        Format("at most %.0f x; under %.0f ms", targets.sending, targets.sending_p99_seconds * 1e3),
        Verdict(ratio <= targets.sending && seconds[1] < targets.sending_p99_seconds));
  }

  void Entering(const Line& line) const {
    const double seconds = Medians(line, kDefaultLogLevel, MeasureEntering)[0];
    PrintRow(line.name + ": enter to logged in", Format("median %.1f ms", seconds * 1e3), "",
             "under 20 ms", Verdict(seconds < 20e-3));
  }

  void Idling(const Line& line) const {
    // The first figure is a fraction of one core, so 0.004 prints as 0.40% and meets the target of
    // 0.01.
    const Figures cost = Medians(line, kDefaultLogLevel,
                                 [&](Client& app) { return MeasureIdling(app, line.idle_rooms); });
    PrintRow(line.name + ": " + std::to_string(line.idle_rooms) + " idle rooms",
             Format("%.2f%% of a core, %.2f MiB each", cost[0] * 100, cost[1] / kMiB), "",
             "under 1%; under 1 MiB", Verdict(cost[0] < 0.01 && cost[1] < kMiB));
  }

  void LongRuns(const Line& line) const {
    Growth(line, "1,000,000 messages",
           [&](Client& app) { return MeasureLongReceiving(server_, app, 1'000'000); });
    Growth(line, std::to_string(line.cycles) + " enter and exit cycles",
           [&](Client& app) { return MeasureEnterExitCycles(app, line.cycles); });
  }

  void Transferring(const Line& line) const {
    constexpr uint64_t kBytes = 256 << 20;
    constexpr double kMostExtraMemory = 64 * kMiB;
    if (!line.moves_files) return;
    const Figures seconds = Medians(line, kDefaultLogLevel, [&](Client& app) {
      return MeasureTransfers(server_, app, kBytes);
    });
    const char* directions[] = {"upload", "download"};
    // The figures lie in pairs: library seconds at 0 and 1, curl seconds at 2 and 3, ratios at 5
    // and 6, with the extra memory alone at 4. For the download, i is 1 and the row reads 1, 3 and
    // 6.
    for (size_t i = 0; i < 2; ++i) {
      const double ratio = seconds[i + 5];
      // A transfer that takes 2 seconds prints as 256 / 2 = 128 MiB/s.
      PrintRow(line.name + ": 256 MiB " + directions[i],
               Format("%.0f MiB/s (%.2f x)", kBytes / kMiB / seconds[i], ratio),
               Format("curl %.0f MiB/s", kBytes / kMiB / seconds[i + 2]), "at least 0.5 x",
               Verdict(ratio >= 0.5));
    }
    PrintRow(line.name + ": memory of those transfers", Format("%.1f MiB", seconds[4] / kMiB), "",
             "under 64 MiB", Verdict(seconds[4] < kMostExtraMemory));
  }

 private:
  using Measure = std::function<Figures(Client&)>;

  // Judges a long run by what it leaves behind compared with its own warmed-up state. Memory has
  // some slack, threads and descriptors have none, though they may fall.
  void Growth(const Line& line, const std::string& what, const Measure& measure) const {
    // The allocator keeps some of what a burst needed; a leak would grow with the run's length.
    constexpr double kLevel = 8 * kMiB;
    const Figures left = Medians(line, kDefaultLogLevel, measure);
    PrintRow(line.name + ": " + what,
             Format("%.1f MiB, %+.0f threads, %+.0f descriptors", left[1] / kMiB, left[2], left[3]),
             Format("warmed up %.1f MiB", left[0] / kMiB), "level",
             Verdict(left[1] - left[0] < kLevel && left[2] <= 0 && left[3] <= 0));
  }

  // The median of each figure over several runs, ratios included.
  Figures Medians(const Line& line, int log_level, const Measure& measure) const {
    // One column for each figure, one entry in it for each run.
    std::vector<std::vector<double>> columns;
    for (size_t run = 0; run < kRuns; ++run) {
      const kiv_test::TempDir folder;
      // The client is made inside the child, so this process never initialises the library and can
      // go on forking. RunInChild waits for the child to end, which keeps the runs from using the
      // server at the same time.
      const Figures figures = RunInChild([&] {
        // Changes the child's environment only. MeasureTransfers reads the variable back to place
        // its files, so it must be set before the measurement starts.
        setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
        // Its callbacks may run until the process ends.
        Client* client = line.make_client({server_, folder / "data", log_level}).release();
        return measure(*client);
      });
      // Has an effect on the first run only, since later runs of a measurement return the same
      // number of figures.
      columns.resize(figures.size());
      for (size_t i = 0; i < figures.size(); ++i) columns[i].push_back(figures[i]);
    }
    Figures medians;
    for (const auto& column : columns) medians.push_back(Median(column));
    return medians;
  }

  // Started with the table and stopped with it, so it serves the children of all the sections.
  const ServerProcess server_;
};

// Sections print in this order, whatever the order of the arguments. A name that is not listed
// here selects nothing.
constexpr std::pair<const char*, void (Table::*)(const Line&) const> kSections[] = {
    {"receive", &Table::Receiving}, {"send", &Table::Sending},  {"enter", &Table::Entering},
    {"idle", &Table::Idling},       {"long", &Table::LongRuns}, {"transfer", &Table::Transferring},
};

void PrintTable(const std::set<std::string>& wanted) {
  // Starts the server process, before anything is printed.
  const Table table;
  PrintRow("figure (median of five runs)", "measured", "reference", "target", "");
  PrintRow("---", "---", "---", "---", "---");
  for (const auto& [name, print] : kSections) {
    if (!wanted.empty() && !wanted.contains(name)) continue;
    // Both interfaces are printed within a section, which puts their rows next to each other.
    for (const Line& line : kLines) (table.*print)(line);
  }
}

}  // namespace
}  // namespace kiv_bench

int main(int argc, char** argv) {
  try {
    // Without arguments the range is empty, which selects all the sections. A failed run throws
    // and ends the whole table, whereas a missed target is only printed and leaves the exit status
    // at success.
    kiv_bench::PrintTable({argv + 1, argv + argc});
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench: %s\n", error.what());
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
