/*
 * Runs the C interface against a local chat server and checks the ways into a room. A typical test
 * calls an enter function, reads the steps reported through the callback as pairs of step and
 * code, and then decodes the login request that reached the server. Other tests cover dead
 * addresses, repeated entries, bad arguments, the limit on rooms, proxies, ciphers and what may
 * appear in the log. Proxy, provider and server settings belong to the library and not to a room,
 * so the order of calls within a test matters.
 */
#include <dlfcn.h>

#include <cstring>
#include <filesystem>

#include "tests/c_app/c_app_test.h"
#include "tests/support/fresh_process.h"
#include "tests/support/process.h"
#include "tests/support/proxy.h"

namespace kiv_test {
namespace {

using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::MatchesRegex;
using testing::Not;

// The steps of an entry that succeeds at the first address, in the form that NextSteps returns.
constexpr char kGoodLogin[] = "(2,200) (3,200) (5,200)";

class Entering : public CAppTest {
 protected:
  Login NextLogin() { return ReadLogin(server.Expect(kRoomService, room_command::kEnter)); }

  // The argument is the enter call itself, so the entry has already started when the steps are
  // read.
  Login ExpectLogin(bool entered) {
    EXPECT_TRUE(entered);
    EXPECT_EQ(NextSteps(3), kGoodLogin);
    return NextLogin();
  }
};

// The server clock lives as long as the process, and only its first rooms ask for the time.
TEST_F(Entering, InAFreshProcessWithEnterDataSendsTheLoginAndReportsRoomAndMember) {
  kiv_test::InFreshProcess([this] {
    // Covers the odd cases of this argument: a list of tags is sent on as JSON text with a line
    // break, an empty notify_tags is sent as an empty tag 40, login_ext is ignored here, and the
    // coordinates left out go as 0.000000.
    const char* info = R"({"nick": "Al", "avatar": "a.png", "ext": "e", "notify_ext": "n",
        "login_tags": ["a", "b"], "notify_tags": "", "anti_spam_business_id": "biz",
        "login_ext": "not read here", "enable_location": true, "location_x": 1.5})";
    ASSERT_TRUE(kiv_chatroom_enter(kRoom, EnterData().c_str(), info));

    const Login sent = NextLogin();
    // The login is compared as a whole, so an additional tag fails the test too. The client part
    // below also holds values that differ by machine and is only checked for the entries listed.
    EXPECT_EQ(sent.login, (Tags{{1, kAppKey},
                                {2, "alice"},
                                {3, "device"},
                                {4, "room-pass"},
                                {5, "7001"},
                                {8, "0"},
                                {20, "Al"},
                                {21, "a.png"},
                                {22, "e"},
                                {23, "n"},
                                {26, "session"},
                                {39, "[\"a\",\"b\"]\n"},
                                {40, ""},
                                {42, ""},
                                {43, "1.500000"},
                                {44, "0.000000"},
                                {45, "0.000000"},
                                {46, "0.000000"},
                                {47, "biz"}}));
    EXPECT_THAT(sent.client, IsSupersetOf(Tags{{3, "4"},
                                               {6, "101000"},
                                               {7, "platinum"},
                                               {8, "1"},
                                               {9, "1"},
                                               {18, kAppKey},
                                               {19, "alice"},
                                               {26, "session"},
                                               {40, "10.10.0"},
                                               {1000, kToken}}));
    // What these tags hold depends on the machine, so they only have to be filled in.
    for (const uint32_t machine_tag : {4, 5, 13, 21})
      EXPECT_NE(TagText(sent.client, machine_tag), "");

    const std::vector<Event> steps = enters.Take(3);
    EXPECT_EQ(steps[0].text, "null\n");
    const Json::Value result = ParseJson(steps[2].text);
    EXPECT_EQ(result["room_info"]["id"].asInt64(), kRoom);
    EXPECT_EQ(result["my_info"]["nick"], "Al");
    EXPECT_EQ(kiv_chatroom_get_login_state(kRoom), KIV_CHATROOM_STATE_LOGGED_IN);

    // The room then sets its clock and stocks up on upload tokens.
    server.Expect(kMiscService, misc_command::kServerTime);
    EXPECT_EQ(server.Expect(kMiscService, misc_command::kUploadTokens).body,
              Writer().U32(50).Map({{8, "kiv_default_chatroom"}}).bytes());

    // The process ends before the fixture does.
    TearDown();
    server.Stop();
    std::filesystem::remove_all(data.path());
  });
}

TEST_F(Entering, WorksInTheFourOtherWays) {
  // Without an account and a token the library makes up a guest account, and no token goes to the
  // server: tag 1000 is missing altogether.
  const std::string guest = LoginText(R"({"accid": null, "token": null})");
  const Login first = ExpectLogin(kiv_chatroom_enter_with_anoymity2(
      1, guest.c_str(), R"({"nick": "Guest", "login_ext": "x"})", ServerConfig().c_str()));
  EXPECT_THAT(
      first.login,
      IsSupersetOf(Tags{{1, kAppKey}, {4, ""}, {5, "1"}, {20, "Guest"}, {38, "1"}, {42, "x"}}));
  EXPECT_THAT(TagText(first.login, 2), MatchesRegex("a_[0-9a-f]{14}"));
  EXPECT_EQ(TagText(first.login, 26), TagText(first.client, 26));
  EXPECT_FALSE(first.client.contains(1000));

  // The server's key stays set for the forms that take no configuration.
  const Login second =
      ExpectLogin(kiv_chatroom_enter_with_anoymity(2, guest.c_str(), R"({"nick": []})"));
  EXPECT_NE(TagText(second.login, 2), TagText(first.login, 2));
  EXPECT_FALSE(second.login.contains(20));

  // An account that is named is kept, yet the entry remains an anonymous one, with tag 38 set to
  // 1.
  const Login named =
      ExpectLogin(kiv_chatroom_enter_with_anoymity(3, LoginText().c_str(), nullptr));
  EXPECT_THAT(named.login, IsSupersetOf(Tags{{2, "alice"}, {38, "1"}}));

  // Here lists may also come as JSON text inside a string, for the tags and for the address.
  // Unlike in the plain enter, an empty notify_tags and a location without enable_location leave
  // their tags out of the login.
  const std::string options = R"({"login_tags": "[\"t\"]", "notify_tags": "", "login_ext": "y",
      "location_x": 4, "address": "[\")" +
                              server.address() + R"(\"]"})";
  const Login independent =
      ExpectLogin(kiv_chatroom_independent_enter(4, LoginText(options).c_str()));
  EXPECT_THAT(
      independent.login,
      IsSupersetOf(Tags{{2, "alice"}, {20, "alice"}, {38, "0"}, {39, R"(["t"])"}, {42, "y"}}));
  EXPECT_FALSE(independent.login.contains(40) || independent.login.contains(43));

  ExpectLogin(kiv_chatroom_independent_enter2(5, LoginText().c_str(), nullptr));
}

TEST_F(Entering, GivesAMachineTheSameGuestAccountUnlessARandomOneIsAskedFor) {
  // Each call is a whole life of the library, from init to clean-up, so the same account in two
  // calls has been found again and not merely remembered by a running library.
  const auto account_of_a_run = [this](const char* changes) {
    kiv_chatroom_init(nullptr);
    const Login sent = ExpectLogin(kiv_chatroom_enter_with_anoymity2(
        kRoom, LoginText(changes).c_str(), nullptr, ServerConfig().c_str()));
    kiv_chatroom_cleanup(nullptr);
    return TagText(sent.login, 2);
  };
  const std::string account = account_of_a_run(R"({"accid": ""})");
  EXPECT_EQ(account_of_a_run(R"({"accid": ""})"), account);
  EXPECT_NE(account_of_a_run(R"({"accid": "", "random_id": 1})"), account);
}

TEST_F(Entering, TriesOneAddressAfterAnother) {
  // Each dead address costs one pair of steps, (2,200) and (3,10001), before the next is tried;
  // the third in the list is the live server.
  const DeadPort dead[2];
  ASSERT_TRUE(StartEnter(kRoom, R"({"address": [")" + dead[0].link_address() + R"(", ")" +
                                    dead[1].link_address() + R"(", ")" + server.address() +
                                    "\"]}"));
  EXPECT_EQ(NextSteps(7), "(2,200) (3,10001) (2,200) (3,10001) (2,200) (3,200) (5,200)");
  for (const int condition : {2, 2, 0}) EXPECT_EQ(conditions.Pop().code, condition);

  ASSERT_TRUE(StartEnter(kRoom + 1, R"({"address": [")" + dead[0].link_address() + "\"]}"));
  // With no address left to try, a second (3,10001) follows in place of another (2,200).
  EXPECT_EQ(NextSteps(3), "(2,200) (3,10001) (3,10001)");
}

TEST_F(Entering, AgainReportsTheLoginThatIsUnderWayOrDone) {
  // The server holds the answer back, so the login is still under way when the second call
  // arrives. That call opens no new link and only reports the state, as (2,20001).
  server.Ignore(kRoomService, room_command::kEnter);
  ASSERT_TRUE(StartEnter());
  const Request login = server.Expect(kRoomService, room_command::kEnter);
  ASSERT_TRUE(StartEnter());
  EXPECT_EQ(NextSteps(3), "(2,200) (3,200) (2,20001)");
  EXPECT_EQ(kiv_chatroom_get_login_state(kRoom), KIV_CHATROOM_STATE_LOGGED_OUT);

  // Answers the login held back above, which completes the first entry.
  server.HandleAsUsual(login);
  EXPECT_EQ(NextSteps(1), "(5,200)");
  // Once the room is entered the data is not even parsed: text that would otherwise be refused
  // gives true and (5,20002).
  ASSERT_TRUE(kiv_chatroom_enter(kRoom, "not looked at", nullptr));
  EXPECT_EQ(NextSteps(1), "(5,20002)");
  EXPECT_EQ(server.connection_count(), 1u);
}

TEST_F(Entering, RefusesUnreadableArgumentsAndSetsNothingUp) {
  for (const std::string& enter_data :
       {std::string(), std::string("zz"), std::string(64, 'a'), EnterData(R"({"1000": null})"),
        EnterData(R"({"26": null})"), EnterData(R"({"5": "7001"})"), EnterData(R"({"1": []})"),
        EnterData(R"({"110": {"3": "rsa"}})"), EnterData(R"({"110": 4})")}) {
    // A refusal here is reported before the call returns and on the caller's own thread, as step 1
    // with code 20000 and no text.
    EXPECT_FALSE(kiv_chatroom_enter(kRoom, enter_data.c_str(), nullptr));
    const Event refusal = enters.Pop();
    EXPECT_EQ(std::tuple(refusal.detail, refusal.code, refusal.text),
              std::tuple(1, 20000, "<null>"));
    EXPECT_EQ(refusal.thread, std::this_thread::get_id());
  }
  for (const std::string& login :
       {std::string(), std::string("[]"), LoginText(R"({"log_level": "6"})"),
        LoginText(R"({"address": [{}]})"), LoginText(R"({"auth_type": "1"})")}) {
    // This form reports a refusal by its return value alone; the check that no event is waiting
    // relies on that.
    EXPECT_FALSE(kiv_chatroom_independent_enter(kRoom, login.c_str())) << login;
  }
  EXPECT_TRUE(enters.empty());
  // Refused calls must not have created a log or any other file.
  EXPECT_THAT(ListFiles(data.path()), testing::IsEmpty());

  // A guest goes on with the defaults, which hold no address.
  EXPECT_TRUE(kiv_chatroom_enter_with_anoymity2(kRoom, LoginText(R"({"random_id": "1"})").c_str(),
                                                "[", R"({"public_config": 3})"));
  EXPECT_EQ(NextSteps(1), "(3,10001)");
}

TEST_F(Entering, GoesOnAfterAWrongCheckValueWithNoLockHeldOverTheCallback) {
  kiv_chatroom_reg_enter_cb(
      nullptr,
      [](int64_t room, int step, int code, const char*, const char*, const void* inbox) {
        // A second thread calls into the library and is joined inside the callback. If the library
        // held a lock that kiv_chatroom_exit needs, the join would never return.
        if (step == 1) std::thread(kiv_chatroom_exit, room + 1).join();
        OnCount(room, code, static_cast<uint64_t>(step), "", inbox);
      },
      &enters);
  // The wrong check value is reported as (1,20003), and the entry then runs through its usual
  // steps.
  EXPECT_TRUE(kiv_chatroom_enter(kRoom, EnterData(R"({"106": 0})").c_str(), nullptr));
  EXPECT_EQ(NextSteps(4), std::string("(1,20003) ") + kGoodLogin);
}

TEST_F(Entering, RefusesThe121stRoomUntilOneExits) {
  // The empty address lists let the rooms fill up without a login to the server; each room gives
  // one step and one condition, which are taken out of the way below.
  for (int64_t room = 1; room <= 120; ++room) ASSERT_TRUE(StartEnter(room, R"({"address": []})"));
  enters.Take(120);
  conditions.Take(120);
  EXPECT_FALSE(StartEnter(121));

  kiv_chatroom_exit(60);
  EXPECT_EQ(exits.Pop().code, 20001);
  // The place may become free a little after the exit is reported, so the call is repeated until
  // it succeeds. Refused attempts report no steps, or the next check would see them.
  ASSERT_TRUE(WaitUntil([this] { return StartEnter(121); }));
  EXPECT_EQ(NextSteps(3), kGoodLogin);
}

TEST_F(Entering, AsksTheProvidersAndKeepsSecretsOutOfTheLog) {
  // Fills the buffer to its last byte and leaves no terminator; the token must still come out
  // bounded, as 1023 characters.
  kiv_chatroom_reg_custom_token_cb(
      nullptr, [](char* buffer, int size, const char*, const void*) { memset(buffer, 'c', size); },
      nullptr);
  const auto provide = [](const char* app_key, const char* account, char* buffer, int size,
                          const char*, const void* text) {
    EXPECT_STREQ(app_key, kAppKey);
    // For another account the buffer is left untouched, which counts as no answer.
    if (std::string(account) == "alice")
      snprintf(buffer, size, "%s", static_cast<const char*>(text));
  };
  kiv_chatroom_reg_request_login_token_cb(nullptr, provide, "fresh-token-77");
  kiv_chatroom_reg_request_login_extension_cb(nullptr, provide, "extension-secret");

  // By default the token given with the login is used and the provider is passed over, while the
  // provider's extension is taken. With auth_type 1 the token comes from the provider as well.
  const Login fixed = ExpectLogin(StartEnter(1));
  EXPECT_EQ(TagText(fixed.client, 1000), kToken);
  EXPECT_EQ(TagText(fixed.login, 42), "extension-secret");
  const Login dynamic = ExpectLogin(StartEnter(2, R"({"auth_type": 1})"));
  EXPECT_EQ(TagText(dynamic.client, 1000), "fresh-token-77");
  // The provider has no answer for bob: the token then comes from the custom token callback, and
  // the extension from the login itself.
  const Login unanswered =
      ExpectLogin(StartEnter(3, R"({"auth_type": 1, "accid": "bob", "login_ext": "own-ext-3"})"));
  EXPECT_EQ(TagText(unanswered.client, 1000), std::string(1023, 'c'));
  EXPECT_EQ(TagText(unanswered.login, 42), "own-ext-3");

  // These entries take the remaining ways in, and the one after them a proxy with a password, so
  // that their secrets too have had the chance to reach the log. The proxy address leads nowhere,
  // and the link fails as expected.
  ExpectLogin(kiv_chatroom_enter(kRoom, EnterData().c_str(), nullptr));
  ExpectLogin(kiv_chatroom_enter_with_anoymity(4, LoginText(R"({"accid": ""})").c_str(), ""));
  kiv_chatroom_set_proxy(KIV_CHATROOM_PROXY_SOCKS5, "0.0.0.0", 1, "user", "proxy-password");
  StartEnter(5);
  EXPECT_EQ(NextSteps(2), "(2,200) (3,10001)");
  const std::string session_key = server.NextConnection()->handshake().session_key;
  // Comes before the log is read, so that the lines written during the clean-up are searched too.
  kiv_chatroom_cleanup(nullptr);

  std::string log = Log();
  const std::vector<std::string> files = ListFiles(data / "log");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_THAT(files[0], MatchesRegex(".*/kiv_chatroom_[0-9]{8}\\([0-9]+\\)\\.log"));
  EXPECT_THAT(ReadFile(files[0]), HasSubstr("InvokeGetLoginTokenCallback get token: ****"));
  // The text handed to the application and the file on disk are searched as one.
  log += ReadFile(files[0]);
  EXPECT_THAT(log, HasSubstr("kiv sdk dll file version: 10.10.0.4946_"));
  // The session key is looked for both as raw bytes and as hex, and of the long server key the
  // first 32 characters are enough.
  for (const std::string& secret :
       std::vector<std::string>{kAppKey, kToken, "fresh-token-77", "cccccccc", "extension-secret",
                                "own-ext-3", "room-pass", "proxy-password", "tov_qa", session_key,
                                ToHex(session_key), ServerKey::Default().part_a().substr(0, 32)}) {
    EXPECT_EQ(log.find(secret), log.npos) << secret;
  }
}

TEST_F(Entering, GoesThroughTheProxy) {
  using enum Proxy::Kind;
  // Plain SOCKS4 cannot name 0.0.0.0, the address under which links reach the local server.
  for (const Proxy::Kind kind : {kHttp, kSocks4a, kSocks5}) {
    const int type = static_cast<int>(kind);
    SCOPED_TRACE(type);
    {
      // The proxy lives only for this block. That the link starts to retry when the proxy is gone
      // proves that it ran through it and not straight to the server.
      const Proxy proxy(kind);
      kiv_chatroom_set_proxy(type, Proxy::kHost, proxy.port(), Proxy::kUser, Proxy::kPassword);
      Enter();
      Settle();
    }
    EXPECT_EQ(conditions.Pop().code, KIV_CHATROOM_LINK_RETRYING) << "the link ends with the proxy";
    kiv_chatroom_exit(kRoom);
    exits.Pop();
  }
  // The setting outlasts the rooms, so it has to be taken back; the entry after it must work with
  // no proxy running.
  kiv_chatroom_set_proxy(KIV_CHATROOM_PROXY_NONE, nullptr, 0, nullptr, nullptr);
  Enter();
}

TEST_F(Entering, UsesTheCiphersOfTheServerConfiguration) {
  const ServerKey& key = ServerKey::Default(KeyScheme::kSm2);
  // The 2 and the 4 select SM2 for the key exchange and SM4 for the traffic, and the version 9
  // must arrive in the handshake unchanged.
  Json::Value config = ParseJson(R"({"public_config": {"nego_key_neca": 2, "comm_enca": 4},
                                     "private_config": {"nego_key_enca_key_version": 9}})");
  config["private_config"]["nego_key_enca_key_parta"] = key.part_a();
  config["private_config"]["nego_key_enca_key_partb"] = key.part_b();
  ExpectLogin(
      kiv_chatroom_independent_enter2(kRoom, LoginText().c_str(), config.toStyledString().c_str()));
  const Handshake said = server.NextConnection()->handshake();
  EXPECT_EQ(std::tuple(said.scheme, said.cipher, said.key_version),
            std::tuple(KeyScheme::kSm2, Cipher::kSm4, 9u));
}

// Runs itself a second time, on a copy of the library in a folder of its own.
TEST_F(Entering, ReadsTheConfigurationFileBesideTheLibrary) {
  // The second run takes this branch: it writes the configuration beside the copied library and
  // enters without passing one, so only the file can supply the server's key.
  if (const char* folder = getenv("KIV_TEST_LIBRARY_FOLDER")) {
    WriteFile(std::string(folder) + "/chatroom_kiv_server.conf", ServerConfig());
    ExpectLogin(kiv_chatroom_independent_enter(kRoom, LoginText().c_str()));
    return;
  }
  namespace fs = std::filesystem;
  Dl_info library{};
  // dladdr finds the library's file from an address inside it, which is here the pointer that the
  // call returns.
  ASSERT_TRUE(dladdr(kiv_chatroom_query_all_robots_block(0, nullptr), &library));
  fs::copy_file(library.dli_fname, data / fs::path(library.dli_fname).filename().string());
  // LD_LIBRARY_PATH makes the loader look in the folder of the copy, and the filter picks this
  // test alone by the end of its name.
  const CommandResult run = RunCommand(
      "KIV_TEST_LIBRARY_FOLDER=" + data.path() + " LD_LIBRARY_PATH=" + data.path() + " '" +
      fs::read_symlink("/proc/self/exe").string() + "' --gtest_filter=*BesideTheLibrary");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // The file is written only by the second run. Without this check a filter that matched no test
  // would pass, since that run also ends with exit code 0.
  EXPECT_TRUE(Exists(data / "chatroom_kiv_server.conf"));
}

TEST_F(Entering, TakesAPlainNameForAFolderAmongTheUsersData) {
  Enter(kRoom, R"({"app_data_path": "my-app", "log_level": 3})");
  // XDG_DATA_HOME has to be set for this test, since a std::string cannot be built from a null
  // pointer.
  EXPECT_TRUE(Exists(std::string(getenv("XDG_DATA_HOME")) + "/my-app/log"));
  // With the log level at 3 no line marked LV_APP may be logged.
  EXPECT_THAT(Log(), Not(HasSubstr("LV_APP")));
}

}  // namespace
}  // namespace kiv_test
