#include "tests/c_app/c_app_test.h"

namespace kiv_test {
namespace {

using room_command::kEnter;
using Relogin = CAppTest;

// Takes two real waits of 17 seconds. A room whose login was refused sits through both.
TEST_F(Relogin, FollowsEveryLostLinkButNoRefusedLogin) {
  constexpr int64_t kRefusedRoom = kRoom + 1;
  server.RequireToken("mallory", "another token");
  StartEnter(kRefusedRoom, R"({"accid": "mallory"})");
  EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,302)");
  EXPECT_EQ(conditions.Pop().code, KIV_CHATROOM_LINK_CONNECTED);
  EXPECT_EQ(conditions.Pop().code, KIV_CHATROOM_LINK_FAILED);
  server.Expect(kRoomService, kEnter).link->Close();

  StartEnter();
  Request login = server.Expect(kRoomService, kEnter);
  EXPECT_EQ(TagText(ReadLogin(login).login, login_tag::kRelogin), "0");
  EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,200)");
  EXPECT_EQ(conditions.Pop().code, KIV_CHATROOM_LINK_CONNECTED);

  // The relogin brings the member's extension along, which a later change of nick leaves alone.
  for (const char* change : {R"({"ext": "new"})", R"({"nick": "Al"})"}) {
    kiv_chatroom_update_my_role_async(kRoom, change, false, nullptr, nullptr, OnDone, &results);
    EXPECT_EQ(results.Pop().code, 200);
  }

  server.Ignore(kRoomService, room_command::kRoomInfo);
  for (int drop = 0; drop < 2; ++drop) {
    kiv_chatroom_get_info_async(kRoom, nullptr, OnResult, &results);
    server.Expect(kRoomService, room_command::kRoomInfo);
    login.link->Close();
    EXPECT_EQ(results.Pop().code, 415);
    EXPECT_EQ(conditions.Pop().code, KIV_CHATROOM_LINK_RETRYING);
    EXPECT_EQ(kiv_chatroom_get_login_state(kRoom, nullptr), KIV_CHATROOM_STATE_LOGGED_OUT);

    login = server.Expect(kRoomService, kEnter);
    EXPECT_THAT(ReadLogin(login).login,
                testing::IsSupersetOf(Tags{{login_tag::kRoomId, "7001"},
                                           {login_tag::kRelogin, "1"},
                                           {login_tag::kExtension, "new"}}));
    EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (5,200)");
    EXPECT_EQ(conditions.Pop().code, KIV_CHATROOM_LINK_CONNECTED);
    Settle();
  }
  EXPECT_EQ(server.Count(kRoomService, kEnter), 4u);
  EXPECT_TRUE(results.empty() && conditions.empty());
}

}  // namespace
}  // namespace kiv_test
