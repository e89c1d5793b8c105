#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/server/certificates.h"
#include "tests/server/http_exchange.h"
#include "tests/server/socket.h"

namespace kiv_test {

// A scriptable HTTP or HTTPS server on a free loopback port, with keep-alive. Any thread may call
// it at any time. Handlers run on their connections' threads, so several may run at once.
//
// A `pattern` is a path, or the beginning of paths followed by "*". A request goes to the handler
// of its very path, else to that of the longest matching pattern, else it gets 404.
//
//   server.Handle("/policy", {.body = "{}"});
//   server.Handle("/bucket/*", [](const HttpRequest& request) { return HttpResponse{...}; });
//   server.Script("/cut", [](HttpExchange& exchange) {
//     exchange.SendHead(200, 1000);
//     exchange.SendBody("not that much");
//   });
class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  using Scenario = std::function<void(HttpExchange&)>;

  HttpServer();
  // Speaks HTTPS.
  explicit HttpServer(const Certificate& certificate);
  ~HttpServer();

  uint16_t port() const { return server_.port(); }
  // "127.0.0.1:PORT"
  std::string authority() const;
  // "http://127.0.0.1:PORT" or "https://...", followed by `path`.
  std::string Url(const std::string& path = "") const;

  // Each of these replaces the pattern's former handler.
  void Handle(const std::string& pattern, HttpResponse response);
  void Handle(const std::string& pattern, Handler handler);
  // The scenario starts before the body is read, and the body is not recorded: this is the way to
  // stream, stall or cut in either direction. The connection closes unless it answers in full.
  void Script(const std::string& pattern, Scenario scenario);

  // Matching requests are recorded, but reach their handlers only after the delay.
  void Delay(const std::string& pattern, std::chrono::milliseconds delay);
  // ... or only when released. Release takes the pattern that was given to Hold.
  void Hold(const std::string& pattern);
  void Release(const std::string& pattern);
  void ReleaseOne(const std::string& pattern);

  // The requests so far, in order of arrival.
  std::vector<HttpRequest> Requests(const std::string& pattern = "*") const;
  // The same, once there are at least `count`. Throws, which fails the test, if they do not come.
  std::vector<HttpRequest> WaitForRequests(const std::string& pattern, size_t count) const;
  HttpRequest WaitForRequest(const std::string& pattern = "*") const;

  size_t connection_count() const { return server_.accepted_count(); }

 private:
  struct Route {
    Scenario scenario;
    bool reads_body_itself = false;
  };

  explicit HttpServer(std::shared_ptr<ssl_ctx_st> tls);

  void Serve(std::shared_ptr<Stream> stream);
  void AddRoute(const std::string& pattern, Route route);
  std::shared_ptr<Route> FindRoute(const std::string& path) const;
  // Records the request and waits while it is delayed or held. False when the server ends.
  bool Admit(const HttpRequest& request);
  bool PassHold(const std::string& path);
  std::vector<HttpRequest> MatchingRequests(const std::string& pattern) const;

  const std::shared_ptr<ssl_ctx_st> tls_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, std::shared_ptr<Route>> routes_;
  std::map<std::string, std::chrono::milliseconds> delays_;
  std::map<std::string, size_t> holds_;  // How many requests may still pass each.
  std::vector<HttpRequest> requests_;
  bool ending_ = false;
  TcpServer server_;  // Last: its threads use all the rest.
};

}  // namespace kiv_test
