/*
 * Runs the process-wide trace log through whole traces: start it with some configuration, record
 * from one or more threads, finish, and inspect the events by name. The tests cover category
 * filtering, the table of category groups, flow ids, metadata, full and recycled buffers, the
 * event callback and the console echo. Since all tests share one log, each trace has to be ended
 * before the next begins.
 */
#include "base/trace_event/trace_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <set>
#include <thread>

#include "base/threading/thread.h"
#include "base/trace_event/trace_event.h"
#include "tests/base/trace_event/trace_helpers.h"
#include "tests/support/fresh_process.h"

namespace base::trace_event {
namespace {

using testing::ElementsAre;
using testing::MatchesRegex;

// Writes the argument as JSON and reads it back with a separate parser, so a test compares the
// original text and not its escaped form. Output that does not parse is reported with the text.
Json::Value ParsedValue(const TraceEvent::Argument& argument) {
  std::string text;
  AppendArgAsJson(argument.type, argument.value, &text);
  Json::Value value;
  EXPECT_TRUE(Json::Reader().parse(text, value)) << text;
  return value;
}

TEST(TraceLog, RecordsTheTasksOfTwoThreadsAsCompletedEvents) {
  constexpr size_t kTasks = 100;  // Several chunks a thread, with events open across their ends.
  // Quotes, backslashes, an angle bracket and a non-ASCII letter all have to survive the way
  // through JSON.
  const Location place("Post\"er", "C:\\dir\\<é>.cpp", 1, nullptr);
  Thread threads[] = {Thread("one"), Thread("two")};
  Log().StartForTesting({.config = TraceConfig({.enabled_despite_default = {"*.flow"}})});
  for (Thread& thread : threads) ASSERT_TRUE(thread.Start());
  for (size_t i = 0; i < kTasks; ++i) {
    for (Thread& thread : threads) thread.task_runner()->PostTask(place, [] {});
  }
  std::map<int, std::string> names;
  for (Thread& thread : threads) {
    names[static_cast<int>(thread.GetThreadId())] = thread.thread_name();
    // Stopping the threads comes before FinishTrace, so the queued tasks have run and closed their
    // events. The count of exactly 100 runs per thread depends on it.
    thread.Stop();
  }
  auto events = FinishTrace();

  std::map<std::string, size_t> runs;
  for (const TraceEvent& event : events["MessageLoop::RunTask"]) {
    EXPECT_GE(event.duration(), TimeDelta());
    // The loops may run tasks of their own; only those posted from this test's location are
    // counted.
    if (ParsedValue(event.arguments()[0]) != place.file_name()) continue;
    EXPECT_EQ(ParsedValue(event.arguments()[1]), place.function_name());
    ++runs[names[event.facts().thread_id]];
  }
  EXPECT_EQ(runs, (std::map<std::string, size_t>{{"one", kTasks}, {"two", kTasks}}));

  // Each post must pair with one run through the same bind id. Multisets are used so that a
  // repeated id has to be repeated on both sides.
  std::multiset<uint64_t> posted;
  std::multiset<uint64_t> run;
  for (const TraceEvent& event : events["MessageLoop::PostTask"]) {
    EXPECT_GE(event.duration(), TimeDelta());
    const bool is_run = event.facts().flags & kFlagFlowIn;
    (is_run ? run : posted).insert(event.facts().bind_id);
    // The first argument must be a named integer on the run side, and must not be one on the
    // posting side.
    EXPECT_EQ(ParsedValue(event.arguments()[0]).isInt() && event.arguments()[0].name, is_run);
  }
  // A lower bound, because the threads may post tasks beyond the 200 of this test.
  EXPECT_GE(posted.size(), 2 * kTasks);
  EXPECT_EQ(posted, run);

  for (const TraceEvent& event : events["thread_name"]) {
    // Crosses off every thread whose id and name appear together in the metadata; an empty map at
    // the end means that none was missed.
    std::erase_if(names, [&](const auto& entry) {
      return entry.first == event.facts().thread_id &&
             ParsedValue(event.arguments()[0]) == entry.second;
    });
  }
  EXPECT_THAT(names, testing::IsEmpty());
}

TEST(TraceLog, RecordsOnlyWhatThePatternsAskForAndOnlyDuringATrace) {
  const auto work = [] {
    TRACE_EVENT("net.dns", "outer");
    AddEvent('I', "disk", "unwanted");
    AddEvent('I', "disk,net.http", "grouped");
  };
  // Runs once without a trace. Had it left anything behind, the counts of 1 below would be 2.
  work();
  Log().StartForTesting({.config = Only("net.*")});
  work();
  auto events = FinishTrace();
  EXPECT_EQ(events["outer"].size(), 1u);
  // The group is recorded for its second name, although "disk" alone is refused.
  EXPECT_EQ(events["grouped"].size(), 1u);
  EXPECT_EQ(events["unwanted"].size(), 0u);
  EXPECT_EQ(AddEvent('I', "net.dns", "late").chunk_seq, 0u);
}

TEST(TraceLog, InAFreshProcessGroupsBeyondTheTableShareOneSlot) {
  // Slots go to groups in order of first use and the table belongs to the process, so groups used
  // by other tests would shift the positions checked here.
  kiv_test::InFreshProcess([] {
    const auto flags = [](int number) {
      return TraceLog::GetCategoryGroupEnabled(("group" + std::to_string(number)).c_str());
    };
    const CategoryFlags* const first = TraceLog::GetCategoryGroupEnabled("toplevel");
    // Group 1 lands four slots after "toplevel" and group 96 ninety-nine after it, which uses up
    // the table. From group 97 on, every new name gets the shared slot two after "toplevel".
    for (int number = 1; number <= 96; ++number) ASSERT_EQ(flags(number), first + 3 + number);
    EXPECT_EQ(flags(97), first + 2);
    EXPECT_EQ(flags(98), first + 2);
    EXPECT_STREQ(TraceLog::CategoryGroupNameOf(flags(97)),
                 "tracing categories exhausted; must increase MAX_CATEGORY_GROUPS");
    EXPECT_STREQ(TraceLog::CategoryGroupNameOf(flags(96)), "group96");

    // The shared slot goes by its own name.
    Log().StartForTesting({.config = Only("group*")});
    EXPECT_EQ(*flags(96), kEnabledForRecording);
    EXPECT_EQ(*flags(97), 0);
  });
}

TEST(TraceLog, ThreadsThatRaceForNewGroupsGetTheSameSlots) {
  // Declared before the threads, so the vectors they write to outlive them. Each thread has its
  // own vector and needs no lock.
  std::vector<const CategoryFlags*> found[4];
  std::vector<std::jthread> threads;
  for (auto& own : found) {
    threads.emplace_back([&own] {
      for (const char* group : {"race1", "race2", "race3", "race4", "race5"}) {
        own.push_back(TraceLog::GetCategoryGroupEnabled(group));
        EXPECT_STREQ(TraceLog::CategoryGroupNameOf(own.back()), group);
      }
    });
  }
  // Destroying a jthread joins it, so the results are complete and no longer being written when
  // they are compared.
  threads.clear();
  EXPECT_THAT(found, testing::Each(found[0]));
}

TEST(TraceLog, ManglesTheBindIdOnlyForFlows) {
  // Rebuilds the expected mask from the process id; the product wraps at 64 bits. Mangling is an
  // exclusive or with this mask.
  const uint64_t hash = (static_cast<uint64_t>(getpid()) ^ 0xcbf29ce484222325) * 0x100000001b3;
  Log().StartForTesting({});
  for (const uint32_t flags : {kFlagFlowOut, kFlagMangleId, kFlagMangleId | kFlagFlowOut}) {
    AddEvent('I', "ids", "event", {}, flags);
  }
  auto events = FinishTrace();
  std::vector<uint64_t> ids;
  for (const TraceEvent& event : events["event"]) {
    ids.insert(ids.end(), {event.facts().id, event.facts().bind_id});
  }
  // Read in pairs of id and bind id. A flow alone changes neither, mangling alone changes only the
  // id, and both flags together change both.
  EXPECT_THAT(ids, ElementsAre(1, 2, 1 ^ hash, 2, 1 ^ hash, 2 ^ hash));
}

TEST(TraceLog, EndsWithMetadataAndEveryNameOfARenamedThread) {
  // The name is followed by two labels, the process sort index -3, and sort indexes for threads 7
  // and 8. The index 0 of thread 8 must not be written, as the last check confirms.
  Log().StartForTesting({.presentation = {"chat", {"a", "b"}, -3, {{7, 2}, {8, 0}}}});
  const char* const key = "key";
  const uint64_t value = Address("text");
  Log().AppendMetadataEvent("stored", {1, &key, &kValueTypeString, &value}, kFlagCopy);
  std::jthread([] {
    // The thread returns to its first name, yet the metadata must list each name once, in order of
    // first use: "A,B".
    for (const char* name : {"A", "B", "A"}) {
      PlatformThread::SetName(name);
      AddEvent('I', "names", "event");
    }
  }).join();

  Texts metadata;
  for (const auto& [name, events] : FinishTrace()) {
    for (const TraceEvent& event : events) {
      if (event.facts().phase == kPhaseMetadata) metadata.push_back(Readable(event));
    }
  }
  EXPECT_THAT(metadata, testing::IsSupersetOf({
                            R"(stored[__metadata], {key:"text"})",
                            R"(process_name[__metadata], {name:"chat"})",
                            R"(process_labels[__metadata], {labels:"a,b"})",
                            R"(process_sort_index[__metadata], {sort_index:-3})",
                            R"(thread_sort_index[__metadata], {sort_index:2})",
                            R"(thread_name[__metadata], {name:"A,B"})",
                        }));
  EXPECT_THAT(metadata, testing::Contains(MatchesRegex("num_cpus.*number:[1-9].*")));
  EXPECT_THAT(metadata, testing::Not(testing::Contains(MatchesRegex(".*(index:0|overflow).*"))));
}

TEST(TraceLog, AFullBufferEndsTheTrace) {
  struct : TraceLog::EnabledStateObserver {
    void OnTraceLogEnabled() override {}
    void OnTraceLogDisabled() override {
      ++told;
      std::jthread([] { Log().CurrentConfig(); });  // Hangs if the log's lock is held.
    }
    int told = 0;
  } observer;
  Log().AddStateObserverForTesting(&observer);
  Log().StartForTesting({});
  // The limit only keeps the loop from running forever should the buffer fail to fill; normally a
  // chunk_seq of 0 ends it.
  size_t recorded = 0;
  while (recorded < 300000 && AddEvent('I', "flood", "event").chunk_seq != 0) ++recorded;
  // Taking the 4000th chunk makes the buffer full. The 3999 chunks before it hold 64 events each,
  // and the event that took the last chunk is still recorded: 255937 in all.
  EXPECT_EQ(recorded, 3999u * 64 + 1);
  EXPECT_EQ(observer.told, 1);
  // The observer is a local object, so the log must let go of it before the test returns.
  Log().DropStateObserver(&observer);
  EXPECT_EQ(FinishTrace()["trace_buffer_overflowed"].size(), 1u);
}

TEST(TraceLog, ARingKeepsTheNewestAndDoesNotCompleteAnEventItHasDropped) {
  Log().StartForTesting({.options = TraceLog::kRecordContinuously});
  {
    TRACE_EVENT("ring", "dropped");
    // "dropped" and the first 63 "open" events fill the first chunk. Together with it, the 64000
    // "open" events are one more than 1000 chunks can hold, so the last one recycles that first
    // chunk.
    for (int i = 1; i < 1000 * 64 + 1; ++i) AddEvent(kPhaseComplete, "ring", "open");
  }
  auto events = FinishTrace();
  EXPECT_EQ(events["dropped"].size(), 0u);
  // Of 64000 events 63 went with the recycled chunk, leaving 63937, which is 999 full chunks and
  // one event.
  EXPECT_EQ(events["open"].size(), 999u * 64 + 1);
  // The newest event now lies where "dropped" was. Closing "dropped" at the end of its scope must
  // not put a duration on it.
  EXPECT_EQ(events["open"].back().duration(), TraceEvent::kNotCompleted);
}

TEST(TraceLog, TellsTheCallbackOfBothEndsButNotOfItsOwnEvents) {
  // Static so that the lambda can reach it without a capture. It is cleared because it would
  // otherwise keep its contents if the test is repeated.
  static Texts told;
  told.clear();
  Log().StartForTesting({.mode = TraceLog::Mode::kDisabled,
                         .event_callback =
                             [](const TraceEventFacts& facts, const TraceArguments& arguments) {
                               // An event from inside the callback must not call the callback
                               // again, or this would recurse without end.
                               TRACE_EVENT("watched", "recursion");
                               told.push_back(facts.phase + std::to_string(arguments.count) +
                                              facts.name);
                             },
                         .event_callback_config = Only("watched")});
  {
    TRACE_EVENT("watched", "work", {"size", 3});
    AddEvent('I', "other", "ignored");
  }
  // With recording disabled the buffer stays empty, though the callback hears of both ends of the
  // event.
  EXPECT_THAT(FinishTrace(), testing::IsEmpty());
  // Each entry is the phase, the argument count and the name: the beginning carries one argument,
  // the end none.
  EXPECT_THAT(told, ElementsAre("B1work", "E0work"));
}

TEST(TraceLog, EchoesNestedEventsToTheConsole) {
  Log().StartForTesting({.options = TraceLog::kEchoToConsole});
  testing::internal::CaptureStderr();
  std::jthread([] {
    PlatformThread::SetName("loud");
    TRACE_EVENT("echo", "outer", {"n", 1}, {"s", "x"});
    { TRACE_EVENT("echo", "inner"); }
  }).join();
  // Each line starts with the thread name and a terminal colour code, one of six colours, and ends
  // with the code that resets it.
  const std::string start = "[^\n]*loud: \033\\[0;3[1-6]m";
  const std::string outer = start + R"(outer\[echo\], \{n:1, s:"x"\})";
  const std::string inner = start + R"(\| inner\[echo\])";
  const std::string time = R"( \([0-9]+\.[0-9]{3} ms\))";
  const std::string end = "\033\\[0;m\r?\n";
  // Every event is printed when it opens and again, with its elapsed time, when it closes. The
  // inner one is indented by a bar and lies between the two lines of the outer one.
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              MatchesRegex(outer + end + inner + end + inner + time + end + outer + time + end));
  FinishTrace();
}

}  // namespace
}  // namespace base::trace_event
