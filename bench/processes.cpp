/*
 * Splits the benchmark into a server process that lasts as long as its ServerProcess object and a
 * short-lived process for one measurement. They talk over socket pairs that keep messages whole,
 * and an empty message means that the other side is gone. The server handles one order at a time:
 * preparing a stream and creating an upload are answered, releasing a stream is not. Measuring
 * children inherit the server's channel, so two of them at once could take each other's answers.
 */
#include "bench/processes.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "bench/clients.h"
#include "bench/references.h"
#include "tests/server/chat_service.h"
#include "tests/server/object_storage.h"

namespace kiv_bench {
namespace {

using kiv_test::Reader;
using kiv_test::Writer;

// No measurement may take longer than this, whatever goes wrong.
constexpr unsigned kLongestMeasurementSeconds = 300;

// The first byte of an order. Only kPrepare carries more: the room, the first number and the
// count.
enum Order : uint8_t { kPrepare, kRelease, kWholeUpload };

// Forks a process that runs `body` with its end of a channel, and answers its id and our end.
std::pair<pid_t, int> Fork(const std::function<void(int channel)>& body) {
  int ends[2];
  // Sequenced packets let one recv take exactly one message, without length prefixes.
  // Close-on-exec keeps programs such as curl from holding an end open.
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    throw std::runtime_error("no socket pair");
  }
  // Buffered output would be copied into the child and could then be written twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("no process");
  // The parent keeps the first end and the child the second. A process that also held the other's
  // end would not notice when that other had gone.
  close(ends[pid == 0 ? 0 : 1]);
  if (pid > 0) return {pid, ends[0]};

  try {
    body(ends[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench: %s\n", error.what());
    std::_Exit(EXIT_FAILURE);
  }
  // The child must not return into the caller's code. Leaving this way also skips destructors,
  // among them that of an inherited ServerProcess, which would wait for a process that is not its
  // child.
  std::_Exit(EXIT_SUCCESS);
}

void Tell(int channel, std::string_view message) {
  // The flag turns a vanished reader into an error here instead of a fatal signal.
  if (send(channel, message.data(), message.size(), MSG_NOSIGNAL) < 0) {
    throw std::runtime_error("the other process has ended");
  }
}

// Empty when the other process has ended.
std::string Hear(int channel) {
  // A longer message would be cut to 4096 bytes, so what is told must fit.
  char message[4096];
  const ssize_t size = recv(channel, message, sizeof message, 0);
  return {message, size > 0 ? static_cast<size_t>(size) : 0};
}

void Echo(const std::shared_ptr<kiv_test::Stream>& stream) {
  char bytes[4096];
  while (const size_t size = stream->Read(bytes, sizeof bytes)) stream->Write({bytes, size});
}

void Serve(int control) {
  kiv_test::ChatService server({.record = false});
  server.SetNotifications(false);
  kiv_test::ObjectStorage storage;
  storage.IssueTokensThrough(server);
  const kiv_test::TcpServer echo(Echo);
  // Sent once all the servers are up, which is what the ServerProcess constructor waits for. It
  // reads the fields in this same order.
  Tell(control, Writer()
                    .Text(server.address())
                    .Text(kiv_test::ServerKey::Default().part_a())
                    .Text(storage.Url())
                    .U16(echo.port())
                    .bytes());

  std::shared_ptr<kiv_test::LinkConnection> link;
  std::string stream;
  // Ends when the benchmark closes its end of the channel.
  for (std::string message; !(message = Hear(control)).empty();) {
    Reader order(message);
    const uint8_t kind = order.U8();
    if (kind == kRelease) {
      // Needs an earlier kPrepare, which sets the link and the stream. The sealed bytes must go
      // out before replies resume, because they took the earlier part of the key stream.
      link->SendWire(stream);
      server.OnAny({});
      continue;
    }
    if (kind == kWholeUpload) {
      const kiv_test::Tags token = storage.IssueToken();
      Tell(control, Writer()
                        .Text(storage.WholeUploadUrl(token))
                        .Text(token.at(kiv_test::token_tag::kToken))
                        .bytes());
      continue;
    }
    // A reply would take its bytes from the key stream after those of the waiting messages.
    server.OnAny([](const kiv_test::Request&) {});
    const uint64_t room = order.U64();
    const uint64_t first = order.U64();
    // The account must have entered the room already, since its connection is what seals the
    // stream.
    link = server.LinkOf(room, kAccount);
    stream = link->Seal(MessageStream(room, first, order.U64()));
    Tell(control, "ready");
  }
}

}  // namespace

ServerProcess::ServerProcess() {
  std::tie(pid_, control_) = Fork(Serve);
  const std::string greeting = Hear(control_);
  Reader reader(greeting);
  link_address_ = reader.Text();
  key_modulus_ = reader.Text();
  storage_url_ = reader.Text();
  echo_port_ = reader.U16();
}

ServerProcess::~ServerProcess() {
  // Closing comes first: it ends the loop in Serve. Waiting with the channel still open would
  // block for good.
  close(control_);
  waitpid(pid_, nullptr, 0);
}

void ServerProcess::PrepareStream(uint64_t room, uint64_t first, uint64_t count) const {
  Tell(control_, Writer().U8(kPrepare).U64(room).U64(first).U64(count).bytes());
  if (Hear(control_).empty()) throw std::runtime_error("the server has ended");
}

// Waits for no answer, so the caller's clock covers the delivery and not an extra reply.
void ServerProcess::ReleaseStream() const { Tell(control_, Writer().U8(kRelease).bytes()); }

ServerProcess::WholeUpload ServerProcess::NewWholeUpload() const {
  Tell(control_, Writer().U8(kWholeUpload).bytes());
  const std::string answer = Hear(control_);
  if (answer.empty()) throw std::runtime_error("the server has ended");
  Reader reader(answer);
  WholeUpload upload;
  upload.url = reader.Text();
  upload.token = reader.Text();
  return upload;
}

Figures RunInChild(const std::function<Figures()>& measure) {
  const auto [pid, channel] = Fork([&](int parent) {
    // When time runs out the signal kills the child, its channel closes, and the parent hears an
    // empty message.
    alarm(kLongestMeasurementSeconds);
    const Figures figures = measure();
    // Both processes run the same program, so the raw doubles can be copied as they are: seven
    // figures travel as 56 bytes.
    Tell(parent, {reinterpret_cast<const char*>(figures.data()), figures.size() * sizeof(double)});
  });
  const std::string bytes = Hear(channel);
  close(channel);
  waitpid(pid, nullptr, 0);
  // A measurement that returned no figures at all would also end up here.
  if (bytes.empty()) throw std::runtime_error("a measurement failed");

  Figures figures(bytes.size() / sizeof(double));
  std::memcpy(figures.data(), bytes.data(), bytes.size());
  return figures;
}

}  // namespace kiv_bench
