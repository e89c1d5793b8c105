/*
 * Exercises TcpClientSocket against real servers and proxies that run inside the test process.
 * Client is the handler of the socket it owns: callbacks on the transport thread become Inbox
 * entries, and the test thread pops them, so connecting, sending and receiving read like blocking
 * calls. Events, data and writability have separate inboxes, so the order between two inboxes is
 * not recorded. Handler, proxy and IP version are set before Init, which starts the connect and
 * leaves its outcome to the events. The resolver and the address policy are shared by all sockets,
 * so the fixture resets them after each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/base/net_util.h"
#include "net/socket/socket_wrapper.h"
#include "tests/server/socket.h"
#include "tests/support/private_network.h"
#include "tests/support/proxy.h"
#include "tests/support/wait.h"

namespace net {
namespace {

using kiv_test::Inbox;
using kiv_test::Proxy;
using kiv_test::Stream;
using kiv_test::TcpServer;
using testing::ElementsAre;
using namespace std::string_literals;

// Returns when Read gives 0, so the server's end stays open for as long as the peer keeps sending
// or stays connected.
void Echo(std::shared_ptr<Stream> stream) {
  char buffer[16384];
  while (const size_t count = stream->Read(buffer, sizeof buffer)) stream->Write({buffer, count});
}

// Gives fewer bytes than asked only when the stream ends early, and an empty string when it ends
// before the first byte. The slow reader below uses that empty string as its end mark.
std::string ReadExactly(Stream& stream, size_t size) {
  std::string bytes(size, '\0');
  for (size_t have = 0, count = 0; have < size; have += count) {
    if ((count = stream.Read(&bytes[have], size - have)) == 0) return bytes.substr(0, have);
  }
  return bytes;
}

// A socket whose events can be waited for.
struct Client : TcpClientHandler {
  static std::shared_ptr<Client> Make(const ProxySetting& proxy = {}) {
    auto client = std::make_shared<Client>();
    client->socket.SetHandler(client);
    // The setting is often a temporary that is gone before Init is called, so this relies on
    // SetProxy not keeping the pointer.
    client->socket.SetProxy(&proxy);
    return client;
  }

  void OnClose(int) override { events.Push("closed"); }
  // Also called with a nonzero result when an established connection breaks, so "error" can follow
  // "connected".
  void OnConnect(int result) override { events.Push(result == 0 ? "connected" : "error"); }
  void OnRead(int, const char* data, size_t size) override { chunks.Push({data, size}); }
  void OnWrite() override { writable.Push(true); }

  // False either when Init fails at once, with no event to read, or when the first event is not
  // "connected". After a failed connect, "closed" is still left in events.
  bool Connect(const std::string& host, uint16_t port) {
    return socket.Init(host, port) && events.Pop() == "connected";
  }

  // Writes again only when told to. Answers how often that was.
  int Send(std::string_view bytes) {
    // If Write takes 4 of 10 bytes, the loop drops those, waits for one writable event, offers the
    // other 6 and answers 1. A full buffer has to show as a short count, since a negative one
    // throws. A writable event left from earlier only costs one more turn.
    for (int waits = 0;; ++waits) {
      const int count = socket.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
      if (count < 0) throw std::system_error(errno, std::generic_category());
      bytes.remove_prefix(count);
      if (bytes.empty()) return waits;
      writable.Pop();
    }
  }

  // Appends whole chunks, so the result is longer than size if the peer sent more. Callers compare
  // the full string, which makes surplus bytes a failure.
  std::string Receive(size_t size) {
    std::string bytes;
    while (bytes.size() < size) bytes += chunks.Pop();
    return bytes;
  }

  Inbox<std::string> events;
  Inbox<std::string> chunks;
  Inbox<bool> writable;
  // Declared last and so destroyed first, while the inboxes its events go to still exist.
  TcpClientSocket socket;
};

// The cast is right only while both enums number their kinds alike.
ProxySetting SettingOf(Proxy::Kind kind, uint16_t port) {
  return {static_cast<ProxyType>(kind), Proxy::kHost, port, Proxy::kUser, Proxy::kPassword};
}

class TcpClient : public testing::Test {
 protected:
  void TearDown() override {
    SetHostResolverForTesting(nullptr);
    SetIPStackPolicy(IPStackPolicy::kIPv4);
  }

  const TcpServer echo_{Echo};
};

TEST_F(TcpClient, EchoesThroughEveryKindOfProxy) {
  using enum Proxy::Kind;
  const std::string bytes = kiv_test::RandomBytes(200'000);
  for (const Proxy::Kind kind : {kHttp, kSocks4, kSocks4a, kSocks5}) {
    // SOCKS4 requests carry an IPv4 address and no name, so there the client has to resolve
    // "localhost" itself. The other kinds can pass the name on.
    for (const char* host : {"127.0.0.1", "localhost"}) {
      SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(kind) << " to " << host);
      // Optional, so that it can be destroyed while the client is still connected. A direct
      // connection to echo_ would not notice that.
      std::optional<Proxy> proxy(kind);
      const auto client = Client::Make(SettingOf(kind, proxy->port()));
      ASSERT_TRUE(client->Connect(host, echo_.port()));
      client->Send(bytes);
      // Compared inside EXPECT_TRUE so that a mismatch does not print 200,000 random bytes.
      EXPECT_TRUE(client->Receive(bytes.size()) == bytes);

      // The connection really went that way.
      proxy.reset();
      EXPECT_THAT(client->events.Pop(), testing::AnyOf("closed", "error"));
    }
  }
}

TEST_F(TcpClient, NeverConnectsWithAWrongOrMissingPassword) {
  for (const Proxy::Kind kind : {Proxy::Kind::kHttp, Proxy::Kind::kSocks5}) {
    const Proxy proxy(kind);
    // The copy is made before wrong is altered, so missing keeps the right password and lacks only
    // the user name.
    ProxySetting wrong = SettingOf(kind, proxy.port()), missing = wrong;
    wrong.password = "guess";
    missing.user_name.clear();
    for (const ProxySetting& setting : {wrong, missing}) {
      const auto client = Client::Make(setting);
      ASSERT_TRUE(client->socket.Init("127.0.0.1", echo_.port()));
      EXPECT_THAT(client->events.Take(2), ElementsAre("error", "closed"));
    }
  }
  EXPECT_EQ(echo_.accepted_count(), 0u);
}

TEST_F(TcpClient, SpeaksEachProxyProtocolAndKeepsBytesThatFollowTheReply) {
  using Dialogue = std::vector<std::pair<std::string, std::string>>;
  // Each pair is what the proxy must receive and what it then answers. The port 258 is 1 * 256 +
  // 2, so its bytes "\1\2" also show the order in which they are sent. Strings with zero bytes
  // need the s suffix, or they would end at the first one.
  const std::tuple<ProxyType, const char*, Dialogue> cases[] = {
      {ProxyType::kHttp,
       "::1",
       {{"CONNECT [::1]:258 HTTP/1.1\r\nHost: [::1]:258\r\nProxy-Authorization: Basic dTpw\r\n\r\n",
         "HTTP/1.0 200 Fine\r\nVia: x\r\n\r\nhello"}}},
      {ProxyType::kSocks4a, "far", {{"\4\1\1\2\0\0\0\1u\0far\0"s, "\0Z......hello"s}}},
      {ProxyType::kSocks5,
       "far",
       {{"\5\2\0\2"s, "\5\2"},
        {"\1\1u\1p", "\1\0"s},
        {"\5\1\0\3\3far\1\2"s, "\5\0\0\3\2me..hello"s}}}};
  for (const auto& [type, host, dialogue] : cases) {
    const TcpServer proxy([&dialogue = dialogue](std::shared_ptr<Stream> stream) {
      for (const auto& [request, reply] : dialogue) {
        EXPECT_EQ(ReadExactly(*stream, request.size()), request);
        // The last reply and "hello" go out in one write, so the client can get both in a single
        // read and must hand on what is left after the reply.
        stream->Write(reply);
      }
    });
    const auto client = Client::Make({type, "127.0.0.1", proxy.port(), "u", "p"});
    // The proxy's own family does not depend on the destination's.
    client->socket.SetIPVersion(IPVersion::kIPv6);
    ASSERT_TRUE(client->Connect(host, 258));
    EXPECT_EQ(client->Receive(5), "hello");
  }
}

TEST_F(TcpClient, GoesDirectWhenTheProxyHasNoHostOrAnotherType) {
  // Nothing accepts connections on this port, so connecting at all proves that the proxy setting
  // was passed over.
  const kiv_test::DeadPort dead;
  EXPECT_TRUE(Client::Make({ProxyType::kHttps, "127.0.0.1", dead.port()})
                  ->Connect("127.0.0.1", echo_.port()));
  EXPECT_TRUE(
      Client::Make({ProxyType::kHttp, "", dead.port()})->Connect("127.0.0.1", echo_.port()));
}

TEST_F(TcpClient, LargeWriteReachesASlowReaderOnWritableEventsAlone) {
  const std::string bytes = kiv_test::RandomBytes(8 << 20);
  Inbox<std::string> received;
  const TcpServer server([&](std::shared_ptr<Stream> stream) {
    std::string all;
    // Reads 8 MiB in 128 pieces of 64 KiB with a pause after each, so the sender runs ahead, fills
    // the buffers and has to wait at least once.
    for (std::string piece; !(piece = ReadExactly(*stream, 64 << 10)).empty(); all += piece) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    received.Push(std::move(all));
  });
  const auto client = Client::Make();
  // Does not wait for "connected", so the first Write may come before the connection stands. It
  // then has to return a short count, because Send throws on a negative one.
  ASSERT_TRUE(client->socket.Init("127.0.0.1", server.port()));
  EXPECT_GT(client->Send(bytes), 0);
  // Follows the last Write at once, although the reader is still behind. Bytes already accepted
  // must arrive all the same.
  client->socket.Close();
  EXPECT_TRUE(received.Pop() == bytes);
}

TEST_F(TcpClient, ResetGivesACloseEventAndNoSigpipe) {
  const TcpServer server([](std::shared_ptr<Stream> stream) {
    ReadExactly(*stream, 1);
    stream->Reset();
  });
  const auto quiet = Client::Make();
  ASSERT_TRUE(quiet->Connect("127.0.0.1", server.port()));
  quiet->Send("x");
  EXPECT_THAT(quiet->events.Take(2), ElementsAre("error", "closed"));
  EXPECT_EQ(quiet->socket.Write("x", 1), -1);
  EXPECT_FALSE(IsSocketWouldBlock(0));

  // With the transport thread held up in an event, the writes meet the broken socket itself.
  struct Busy : Client {
    void OnConnect(int result) override {
      if (result != 0) return;
      Client::OnConnect(result);
      // Holds the transport thread until the test pushes to writable. Since "connected" is pushed
      // first, Connect returns on the test thread meanwhile.
      writable.Pop();
    }
  };
  const auto busy = std::make_shared<Busy>();
  busy->socket.SetHandler(busy);
  ASSERT_TRUE(busy->Connect("127.0.0.1", server.port()));
  // The first byte makes the server reset the connection, and a later write then fails with EPIPE.
  // An unsuppressed SIGPIPE would end the process here.
  EXPECT_TRUE(
      kiv_test::WaitUntil([&] { return busy->socket.Write("x", 1) < 0 && errno == EPIPE; }));
  busy->writable.Push(true);
  EXPECT_EQ(busy->events.Pop(), "closed");
}

TEST_F(TcpClient, RefusedConnectAndOrderlyEndBothEndInAClose) {
  const kiv_test::DeadPort dead;
  const auto refused = Client::Make();
  ASSERT_TRUE(refused->socket.Init("127.0.0.1", dead.port()));
  EXPECT_THAT(refused->events.Take(2), ElementsAre("error", "closed"));

  const TcpServer server([](std::shared_ptr<Stream> stream) { stream->Write("bye"); });
  const auto client = Client::Make();
  ASSERT_TRUE(client->Connect("127.0.0.1", server.port()));
  EXPECT_EQ(client->events.Pop(), "closed");
  // Drain comes after "closed", so the data must have been delivered before the close event. An
  // orderly end also gives no "error".
  EXPECT_THAT(client->chunks.Drain(), ElementsAre("bye"));
}

TEST_F(TcpClient, InitFailsWhenNoConnectCanStart) {
  const ProxySetting proxy{ProxyType::kHttp, "127.0.0.1", echo_.port()};
  EXPECT_FALSE(Client::Make()->socket.Init("link.kiv.invalid", 80));
  EXPECT_FALSE(Client::Make()->socket.Init("::1", 80));
  EXPECT_FALSE(Client::Make()->socket.Init("224.0.0.1", 80));
  EXPECT_FALSE(Client::Make(proxy)->socket.Init("link.kiv.invalid", 80));
  // The line break would otherwise end up inside the CONNECT request and start a header of its
  // own.
  EXPECT_FALSE(Client::Make(proxy)->socket.Init("a\r\nInjected: header", 80));
  EXPECT_EQ(Client::Make()->socket.Write("x", 1), -1);
}

TEST_F(TcpClient, TriesTheAddressesThatVersionAndPolicyAllowInOrder) {
  // Elsewhere another test might hold the same port in the other family.
  if (!kiv_test::InPrivateNetwork()) return;
  const TcpServer ipv4(Echo, kiv_test::Family::kIpv4, 4004);
  SetHostResolverForTesting([](const std::string&) {
    return std::vector<std::string>{"::1", "127.0.0.2", "127.0.0.1"};
  });
  const TcpServer ipv6(Echo, kiv_test::Family::kIpv6, 6006);
  const struct {
    IPVersion version;
    IPStackPolicy policy;
    bool reaches_ipv4, reaches_ipv6;
  } cases[] = {{IPVersion::kIPv4, IPStackPolicy::kIPv6, true, false},
               {IPVersion::kIPv6, IPStackPolicy::kIPv4, false, true},
               {IPVersion::kAuto, IPStackPolicy::kIPv4, true, false},
               {IPVersion::kAuto, IPStackPolicy::kIPv6, false, true},
               {IPVersion::kAuto, IPStackPolicy::kPerHost, true, true}};
  for (const auto& row : cases) {
    const auto reaches = [&](const TcpServer& server) {
      const auto client = Client::Make();
      client->socket.SetIPVersion(row.version);
      return client->Connect("link.test", server.port());
    };
    SetIPStackPolicy(row.policy);
    EXPECT_EQ(reaches(ipv4), row.reaches_ipv4);
    EXPECT_EQ(reaches(ipv6), row.reaches_ipv6);
  }
}

TEST_F(TcpClient, CloseDoesNotWaitForABlockedLookUp) {
  // Shared and captured by value, because the look-up can still be using them on its own thread
  // after the socket is closed.
  const auto asked = std::make_shared<Inbox<bool>>(), answer = std::make_shared<Inbox<bool>>();
  SetHostResolverForTesting([=](const std::string&) {
    asked->Push(true);
    answer->Pop(std::chrono::hours(1));
    return std::vector<std::string>{"127.0.0.1"};
  });
  const auto client = Client::Make();
  ASSERT_TRUE(client->socket.Init("slow.test", echo_.port()));
  asked->Pop();
  // The answer is pushed only after this returns, so a Close that waited for the look-up would
  // hang.
  client->socket.Close();

  answer->Push(true);
  // Once the resolver thread is gone, the late answer can no longer start a connect, and the
  // checks below are final.
  ASSERT_TRUE(kiv_test::WaitUntil(
      [] { return std::ranges::count(kiv_test::ThreadNames(), "HostResolution") == 0; }));
  EXPECT_TRUE(client->events.empty());
  EXPECT_EQ(echo_.accepted_count(), 0u);
}

TEST_F(TcpClient, NoEventFollowsCloseOnAnyThread) {
  struct Flooded : Client {
    void OnRead(int, const char*, size_t) override {
      if (!std::exchange(reading, true)) events.Push("reading");
      std::this_thread::yield();
      // The flag is set only after Close has returned, so a read that sees it set came too late.
      EXPECT_FALSE(closed);
      if (close_in_event.exchange(false)) {
        socket.Close();
        closed = true;
        events.Push("closed itself");
      }
    }
    // Touched only by OnRead, so it needs no atomic, unlike the two flags shared with the test
    // thread.
    bool reading = false;
    std::atomic<bool> closed{false};
    std::atomic<bool> close_in_event{false};
  };
  const TcpServer flood([](std::shared_ptr<Stream> stream) {
    while (stream->Write("more and more")) {
    }
  });
  // Every other round the thread is kept, as it is in the library.
  for (int round = 0; round < 40; ++round) {
    if (round % 2) StartupSocketLibrary();
    const auto client = std::make_shared<Flooded>();
    client->socket.SetHandler(client);
    ASSERT_TRUE(client->Connect("127.0.0.1", flood.port()));
    ASSERT_EQ(client->events.Pop(), "reading");
    // Rounds 0 and 1 of every four close inside the event, 2 and 3 from the test thread. Together
    // with the odd and even rounds above, each of the four combinations runs ten times.
    if (round % 4 < 2) {
      client->close_in_event = true;
      ASSERT_EQ(client->events.Pop(), "closed itself");
    }
    // In the rounds that closed inside the event this is a second Close, which must do nothing
    // more.
    client->socket.Close();
    client->closed = true;
    CleanupSocketLibrary();
    // Not even "closed" may turn up: a Close by the owner is not reported through OnClose.
    EXPECT_TRUE(client->events.empty());
  }
}

TEST_F(TcpClient, ManySocketsShareOneThreadAndLeaveNothingBehind) {
  constexpr size_t kCount = 120;
  const auto transport_threads = [] {
    return std::ranges::count(kiv_test::ThreadNames(), "tcp transport");
  };
  // The echo server runs in this process, so both ends of a connection count: 120 clients may add
  // 240 descriptors, plus 3 for the thread.
  const size_t descriptors = kiv_test::DescriptorCount();
  std::vector<std::shared_ptr<Client>> clients;
  while (clients.size() < kCount) {
    ASSERT_TRUE(clients.emplace_back(Client::Make())->Connect("127.0.0.1", echo_.port()));
  }
  // The numbers 1000 to 1119 all have four digits, so Receive(4) gets a whole answer, and a reply
  // that reached the wrong client would differ.
  for (size_t i = 0; i < kCount; ++i) clients[i]->Send(std::to_string(1000 + i));
  for (size_t i = 0; i < kCount; ++i) EXPECT_EQ(clients[i]->Receive(4), std::to_string(1000 + i));
  EXPECT_EQ(transport_threads(), 1);
  // One at each end of a connection, and the thread's own.
  EXPECT_LE(kiv_test::DescriptorCount(), descriptors + 2 * kCount + 3);

  // No Close is called: destroying the clients has to release their sockets, and the thread has to
  // end after the last one.
  clients.clear();
  EXPECT_TRUE(kiv_test::WaitUntil(
      [&] { return transport_threads() == 0 && kiv_test::DescriptorCount() == descriptors; }));
}

}  // namespace
}  // namespace net
