#include "tests/support/proxy.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/wait.h"

namespace kiv_test {
namespace {

sockaddr_in Loopback(uint16_t port) {
  return {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
}

// -1 when nobody listens.
int ConnectTo(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(port);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  close(fd);
  return -1;
}

std::vector<std::string> CommandFor(Proxy::Kind kind, const std::string& port,
                                    const TempDir& folder) {
  const std::string host = Proxy::kHost;
  const std::string config = folder / "proxy.conf";
  if (kind == Proxy::Kind::kHttp) {
    WriteFile(config, "Listen " + host + "\nPort " + port + "\nBasicAuth " + Proxy::kUser + " " +
                          Proxy::kPassword + "\nLogFile \"" + folder / "log" + "\"\n");
    return {"tinyproxy", "-d", "-c", config};
  }
  if (kind == Proxy::Kind::kSocks4) {
    WriteFile(config, "logoutput: " + folder / "log" + "\ninternal: " + host + " port = " + port +
                          "\nexternal: " + host +
                          "\nclientmethod: none\nsocksmethod: none\n"
                          "client pass { from: 0.0.0.0/0 to: 0.0.0.0/0 }\n"
                          "socks pass { from: 0.0.0.0/0 to: 0.0.0.0/0 }\n");
    return {"/usr/sbin/danted", "-f", config, "-p", folder / "pid"};
  }
  return {"microsocks", "-i", host, "-p", port, "-u", Proxy::kUser, "-P", Proxy::kPassword};
}

}  // namespace

class Proxy::Socks4aRelay {
 public:
  explicit Socks4aRelay(int listener) : listener_(listener) {
    listen(listener_, SOMAXCONN);
    acceptor_ = std::thread([this] {
      std::vector<std::jthread> connections;
      for (int client; (client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        connections.emplace_back([this, client] { Serve(client); });
      }
    });
  }

  ~Socks4aRelay() {
    shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
  }

 private:
  // Which of the two has something to read; -1 once the relay is ending.
  int AwaitInput(int first, int second = -1) const {
    pollfd watched[] = {{listener_, 0}, {first, POLLIN}, {second, POLLIN}};
    while (poll(watched, 3, -1) < 0) {
    }
    if (watched[0].revents) return -1;
    return watched[1].revents ? first : second;
  }

  bool ReadByte(int client, std::string& request) const {
    char byte = 0;
    if (recv(AwaitInput(client), &byte, 1, 0) != 1) return false;
    request += byte;
    return true;
  }

  bool ReadText(int client, std::string& request) const {
    while (ReadByte(client, request)) {
      if (request.back() == '\0') return true;
    }
    return false;
  }

  // The port of a well-formed request: version, command, port, address, user and perhaps a name.
  std::optional<uint16_t> ReadRequest(int client) const {
    std::string request;
    while (request.size() < 8) {
      if (!ReadByte(client, request)) return std::nullopt;
    }
    const bool has_name = request.substr(4, 3) == std::string(3, '\0') && request[7] != 0;
    if (!request.starts_with("\4\1") || !ReadText(client, request) ||
        (has_name && !ReadText(client, request))) {
      return std::nullopt;
    }
    return static_cast<uint8_t>(request[2]) << 8 | static_cast<uint8_t>(request[3]);
  }

  void Serve(int client) const {
    constexpr char kGranted = 90;
    constexpr char kRejected = 91;
    const std::optional<uint16_t> port = ReadRequest(client);
    const int server = port ? ConnectTo(*port) : -1;
    const char reply[8] = {0, server >= 0 ? kGranted : kRejected};
    send(client, reply, sizeof reply, MSG_NOSIGNAL);
    if (server >= 0) {
      Relay(client, server);
      close(server);
    }
    close(client);
  }

  void Relay(int client, int server) const {
    for (char buffer[16384];;) {
      const int from = AwaitInput(client, server);
      const ssize_t count = recv(from, buffer, sizeof buffer, 0);
      const int to = from == client ? server : client;
      if (count <= 0 || send(to, buffer, static_cast<size_t>(count), MSG_NOSIGNAL) != count) return;
    }
  }

  const int listener_;
  std::thread acceptor_;
};

Proxy::Proxy(Kind kind) : socket_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  // While this socket stays bound no other test is given the port, yet the proxy may listen on it.
  const int on = 1;
  setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = Loopback(0);
  socklen_t size = sizeof address;
  if (bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("No port for the proxy");
  }
  port_ = ntohs(address.sin_port);

  if (kind == Kind::kSocks4a) {
    relay_ = std::make_unique<Socks4aRelay>(socket_);
    return;
  }
  process_.emplace(CommandFor(kind, std::to_string(port_), folder_));
  if (!WaitUntil([this] { return close(ConnectTo(port_)) == 0; })) {
    throw std::runtime_error("The proxy did not start: " + ReadFile(folder_ / "log"));
  }
}

Proxy::~Proxy() {
  relay_.reset();
  close(socket_);
}

}  // namespace kiv_test
