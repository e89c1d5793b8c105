/*
 * Checks how a link opens its enciphered session: the handshake that carries the first packet, the
 * parameters and key version it names, and the key updates that change later handshakes. Most
 * tests drive a core against a server in the same process, which recovers the session key from the
 * handshake and then deciphers the traffic. The order is fixed: connect, then a login, which
 * brings the handshake with it, then other packets. The last test does without sockets and plays
 * the server's part by hand.
 */
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "core/handshake/handshake_manager.h"
#include "core/link/stream_parser.h"
#include "core_basics/global_config.h"
#include "tests/core/link/link_test.h"

namespace kiv_test {
namespace {

using base::core::GlobalConfig;
using base::core::LinkFrame;
using base::core::LinkSender;

constexpr KeyScheme kSchemes[] = {KeyScheme::kRsa, KeyScheme::kSm2, KeyScheme::kRsaOaepSha1,
                                  KeyScheme::kRsaOaepSha256};
constexpr Cipher kCiphers[] = {Cipher::kRc4, Cipher::kAes128, Cipher::kSm4};

class HandshakeTest : public LinkTest {
 protected:
  // Logs in on a fresh core, so each call makes a new handshake. The 1500 bytes of credentials
  // exceed the size from which packets are compressed, which shows that the first packet travels
  // uncompressed inside the handshake; the later bodies fall on either side of that size.
  void ExpectTrafficBothWays(uint8_t handshake_command) {
    const auto core = StandInCore::Create();
    const std::string credentials = RandomBytes(1500);
    const Request login = core->LogIn(server_, credentials);
    EXPECT_EQ(login.body, credentials);
    EXPECT_FALSE(login.compressed);
    EXPECT_EQ(login.link->handshake().command, handshake_command);

    for (const std::string& body : {std::string("short"), std::string(5000, 'z')}) {
      ASSERT_TRUE(core->Send(6, 23, body));
      const Request request = server_.Expect(6, 23);
      EXPECT_EQ(request.body, body);
      request.Reply(kSuccess, body);
      EXPECT_EQ(core->packets.Pop().body, body);
    }
  }

  // The key version that a new link of this process names.
  uint32_t NextKeyVersion() {
    return StandInCore::Create()->LogIn(server_).link->handshake().key_version;
  }
};

TEST_F(HandshakeTest, CarriesTheFirstPacketUnderEveryCipherPair) {
  for (const KeyScheme scheme : kSchemes) {
    for (const Cipher cipher : kCiphers) {
      for (const int type : {0, 1}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(scheme) << "/"
                                        << static_cast<int>(cipher) << ", type " << type);
        UseCiphers(scheme, cipher);
        server_.AssumeCiphers(scheme, cipher);
        GlobalConfig::GetInstance()->handShakeType = type;
        ExpectTrafficBothWays(type == 0 ? kHandshakeCommand : kSessionKeyCommand);
      }
    }
  }
  // Four schemes, three ciphers and two handshake types make 24 logins.
  EXPECT_EQ(server_.Count(kLoginService, kLoginCommand), 24u);
  EXPECT_THAT(server_.violations(), testing::IsEmpty());
}

TEST_F(HandshakeTest, DescribesTheClient) {
  Tags expected{{0, "101000"}, {1, "0"}, {2, "0"}, {3, "1"},      {4, "1"},
                {5, "0"},      {6, "0"}, {7, "0"}, {8, "app-key"}};
  EXPECT_EQ(core_->LogIn(server_).link->handshake().parameters, expected);

  UseCiphers(KeyScheme::kSm2, Cipher::kSm4);
  base::core::MarkV2Initialized();
  GlobalConfig::GetInstance()->specialFlag = true;
  // Tags 1 and 7 follow the two flags set above, tag 3 the key scheme and tag 4 the cipher; the
  // other tags must stay as they were.
  expected[1] = expected[7] = "1";
  expected[3] = "2";
  expected[4] = "4";
  EXPECT_EQ(StandInCore::Create()->LogIn(server_).link->handshake().parameters, expected);
}

TEST_F(HandshakeTest, OnlyALoginMayOpenTheSessionAndOnlyOneDoes) {
  core_->Connect("0.0.0.0", server_.port());
  ASSERT_EQ(core_->events.Take(2).back(), "connect 0");
  EXPECT_FALSE(core_->Send(4, 10));

  // Sends that overtake the handshake while it is being enciphered must still follow it.
  constexpr size_t kThreads = 4;
  constexpr size_t kEach = 25;
  {
    // The threads are joined at the end of this scope, so all 100 sends have been made before the
    // server's side is checked. The command number tells the threads apart, which lets the order
    // be checked for each.
    std::vector<std::jthread> senders;
    for (uint8_t command = 0; command < kThreads; ++command) {
      senders.emplace_back([this, command] {
        for (size_t i = 0; i < kEach; ++i) core_->Send(kLoginService, command, std::to_string(i));
      });
    }
  }
  for (uint8_t command = 0; command < kThreads; ++command) {
    for (size_t i = 0; i < kEach; ++i) {
      ASSERT_EQ(server_.Expect(kLoginService, command).body, std::to_string(i));
    }
  }
  EXPECT_EQ(server_.Count(), kThreads * kEach);
}

TEST_F(HandshakeTest, AnImpossibleHandshakeSendsNothingAndFailsTheConnect) {
  const std::function<void()> breakages[] = {
      [] { GlobalConfig::GetInstance()->asymmetricEncryptionAlgorithm = 3; },
      [] { GlobalConfig::GetInstance()->symmetricEncryptionAlgorithm = 0; },
      [] { GlobalConfig::GetInstance()->asymmetricEncryptionAlgorithm = 2; },  // With an RSA key.
  };
  Inbox<size_t> bytes_read;
  // Read gives 0 when the client closes without having sent a byte.
  const TcpServer listener([&](const std::shared_ptr<Stream>& stream) {
    char byte = 0;
    bytes_read.Push(stream->Read(&byte, 1));
  });
  for (const auto& breakage : breakages) {
    // Puts valid settings back first, so that each breakage is tested alone.
    UseCiphers();
    breakage();
    core_->Connect("0.0.0.0", listener.port());
    // TCP connects as usual; the failure comes with the login, when the handshake cannot be built.
    ASSERT_EQ(core_->events.Take(2).back(), "connect 0");
    EXPECT_FALSE(core_->Send(kLoginService, kLoginCommand));
    EXPECT_EQ(core_->events.Pop(), "disconnect 3");
    EXPECT_EQ(bytes_read.Pop(), 0u);
  }
}

TEST_F(HandshakeTest, OnlyASoundKeyUpdateChangesLaterHandshakes) {
  const std::pair<KeyScheme, int> schemes_and_types[] = {
      {KeyScheme::kRsa, 1}, {KeyScheme::kSm2, 0}, {KeyScheme::kRsaOaepSha1, 0}};
  for (const auto& [scheme, type] : schemes_and_types) {
    SCOPED_TRACE(static_cast<int>(scheme));
    UseCiphers(scheme);
    GlobalConfig::GetInstance()->handShakeType = type;
    const ServerKey key = ServerKey::Generate(scheme);
    // The server must know the key under version 3 to decipher the handshakes that name it.
    server_.AddKey(3, key);
    const auto link = core_->LogIn(server_).link;

    // Two unsound updates: one with a wrong checksum, one that gives a version and no key. Both
    // packets are awaited, so that the updates have come in before a new link is opened.
    link->PushKeyUpdate(3, key, /*checksum_error=*/1);
    link->Send({.service = 1, .command = 5, .code = 201, .body = Writer().Map({{2, "3"}})});
    core_->packets.Take(2);
    EXPECT_EQ(NextKeyVersion(), 0u);

    link->PushKeyUpdate(3, key);
    core_->packets.Pop();
    EXPECT_EQ(NextKeyVersion(), 3u);

    // The session that brought the update goes on.
    ASSERT_TRUE(core_->Send(6, 23));
    EXPECT_EQ(server_.Expect(6, 23).link, link);
  }
}

// The second process runs this test from its start too; it finds the first one in its environment.
TEST_F(HandshakeTest, AnUpdatedKeyServesTheNextProcess) {
  // The next process finds the folder and the port in its environment; this one must not, should
  // the test run again.
  struct Forget {
    // ASSERT_EXIT returns from the test on failure, so a destructor clears the variables to cover
    // that path too.
    ~Forget() {
      if (!parent) return;
      unsetenv("KIV_TEST_DATA_FOLDER");
      unsetenv("KIV_TEST_PORT");
    }
    bool parent = false;
  } forget;
  if (!getenv("KIV_TEST_DATA_FOLDER")) {
    forget.parent = true;
    setenv("KIV_TEST_DATA_FOLDER", data_folder_.path().c_str(), 1);
    setenv("KIV_TEST_PORT", std::to_string(server_.port()).c_str(), 1);
    const ServerKey key = ServerKey::Generate(KeyScheme::kRsa);
    server_.AddKey(3, key);
    // The server must answer logins by itself, because this thread waits in ASSERT_EXIT while the
    // second process logs in.
    server_.Answer(kLoginService, kLoginCommand, kSuccess);
    core_->LogIn(server_).link->PushKeyUpdate(3, key);
    // Waits for the login's answer and the update before the next process is started to look for
    // the key.
    core_->packets.Take(2);
  }
  const auto log_in_again = [this] {
    // The fixture gave this process a folder of its own; the saved key lies in the first one's.
    kbase::SetAppDataBaseDir(getenv("KIV_TEST_DATA_FOLDER"));
    core_->Connect("0.0.0.0", static_cast<uint16_t>(atoi(getenv("KIV_TEST_PORT"))));
    core_->events.Take(2);
    core_->Send(kLoginService, kLoginCommand);
    core_->packets.Pop();
    // _exit runs no destructors, so the folders are removed by hand.
    rmdir(data_folder_.path().c_str());
    rmdir(getenv("XDG_DATA_HOME"));
    _exit(0);
  };
  ASSERT_EXIT(log_in_again(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(server_.Expect(kLoginService, kLoginCommand).link->handshake().key_version, 3u);
}

// Without sockets, which would join the pieces again as they please.
TEST_F(HandshakeTest, AStreamCutAnywhereGivesTheSamePackets) {
  const std::vector<std::string> bodies = {"", RandomBytes(300), "end"};
  for (const Cipher cipher : kCiphers) {
    UseCiphers(KeyScheme::kRsa, cipher);
    base::core::HandshakeManager client;
    std::string handshake;
    const LinkSender sender(LinkSender::Compression::kOff,
                            [&](std::string_view packet) { handshake = Reader(packet).Text(); });
    ASSERT_TRUE(client.SendHandshake(sender, 1, "", LinkFrame(13, 2), kbase::Voidmable()));
    const Packet request = Decode(handshake);
    Reader body(request.body);
    body.Map();
    // The body holds the plain parameters and then the enciphered part, whose tag 0 is the session
    // key.
    const std::string content = ServerKey::Default().Decipher(KeyScheme::kRsa, body.rest());
    CipherState server(cipher, Reader(content).Map().at(0), CipherState::Direction::kEncipher);

    const auto callback = std::make_shared<RecordingCallback>();
    base::core::StreamParser parser("Parse buffer", [&] { return callback; });
    const auto receive = [&](std::string bytes) {
      // One piece of input may complete several units or none, so units are taken until none is
      // left.
      client.Feed(std::move(bytes));
      for (std::string plain; client.OpenNext(&plain);) ASSERT_TRUE(parser.Feed(plain));
    };

    // Cut 0 stands for all cuts at once.
    for (size_t cut = 0, size = 1; cut < size; ++cut) {
      Writer stream;
      for (const std::string& text : bodies) {
        // RC4 keeps a running state on both ends, so a stream cannot be replayed and is enciphered
        // anew for each pass.
        const std::string unit = server.Apply(Encode({.service = 13, .body = text}));
        // A block cipher's unit needs its length in front; RC4 output runs on without borders.
        server.is_block_cipher() ? stream.Text(unit) : stream.Raw(unit);
      }
      size = stream.bytes().size();
      if (cut == 0) {
        for (const char byte : stream.bytes()) receive({byte});
      } else {
        receive(stream.bytes().substr(0, cut));
        receive(stream.bytes().substr(cut));
      }
      std::vector<std::string> received;
      for (const Packet& packet : callback->packets.Drain()) received.push_back(packet.body);
      ASSERT_EQ(received, bodies) << "cipher " << static_cast<int>(cipher) << ", cut " << cut;
    }
  }
}

}  // namespace
}  // namespace kiv_test
