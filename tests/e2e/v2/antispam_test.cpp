// The word lists on their way from the service to the check of outgoing texts.
#include "tests/e2e/v2/service_fixture.h"
#include "tests/server/crypto.h"
#include "tests/server/http_server.h"

namespace kiv_test {
namespace {

using namespace v2;

// Feeds word lists to the library through the reply to its antispam request, then sends texts and
// checks what reaches the server. Fetch scripts that reply and makes alice leave and enter again,
// since an entry triggers the request; Download also serves the lists over HTTP and names a digest
// for them. SendChecked asks for the check with "-" as the replacement.
enum : uint32_t { kMd5Tag = 2, kUrlTag = 3, kTextTag = 4 };
constexpr uint32_t kHitTag = 15;

// An entry without its own "operate" takes that of its table, so "abc" counts as 1.
constexpr char kLists[] = R"({"thesaurus": [{"operate": 1, "keys": [
    {"key": "abc"}, {"key": "shield", "operate": 2}, {"key": "report", "operate": 3},
    {"key": "mild", "operate": 0}]}]})";
constexpr char kOtherLists[] = R"({"thesaurus": [{"operate": 1, "keys": [{"key": "x"}]}]})";

class V2AntispamTest : public V2ServiceTest {
 protected:
  void SetUp() override {
    V2ServiceTest::SetUp();
    // The first entry's request must not meet a script that is meant for a later one.
    server.Expect(kMiscService, misc_command::kAntispamInfo);
  }

  // Enters again, which fetches the lists. Returns when the library has logged `outcome` for that.
  void Fetch(const Tags& reply, const std::string& outcome = "rawThesauruses size") {
    server.Answer(kMiscService, misc_command::kAntispamInfo, kSuccess, Writer().Map(reply));
    alice.client->exit();
    alice.EventsUntil("exited");
    // Measured before the entry, so that the same outcome logged by an earlier Fetch does not end
    // the wait.
    const size_t logged = Log().size();
    alice.Enter(Params());
    ASSERT_TRUE(WaitUntil([&] { return Log().find(outcome, logged) != std::string::npos; }))
        << outcome;
    // A message passes both threads that load lists.
    Send(Text(""));
    server.ForgetRequests();
  }

  void Download(const std::string& lists, const std::string& md5,
                const std::string& outcome = "rawThesauruses size", int status = 200) {
    http.Handle("/lists", HttpResponse{.status = status, .body = lists});
    Fetch({{kMd5Tag, md5}, {kUrlTag, http.Url("/lists")}}, outcome);
  }

  std::string SendChecked(const V2KIVChatroomMessage& message) {
    return Send(message, {.clientAntispamEnabled = true, .clientAntispamReplace = "-"});
  }

  std::string Cache() const { return ReadFile(data / "client_antispam_cache"); }

  HttpServer http;
};

TEST_F(V2AntispamTest, ReplacesReportsOrShieldsTextsThatAskForIt) {
  // Nothing is served at the address. The empty request list at the end shows that lists given
  // inline are used and the address is left alone.
  Fetch({{kTextTag, kLists}, {kUrlTag, http.Url("/lists")}});
  // "xabcx" holds "abc" and goes out as "x-x". "abc report" meets operate 3 as well, so it goes
  // out unchanged, "abc" included, with the hit tag at "1". "mild" is sent as it stands although
  // its result carries "-" as the replaced text.
  const struct {
    const char *text, *on_the_wire, *hit;
    uint32_t operate;
    const char* replaced;
  } kCases[] = {
      {"xabcx", "x-x", "0", 1, "x-x"},
      {"xyz", "xyz", "0", 0, "xyz"},
      {"abc report", "abc report", "1", 3, "abc report"},
      {"mild", "mild", "0", 0, "-"},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.text);
    SendChecked(Text(row.text));
    Tags tags = ExpectMessage();
    EXPECT_EQ(tags[message_tag::kText], row.on_the_wire);
    EXPECT_EQ(tags[kHitTag], row.hit);
    ASSERT_TRUE(sent.clientAntispamResult);
    EXPECT_EQ(sent.clientAntispamResult->operateType, row.operate);
    EXPECT_EQ(sent.clientAntispamResult->replacedText, row.replaced);
  }
  EXPECT_EQ(SendChecked(*messageCreator().createTipsMessage("abc")), "ok -");

  Inbox<int> states;
  V2KIVChatroomListener listener;
  listener.onSendMessage = [&](const auto& message) { states.Push(message.sendingState); };
  alice.room().addChatroomListener(listener);
  const size_t packets = MessageCount();
  // Operate 2 stops the text before it is sent: the packet count rises only by the two messages
  // that follow.
  EXPECT_EQ(
      SendChecked(Text("shield")),
      "195001 clientAntispamResult->operateType != V2KIV_CLIENT_ANTISPAM_OPERATE_CLIENT_SHIELD");
  EXPECT_THAT(states.Drain(), testing::ElementsAre(2));

  // The check is asked for here and the text is a listed word, yet a custom message passes
  // unchecked.
  V2KIVChatroomMessage custom = *messageCreator().createCustomMessage("shield");
  custom.text = "shield";
  EXPECT_EQ(SendChecked(custom), "ok shield");
  EXPECT_EQ(Send(Text("shield")), "ok shield");
  EXPECT_EQ(MessageCount(), packets + 2);
  EXPECT_THAT(http.Requests(), testing::IsEmpty());
}

TEST_F(V2AntispamTest, KeepsItsListsAndItsCacheUnlessADownloadIsSound) {
  Download(kLists, HexDigest("MD5", kLists));
  EXPECT_EQ(Cache(), kLists);

  // The digest of these lists will match, so only the string "1" in place of a number can keep
  // them out.
  const std::string wrong_kinds = R"({"thesaurus": [{"keys": [{"key": "x", "operate": "1"}]}]})";
  Download(kOtherLists, HexDigest("MD5", kLists), "syncClientAntispamInfo] md5 not match");
  Download(kOtherLists, HexDigest("MD5", kOtherLists), "request failed, code: 404", 404);
  Download(wrong_kinds, HexDigest("MD5", wrong_kinds));
  Fetch({}, "syncClientAntispamInfo] vltUrl is empty");
  // Had any of the four rounds above put kOtherLists in use, this would come out as "-abc-", as it
  // does at the end.
  EXPECT_EQ(SendChecked(Text("xabcx")), "ok x-x");
  EXPECT_EQ(Cache(), kLists);

  Download(kOtherLists, HexDigest("MD5", kOtherLists));
  EXPECT_EQ(SendChecked(Text("xabcx")), "ok -abc-");
}

TEST_F(V2AntispamTest, TheNextInstanceStartsWithTheCachedLists) {
  Download(kLists, HexDigest("MD5", kLists));
  // With the request refused, bob can only have "abc" from the cache that alice's download wrote.
  server.Refuse(kMiscService, misc_command::kAntispamInfo, 403);
  Instance bob;
  bob.Enter(Params("bob"));
  EXPECT_TRUE(WaitForLog(", possibly service not enabled."));
  EXPECT_EQ(ToHex(server.Expect(kMiscService, misc_command::kAntispamInfo).body), "01010130");

  sender = &bob;
  EXPECT_EQ(SendChecked(Text("xabcx")), "ok x-x");
}

TEST_F(V2AntispamTest, ADownloadMayOutliveItsInstance) {
  http.Handle("/lists", HttpResponse{.body = kLists});
  // Keeps the download open until the block below has destroyed bob.
  http.Hold("/lists");
  server.Answer(kMiscService, misc_command::kAntispamInfo, kSuccess,
                Writer().Map({{kMd5Tag, HexDigest("MD5", kLists)}, {kUrlTag, http.Url("/lists")}}));
  {
    Instance bob;
    bob.Enter(Params("bob"));
    http.WaitForRequest("/lists");
  }
  http.Release("/lists");

  Download(kOtherLists, HexDigest("MD5", kOtherLists));
  EXPECT_EQ(Cache(), kOtherLists);
}

}  // namespace
}  // namespace kiv_test
