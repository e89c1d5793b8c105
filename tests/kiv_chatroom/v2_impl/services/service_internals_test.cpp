// What the public interface cannot observe, or only after half a minute.
#include <json/value.h>

#include "core/runtime/core_registry.h"
#include "core_basics/global_config.h"
#include "statistics/stat_reporter.h"
#include "tests/e2e/v2/service_fixture.h"

namespace kiv_test {
namespace {

using V2ServiceInternalsTest = V2ServiceTest;

TEST_F(V2ServiceInternalsTest, SilenceIsATimeOutAndALateReplyChangesNothing) {
  const auto config = base::core::GlobalConfig::GetInstance();
  const uint64_t usual = config->protocolTimeout();
  // The config is one object for the whole process, so the usual value is kept and put back below;
  // otherwise later tests would run with this short limit.
  config->SetProtocolTimeout(1);
  server.Ignore(kV2RoomService, room_command::kQueueDrop);
  server.Ignore(kV2RoomService, room_command::kSendMessage);
  alice.queue().queueDrop(record, record);
  alice.room().sendMessage(Text("hello"), {}, record, record, {});
  // Each answer carries the error code and then the numbers of the service and the command. The
  // two requests run out of time independently, so the order of their answers is left open.
  EXPECT_THAT(answers.Take(2), testing::UnorderedElementsAre("192004 36 24", "192004 36 6"));
  config->SetProtocolTimeout(usual);

  // The ignored requests are answered only now, when both callers have already been told of the
  // time-out.
  server.HandleAsUsual(server.Expect(kV2RoomService, room_command::kQueueDrop));
  server.HandleAsUsual(server.Expect(kV2RoomService, room_command::kSendMessage));
  Settle();
}

// The status follows the link a moment later, and the instance may end before any time-out.
TEST_F(V2ServiceInternalsTest, ARequestThatJustMissesTheLinkFailsAtOnce) {
  // The link goes away beneath an instance that still counts as entered, so the request gets as
  // far as looking for the link and fails there.
  base::core::GetKivCore(base::core::CoreLine::kInstance, 0)->DestroyLinkService();
  alice.queue().queueDrop(record, record);
  // The shorter wait keeps a slow failure from passing as an immediate one.
  EXPECT_EQ(answers.Pop(kPatience / 2), "192003 36 24");
}

TEST_F(V2ServiceInternalsTest, ReportsEachSendWithItsOutcome) {
  auto& reporter = kiv_statistics::GetStatReporter();
  server.Ignore(kV2RoomService, room_command::kSendMessage);
  const auto report_of_send = [&](uint16_t code) {
    auto message = Text("hello");
    message.messageClientId = "id";
    alice.room().sendMessage(message, {}, record, record, {});
    const Request request = server.Expect(kV2RoomService, room_command::kSendMessage);
    // The event has to be fetched before the reply, because the reporter lets go of it once the
    // send is finished. The pointer keeps it alive until its outcome can be read.
    const auto event = reporter.GetEvent("id");
    request.Reply(code, Writer().Map({{message_tag::kTime, "1234"}}));
    answers.Pop();
    // Both sends use the same client id, so the first event must be gone before the second send
    // looks one up.
    EXPECT_TRUE(WaitUntil([&] { return !reporter.GetEvent("id"); }));
    return event ? event->ToJson() : Json::Value();
  };

  const Json::Value done = report_of_send(kSuccess);
  EXPECT_EQ(done["clientId"].asString(), "id");
  EXPECT_EQ(done["fromAccid"].asString(), "alice");
  EXPECT_EQ(done["roomId"].asString(), kRoomId);
  EXPECT_EQ(done["result"].asInt(), 200);
  EXPECT_EQ(done["msgTime"].asInt(), 1234);
  for (const char* time : {"apiCallingTime", "sendTime", "apiCallbackTime"}) {
    EXPECT_NE(done[time].asUInt64(), 0u) << time;
  }

  const Json::Value failed = report_of_send(416);
  // The reply was given only a code and a time, so the reason checked next has to come from the
  // code.
  EXPECT_EQ(failed["result"].asInt(), 416);
  EXPECT_EQ(failed["failReason"].asString(), "rate limit exceeded");
}

}  // namespace
}  // namespace kiv_test
