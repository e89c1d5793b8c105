/*
 * Checks memory dumps from request to output. The manager listens to the trace log and passes
 * requests to a delegate, a role the fixture plays by recording each request and answering at
 * once. Other tests call the providers directly and read the sizes they write into a
 * ProcessMemoryDump. The log and the manager are shared by the whole process, so traces have to be
 * finished and observers removed before the next test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/command_line.h"
#include "base/hash.h"
#include "base/message_loop/run_loop.h"
#include "base/trace_event/memory_dump_manager.h"
#include "base/trace_event/trace_event.h"
#include "tests/base/trace_event/trace_helpers.h"
#include "tests/support/fresh_process.h"

namespace base::trace_event {
namespace {

using testing::ElementsAre;
using Level = MemoryDumpLevelOfDetail;
using Answers = std::vector<std::pair<uint64_t, bool>>;

MemoryDumpManager& Manager() { return *MemoryDumpManager::GetInstance(); }

Texts ProviderNames() {
  Texts names;
  for (const auto& info : Manager().ProvidersForTesting()) names.push_back(info.name);
  return names;
}

class MemoryTracing : public testing::Test, public MemoryDumpDelegate {
 protected:
  MemoryTracing() { Log().AddStateObserverForTesting(&Manager()); }
  ~MemoryTracing() override {
    // The trace ends while the manager is still observing, so it hears of the end. The delegate is
    // cleared because it is this object, which is about to go.
    FinishTrace();
    Log().DropStateObserver(&Manager());
    Manager().SetDelegateForTesting(nullptr, false);
  }

  void RequestGlobalDump(const MemoryDumpRequest& request, MemoryDumpCallback done) override {
    requests_.push_back(request);
    done.Run(request.guid, true);
    // Ends the loop of the periodic test after four requests; the other test using this fixture
    // never gets that far.
    if (requests_.size() == 4) loop_.QuitNow();
  }

  MessageLoop loop_;
  std::vector<MemoryDumpRequest> requests_;
};

TEST_F(MemoryTracing, ARequestNeedsBothATraceAndADelegate) {
  Answers answers;
  const auto request = [&] {
    Manager().RequestDump(MemoryDumpType::kPeriodicInterval, Level::kDetailed,
                          [&](uint64_t guid, bool success) {
                            answers.push_back({guid, success});
                          });
  };
  Manager().SetDelegateForTesting(this, /*is_coordinator=*/false);
  // A trace without the memory category does not count, so the first request is refused. Refused
  // requests are answered with guid 0 and never reach the delegate.
  Log().StartForTesting({});
  request();
  Log().StartForTesting({.config = Only(MemoryDumpManager::kTraceCategory)});
  request();
  Manager().SetDelegateForTesting(nullptr, false);
  request();
  // Collecting the events also ends the trace, so the last request fails although a delegate is
  // set again.
  auto events = FinishTrace()["GlobalMemoryDump"];
  Manager().SetDelegateForTesting(this, false);
  request();

  ASSERT_EQ(requests_.size(), 1u);
  const uint64_t guid = requests_[0].guid;
  EXPECT_EQ(requests_[0].level_of_detail, Level::kDetailed);
  EXPECT_EQ(answers, (Answers{{0, false}, {guid, true}, {0, false}, {0, false}}));

  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].facts().phase == 'b' && events[1].facts().phase == 'e');
  // The begin and end events are joined by an id mixed from the request's guid, not by the bare
  // guid.
  for (const TraceEvent& event : events) EXPECT_EQ(event.facts().id, Log().MixEventId(guid));
  EXPECT_THAT(Readable(events[1]), testing::EndsWith("{success:true}"));
}

TEST_F(MemoryTracing, ACoordinatorAsksPeriodicallyAndSometimesForDetail) {
  TraceConfig config = Only(MemoryDumpManager::kTraceCategory);
  // A period of zero is refused.
  EXPECT_FALSE(config.AddMemoryDumpTrigger({0, Level::kLight}));
  config.AddMemoryDumpTrigger({6, Level::kDetailed});
  config.AddMemoryDumpTrigger({2, Level::kLight});
  // As coordinator the manager sends requests by itself. The shorter period, 2, sets the pace, and
  // each third request (6 / 2) is detailed, starting with the first.
  Manager().SetDelegateForTesting(this, /*is_coordinator=*/true);
  Log().StartForTesting({.config = config});
  RunLoop().Run();

  std::vector<Level> levels;
  for (const MemoryDumpRequest& request : requests_) levels.push_back(request.level_of_detail);
  EXPECT_THAT(levels,
              ElementsAre(Level::kDetailed, Level::kLight, Level::kLight, Level::kDetailed));
}

TEST(MemoryDump, TheLogAndEachLoopsBufferReportTheirMemory) {
  Log().StartForTesting({});
  {
    MessageLoop loop;
    // 70 events fill one chunk of 64, which goes to the log, and leave 6 in this thread's buffer.
    for (int i = 0; i < 70; ++i) AddEvent('I', "memory", "event");
    EXPECT_THAT(ProviderNames(), ElementsAre("ThreadLocalEventBuffer", "TraceLog"));
    ProcessMemoryDump dump;
    for (const auto& info : Manager().ProvidersForTesting()) {
      EXPECT_TRUE(info.provider->DumpMemoryInto({}, &dump));
    }
    const std::string log = "tracing/main_trace_log/";
    const std::string thread = "tracing/thread_" + std::to_string(ThisThread());
    EXPECT_EQ(Scalar(dump, log + "TraceLog", "size"), int64_t{sizeof(TraceLog)});
    EXPECT_EQ(Scalar(dump, log + "TraceEvent", "object_count"), 64);
    EXPECT_EQ(Scalar(dump, thread + "/TraceEvent", "object_count"), 6);
    // The size covers 4000 entries of 8 bytes, the resident size just two of them, so they differ
    // by 3998 * 8 = 31984.
    EXPECT_EQ(Scalar(dump, log + "TraceBufferVector", "size") -
                  Scalar(dump, log + "TraceBufferVector", "resident_size"),
              (4000 - 2) * 8);
  }
  // The loop's buffer unregisters itself when the loop goes and hands over its 6 remaining events,
  // so the trace still holds 70.
  EXPECT_THAT(ProviderNames(), ElementsAre("TraceLog"));
  EXPECT_EQ(FinishTrace()["event"].size(), 70u);
}

TEST(MemoryDump, ScalarsAreHexadecimalAndGuidsFollowProcessAndName) {
  ProcessMemoryDump dump;
  MemoryAllocatorDump* const replaced = dump.NewAllocatorDump("heap");
  MemoryAllocatorDump* const latest = dump.NewAllocatorDump("heap");
  // The second dump takes over the name, but the first stays alive and can still be written to, as
  // the next lines do.
  EXPECT_EQ(dump.allocator_dumps().at("heap"), latest);
  replaced->PutScalar("n", "bytes", 4096);
  // Scalars are hexadecimal without a prefix: 4096 is 0x1000.
  EXPECT_EQ(JsonOf(replaced->attributes()),
            R"({"n":{"type":"scalar","units":"bytes","value":"1000"}})");
  EXPECT_EQ(replaced->guid(), HashMetricName(std::to_string(getpid()) + ":heap"));
}

TEST(MemoryDump, AnOverheadRecordKeepsMoreKindsThanItHoldsInline) {
  Texts kinds;
  for (int i = 0; i < 20; ++i) kinds.push_back(std::to_string(i));
  TraceEventMemoryOverhead overhead;
  for (int pass = 0; pass < 2; ++pass) {
    // Kinds are told apart by address, not by text, so the vector must not change from here on.
    // Two passes add up to size 20 and resident size 6, and the second must find the entries made
    // by the first.
    for (const std::string& kind : kinds) overhead.Add(kind.c_str(), 10, 3);
  }
  EXPECT_EQ(overhead.CountOf(kinds[0].c_str()), 2u);
  EXPECT_EQ(overhead.CountOf("0"), 0u) << "the same text at another address";

  ProcessMemoryDump dump;
  overhead.WriteInto("base", &dump);
  for (const std::string& kind : kinds) {
    EXPECT_EQ(Scalar(dump, "base/" + kind, "size"), 20);
    EXPECT_EQ(Scalar(dump, "base/" + kind, "resident_size"), 6);
  }
}

TEST(HeapProfiling, InAFreshProcessItsSwitchReachesProvidersPseudoStacksAndTheTrace) {
  kiv_test::InFreshProcess([] {
    const CommandLine command_line({"enable-heap-profiling"});
    // Set before the manager is first used in this process, so that it sees the switch.
    CommandLine::SetForCurrentProcessForTesting(&command_line);
    struct : MemoryDumpProvider {
      bool DumpMemoryInto(const MemoryDumpArgs&, ProcessMemoryDump*) override { return true; }
      void OnHeapProfilingSwitched(bool enabled) override { told.push_back(enabled); }
      std::vector<bool> told;
    } provider;
    // Removing a provider that was never added has no effect. Adding it twice registers it once,
    // hence the single notification.
    Manager().RemoveProvider(&provider);
    for (int i = 0; i < 2; ++i) Manager().AddProvider(&provider, "twice", nullptr);
    EXPECT_THAT(provider.told, ElementsAre(true));
    // The provider is a local object and has to be unregistered before it goes out of scope.
    Manager().RemoveProvider(&provider);

    Log().AddStateObserverForTesting(&Manager());
    Log().StartForTesting({.config = Only("*memory*")});
    {
      TRACE_EVENT("memory", "outer");
      AddEvent(kPhaseBegin, "memory", "closed");
      AddEvent(kPhaseEnd, "memory", "closed");
      // "closed" was pushed and popped again, while "outer" stays until its scope ends.
      EXPECT_THAT(AllocationContextTracker::pseudo_stack(), ElementsAre(testing::StrEq("outer")));
    }
    // An end without a begin must leave the empty stack empty.
    AddEvent(kPhaseEnd, "memory", "never begun");
    EXPECT_THAT(AllocationContextTracker::pseudo_stack(), testing::IsEmpty());

    auto events = FinishTrace();
    // Both name tables are written even though no allocation was recorded; the type table starts
    // with an entry for unknown types.
    EXPECT_EQ(Readable(events["stackFrames"].at(0)), "stackFrames[__metadata], {stackFrames:{}}");
    EXPECT_EQ(Readable(events["typeNames"].at(0)),
              R"(typeNames[__metadata], {typeNames:{"0":"[unknown]"}})");
  });
}

}  // namespace
}  // namespace base::trace_event
