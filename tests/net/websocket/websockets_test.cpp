/*
 * Runs the WebSocket client against a server on the loopback address and compares what the two
 * ends see. A Client connects in its constructor, services its sockets on a thread of its own and
 * turns its callbacks into strings in an inbox. The fixture accepts connections, over TLS once a
 * certificate is set, and queues the accepted sockets and their frames. Tests wait by popping from
 * these inboxes, which also carry data between the threads. Options have to be complete before a
 * Client is built, while messages may be sent before its Start.
 */
#include "net/websocket/websockets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "tests/server/certificates.h"
#include "tests/server/websocket_stream.h"
#include "tests/support/files.h"
#include "tests/support/wait.h"

namespace net {
namespace {

using kiv_test::Inbox;
using kiv_test::Stream;
using kiv_test::WebSocketStream;
using testing::ElementsAre;
using testing::StartsWith;

constexpr size_t kMiB = 1024 * 1024;

// A handler with a context and a service thread of its own.
class Client : public InitiatorHandler {
 public:
  explicit Client(const WebSocketConnectOptions& options) { sockets.Connect(this, options); }
  ~Client() override { Finish(); }

  // Service returning a negative number ends the loop, and the context is then destroyed on the
  // thread that was using it.
  void Start() {
    sockets.Start();
    thread_ = std::thread([this] {
      while (sockets.Service(0) >= 0) ++passes;
      sockets.DestroyContext();
    });
  }
  // May run twice, because a test can call it before the destructor does; joinable() is false
  // after the first join. The destructor needs it, since the thread uses sockets and passes, and
  // destroying a joinable std::thread ends the process.
  void Finish() {
    sockets.Stop();
    if (thread_.joinable()) thread_.join();
  }
  // The payload follows kWebSocketReservedBytes of filler. The peer must receive the payload
  // alone, so a dash in a received frame would mean that the filler was sent too.
  void Send(const std::string& payload) {
    const std::string bytes = std::string(kWebSocketReservedBytes, '-') + payload;
    send({bytes.begin(), bytes.end()});
  }

  std::string getName() const override { return "test"; }
  void onOpen() override { events.Push("open"); }
  void onError(const std::string& text) override { events.Push("error " + text); }
  void onClose() override { events.Push("close"); }
  void onMessage(WebSocketSession*, const WebSocketMessage& message) override {
    const std::string text(message.begin(), message.end());
    // Lets a test check that an exception from a handler neither ends the connection nor hides the
    // messages after it.
    if (text == "poison") throw std::runtime_error(text);
    events.Push(text);
  }
  // full is a plain bool, so a test changes it only while no service thread is running.
  bool canQueue(WebSocketSession*, const std::deque<WebSocketMessage>&) override { return !full; }

  Inbox<std::string> events;
  std::atomic<int> passes = 0;
  bool full = false;
  WebSockets sockets{WebSockets::kNoListeningPort};

 private:
  std::thread thread_;
};

class WebSocketsTest : public testing::Test {
 protected:
  // use_tls follows whether UseTls has run, so call that first. Reading tls_ without the lock
  // works because the test thread, which calls this, is also the one that writes it.
  WebSocketConnectOptions Options() const {
    return {.address = "127.0.0.1",
            .port = server_.port(),
            .use_tls = tls_ != nullptr,
            .path = "/chat",
            .host = "localhost",
            .protocol = "kiv",
            .connect_timeout_ms = 30000};
  }

  // Copies the shared pointer under the lock and releases it before the handshake, so a slow peer
  // does not block UseTls and the context outlives the handshake. A failed WebSocket handshake
  // leaves nothing in accepted_. The close frame ends the loop and is not queued.
  void Serve(std::shared_ptr<Stream> stream) {
    std::unique_lock lock(tls_mutex_);
    const auto tls = tls_;
    lock.unlock();
    if (tls) stream = kiv_test::AcceptTls(std::move(stream), tls.get());
    const auto socket = WebSocketStream::Accept(std::move(stream));
    if (!socket) return;
    accepted_.Push(socket);
    for (WebSocketStream::Frame frame; (frame = socket->ReadFrame()).opcode != socket->kClose;) {
      frames_.Push(std::move(frame));
    }
  }

  void UseTls(const kiv_test::Certificate& certificate) {
    std::lock_guard lock(tls_mutex_);
    tls_ = kiv_test::MakeTlsServerContext(certificate);
  }

  // The first event decides: an error in place of "open" counts as a refusal. The client is
  // finished on return.
  static bool Opens(const WebSocketConnectOptions& options) {
    Client client(options);
    client.Start();
    return client.events.Pop() == "open";
  }

  std::shared_ptr<ssl_ctx_st> tls_;
  std::mutex tls_mutex_;
  Inbox<std::shared_ptr<WebSocketStream>> accepted_;
  Inbox<WebSocketStream::Frame> frames_;
  // Declared last, so that it is built after the members its handler uses and destroyed before
  // them.
  kiv_test::TcpServer server_{[this](auto stream) { Serve(std::move(stream)); }};
};

TEST_F(WebSocketsTest, EarlyMessagesWaitAndThoseWithoutPayloadOrRoomAreDropped) {
  Client client(Options());
  client.Send("a");
  // From here to "refused" nothing may reach the server: one message is only the reserved prefix,
  // one is built with a bare size, and one meets a full queue. Receiving "a" and then "b" with
  // nothing in between proves it.
  client.Send("");
  client.send(WebSocketMessage(3));
  client.full = true;
  client.Send("refused");
  client.full = false;
  client.Send("b");
  client.Start();
  EXPECT_THAT(accepted_.Pop()->request(), StartsWith("GET /chat "));
  EXPECT_EQ(frames_.Pop().payload, "a");
  EXPECT_EQ(frames_.Pop().payload, "b");

  client.Send("from another thread");
  EXPECT_EQ(frames_.Pop().payload, "from another thread");
}

TEST_F(WebSocketsTest, ALargeMessageLeavesInFramesOfFiveMiB) {
  Client client(Options());
  client.Start();
  const std::string payload = kiv_test::RandomBytes(12 * kMiB);
  client.Send(payload);

  // 12 MiB must leave as 5 + 5 + 2. The first frame carries the binary opcode, the others are
  // continuations, and only the last is final.
  std::vector<std::tuple<int, bool, size_t>> shapes;
  std::string joined;
  for (const auto& frame : frames_.Take(3)) {
    shapes.emplace_back(frame.opcode, frame.final, frame.payload.size());
    joined += frame.payload;
  }
  EXPECT_THAT(shapes, ElementsAre(std::tuple(WebSocketStream::kBinary, false, 5 * kMiB),
                                  std::tuple(WebSocketStream::kContinuation, false, 5 * kMiB),
                                  std::tuple(WebSocketStream::kContinuation, true, 2 * kMiB)));
  EXPECT_TRUE(joined == payload);
}

TEST_F(WebSocketsTest, FragmentsAreJoinedAndAGoodbyeClosesOnce) {
  Client client(Options());
  client.Start();
  const auto peer = accepted_.Pop();
  const std::string longer_than_a_read = kiv_test::RandomBytes(10000);
  peer->WriteFrame({peer->kBinary, false, "one "});
  peer->WriteFrame({peer->kContinuation, false, longer_than_a_read});
  // A control frame may come between the fragments of a message and must not become part of the
  // joined text.
  peer->WriteFrame({peer->kPing, true, "between"});
  peer->WriteFrame({peer->kContinuation, true, " three"});
  peer->Write("poison");
  peer->WriteFrame({peer->kText, true, "text"});
  peer->WriteFrame({peer->kClose, true, "\x03\xe8"});

  EXPECT_THAT(client.events.Take(4),
              ElementsAre("open", "one " + longer_than_a_read + " three", "text", "close"));
  // Finish joins the service thread, so no callback can come later and an empty inbox proves that
  // there was no second "close".
  client.Finish();
  EXPECT_TRUE(client.events.empty());
}

TEST_F(WebSocketsTest, AMessageThatOutgrowsItsLimitEndsTheConnection) {
  WebSocketConnectOptions options = Options();
  options.max_message_size = 10000;
  Client client(options);
  client.Start();
  const auto peer = accepted_.Pop();
  // Half is 5000 bytes. 5000 + 5000 equals the limit and is delivered, while 5000 + 5001 exceeds
  // it, so the connection ends although that message has no final frame yet.
  const std::string half(options.max_message_size / 2, 'h');
  peer->WriteFrame({peer->kBinary, false, half});
  peer->WriteFrame({peer->kContinuation, true, half});
  peer->WriteFrame({peer->kBinary, false, half});
  peer->WriteFrame({peer->kContinuation, false, half + "!"});
  EXPECT_THAT(client.events.Take(3), ElementsAre("open", half + half, "close"));
}

TEST_F(WebSocketsTest, StopEndsAnIdleServiceAtOnce) {
  Client client(Options());
  client.Start();
  ASSERT_EQ(client.events.Pop(), "open");
  // Idle for longer than the library's own start-up timers, with no pass to hide a missed wake-up.
  int seen = 0;
  // Repeats until a whole second goes by without a service pass. From then on Service is blocked,
  // and Finish returns quickly only if Stop wakes it.
  do {
    seen = client.passes;
  } while (kiv_test::WaitUntil([&] { return client.passes != seen; }, std::chrono::seconds(1)));

  const auto start = std::chrono::steady_clock::now();
  client.Finish();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_THAT(client.events.Drain(), ElementsAre("close"));
}

TEST_F(WebSocketsTest, AConnectionThatCannotBeMadeIsOneError) {
  const kiv_test::DeadPort refusing;
  const kiv_test::DeadPort hanging(kiv_test::DeadPort::Manner::kHangs);
  const kiv_test::TcpServer hanging_up([](auto) {});
  const kiv_test::TcpServer no_websocket([](auto stream) {
    char request[4096];
    stream->Read(request, sizeof request);
    stream->Write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  });
  const std::pair<const char*, uint16_t> targets[] = {{"127.0.0.1", refusing.port()},
                                                      {"127.0.0.1", hanging.port()},
                                                      {"127.0.0.1", hanging_up.port()},
                                                      {"127.0.0.1", no_websocket.port()},
                                                      {"255.255.255.255", 1}};
  for (const auto& [address, port] : targets) {
    // The inner parentheses make a std::string first; two plain character pointers could not be
    // added.
    SCOPED_TRACE(address + (":" + std::to_string(port)));
    Client client({.address = address,
                   .port = port,
                   .use_tls = false,
                   .path = "/",
                   .connect_timeout_ms = 1000});
    client.Start();
    // The connect timeout of one second covers the port that hangs, and the longer wait leaves
    // slack. No "close" may follow, because the connection never opened.
    EXPECT_THAT(client.events.Pop(std::chrono::seconds(15)), StartsWith("error "));
    client.Finish();
    EXPECT_TRUE(client.events.empty());
  }
}

TEST_F(WebSocketsTest, StartsOnceAndLeavesSigpipeToTheHost) {
  // signal returns the handler it replaces. The last call therefore restores the former handler
  // and also shows whether Start left the default in place. Start is called on sockets directly,
  // so no service thread runs here.
  const auto before = std::signal(SIGPIPE, SIG_DFL);
  Client client(Options());
  client.sockets.Start();
  EXPECT_THROW(client.sockets.Start(), std::runtime_error);
  EXPECT_THROW(client.sockets.Connect(&client, Options()), std::runtime_error);
  EXPECT_EQ(std::signal(SIGPIPE, before), SIG_DFL);
}

TEST_F(WebSocketsTest, TrustsAWholeBundleAndMatchesAnyFormOfHost) {
  const kiv_test::CertificateAuthority stranger, authority;
  UseTls(authority.Issue("server", {"localhost", "::1"}));
  WebSocketConnectOptions options = Options();
  // The authority that signed the server comes second, so reading only the first certificate of
  // the bundle would fail the matching hosts too.
  options.ca_text = stranger.pem() + authority.pem();
  // A port and brackets must be removed before the name is compared, but the colons of a bare
  // "::1" must not be taken for a port.
  for (const auto& [host, matches] :
       {std::pair{"localhost:443", true}, {"::1", true}, {"[::1]:443", true}, {"::2", false}}) {
    options.host = host;
    EXPECT_EQ(Opens(options), matches) << host;
  }
}

}  // namespace
}  // namespace net
