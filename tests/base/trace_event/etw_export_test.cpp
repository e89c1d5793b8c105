/*
 * Replaces the system's tracing interface with a recorder and checks what the exporter sends to
 * it. The exporter registers through the recorder, which keeps the control callback so that a test
 * can play the listener switching events on and off. Events then pass two filters, the exported
 * categories and the listener's request, before they reach EventWrite(). The recorder has to be in
 * place before the exporter is first created.
 */
#include "base/trace_event/etw_export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/at_exit.h"
#include "base/trace_event/trace_event.h"
#include "tests/base/trace_event/trace_helpers.h"
#include "tests/support/fresh_process.h"

namespace base::trace_event {
namespace {

using testing::ElementsAre;

constexpr uint64_t kHandle = 42;
constexpr uint64_t kKeyword = 0x8000000000000000;

// The export registers once in a process, so each test has one of its own.
class RecordingTracer : public platform::SystemTracing {
 public:
  RecordingTracer() { SetForTesting(this); }

  uint64_t EventRegister(const char* guid, EnableCallback callback, void* context) override {
    calls.push_back(guid);
    // Copies the callback and its context, as control is called long after this function has
    // returned.
    control = [=](const Control& request) { callback(request, context); };
    return kHandle;
  }

  void EventWrite(uint64_t handle, const EventDescriptor& event,
                  std::span<const Field> fields) override {
    EXPECT_TRUE(handle == kHandle && event.id == 1 && event.channel == 8 && event.level == 4);
    std::string record;
    // Fields carry their terminating zeros, which become bars below. An empty field therefore
    // shows as a bar of its own.
    for (const Field& field : fields)
      record.append(static_cast<const char*>(field.data), field.size);
    std::ranges::replace(record, '\0', '|');
    calls.push_back(record);
  }

  void EventUnregister(uint64_t handle) override { calls.push_back(std::to_string(handle)); }

  Texts calls;
  std::function<void(const Control&)> control;
};

TEST(EtwExport, InAFreshProcessMirrorsExportedCategoriesFromRegistrationUntilExit) {
  kiv_test::InFreshProcess([] {
    RecordingTracer tracer;
    AtExitManager at_exit;
    TraceLog::GetCategoryGroupEnabled("toplevel");
    EXPECT_THAT(tracer.calls, testing::IsEmpty());
    // A built-in category is looked up without touching the exporter; the first name outside that
    // set creates and registers it.
    TraceLog::GetCategoryGroupEnabled("not built in");
    ASSERT_THAT(tracer.calls, ElementsAre("{9B29A72C-36B5-4905-90D2-FDC399B143B7}"));
    tracer.calls.clear();

    tracer.control({1, 0, kKeyword, 0});
    // The listener is on but no category is exported yet, so this leaves no record.
    EtwExport::EchoEndEvent("switched off");
    EXPECT_FALSE(EtwExport::AcceptsCategoryGroup("unlisted"));
    EtwExport::GetInstance()->ExportForTesting("__OTHER_EVENTS");
    // One accepted name is enough for a group. "network" has a switch of its own, which is off,
    // and the catch-all does not cover names that are disabled by default.
    EXPECT_TRUE(EtwExport::AcceptsCategoryGroup("network,,unlisted"));
    EXPECT_FALSE(EtwExport::AcceptsCategoryGroup("network,disabled-by-default-foo"));

    { TRACE_EVENT("unlisted", "work", {"size", 3}, {"file", "a.txt"}); }
    const char* const names[] = {"a", "b", "c", "d"};
    const uint8_t types[] = {kValueTypeBool, kValueTypeConvertable, kValueTypeUint, kValueTypeUint};
    const uint64_t values[] = {1, 0, 3, 4};
    // A record has room for three arguments, so "d" is dropped. The null name is written as "NULL"
    // and the convertible value as an empty field.
    AddEvent('c', "unlisted", nullptr, {4, names, types, values});

    // Running the exit callbacks unregisters handle 42 and removes the instance; the event after
    // it must be ignored rather than reach a dead exporter.
    AtExitManager::ProcessCallbacksNow();
    AddEvent('I', "unlisted", "late");
    EXPECT_EQ(EtwExport::GetInstance(), nullptr);
    EXPECT_THAT(tracer.calls,
                ElementsAre(R"(work|Complete|size|3|file|"a.txt"|||)", "work|Complete End|||||||",
                            "NULL|c|a|true|b||c|3|", "42"));
  });
}

TEST(EtwExport, InAFreshProcessWritesOnlyWhileAListenerWantsItsLevelAndKeyword) {
  kiv_test::InFreshProcess([] {
    RecordingTracer tracer;
    EtwExport::GetInstance()->ExportForTesting("toplevel");
    // Each request gives a command, a level, keywords of which one must match, and keywords that
    // must all match. Events have level 4, so limit 3 blocks them while 0 sets no limit. Command 2
    // leaves the state as it was: off in the first step, on in the third. A required extra bit,
    // kKeyword | 1, blocks the event.
    const std::pair<RecordingTracer::Control, size_t> steps[] = {
        {{2, 0, kKeyword, 0}, 0}, {{1, 4, kKeyword, kKeyword}, 1},
        {{2, 1, 0, 0}, 1},        {{1, 3, kKeyword, 0}, 0},
        {{1, 5, 1, 0}, 0},        {{1, 0, kKeyword, kKeyword | 1}, 0},
        {{1, 0, ~0ull, 0}, 1},    {{0, 0, kKeyword, 0}, 0},
    };
    for (const auto& step : steps) {
      tracer.control(step.first);
      tracer.calls.clear();
      EtwExport::EchoEndEvent("event");
      EXPECT_EQ(tracer.calls.size(), step.second) << "step " << &step - steps;
    }
  });
}

}  // namespace
}  // namespace base::trace_event
