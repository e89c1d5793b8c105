/*
 * Serves HTTP or HTTPS, with one run of Serve for each connection: read a head, find the route,
 * record the request, wait out delays and holds, then run the route's scenario. Plain handlers are
 * wrapped as scenarios, so one path serves both. Routes, delays, holds and recorded requests are
 * guarded by mutex_, and changed_ signals arrivals, releases and the end. Scenarios run without
 * the lock, so they may call the server themselves.
 */
#include "tests/server/http_server.h"

#include <stdexcept>
#include <utility>

#include "tests/support/wait.h"

namespace kiv_test {
namespace {

bool Matches(std::string_view pattern, std::string_view path) {
  if (!pattern.ends_with('*')) return pattern == path;
  return path.starts_with(pattern.substr(0, pattern.size() - 1));
}

// The value under the pattern that fits `path` best, or null.
template <typename Map>
auto* BestMatch(Map& map, const std::string& path) {
  auto best = map.find(path);
  for (size_t length = path.size() + 1; best == map.end() && length-- > 0;) {
    best = map.find(path.substr(0, length) + "*");
  }
  return best == map.end() ? nullptr : &best->second;
}

}  // namespace

HttpServer::HttpServer() : HttpServer(std::shared_ptr<ssl_ctx_st>()) {}

HttpServer::HttpServer(const Certificate& certificate)
    : HttpServer(MakeTlsServerContext(certificate)) {}

HttpServer::HttpServer(std::shared_ptr<ssl_ctx_st> tls)
    : tls_(std::move(tls)),
      server_([this](std::shared_ptr<Stream> stream) { Serve(std::move(stream)); }) {
  // This route can be replaced but not removed, so FindRoute, which does not check for null, finds
  // at least this one.
  Handle("*", HttpResponse{.status = 404});
}

HttpServer::~HttpServer() {
  std::lock_guard lock(mutex_);
  // Wakes the requests that wait in Admit, which could otherwise wait for ever. The lock is
  // released before the members go, and server_ goes first, while the others still exist.
  ending_ = true;
  changed_.notify_all();
}

std::string HttpServer::authority() const { return "127.0.0.1:" + std::to_string(port()); }

std::string HttpServer::Url(const std::string& path) const {
  return (tls_ ? "https://" : "http://") + authority() + path;
}

void HttpServer::Handle(const std::string& pattern, HttpResponse response) {
  Handle(pattern, [response = std::move(response)](const HttpRequest&) { return response; });
}

void HttpServer::Handle(const std::string& pattern, Handler handler) {
  AddRoute(pattern, {[handler = std::move(handler)](HttpExchange& exchange) {
             exchange.Respond(handler(exchange.request()));
           }});
}

void HttpServer::Script(const std::string& pattern, Scenario scenario) {
  AddRoute(pattern, {.scenario = std::move(scenario), .reads_body_itself = true});
}

void HttpServer::AddRoute(const std::string& pattern, Route route) {
  std::lock_guard lock(mutex_);
  // Shared, so that a scenario already running keeps its route when a test replaces it.
  routes_[pattern] = std::make_shared<Route>(std::move(route));
}

void HttpServer::Delay(const std::string& pattern, std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delays_[pattern] = delay;
}

void HttpServer::Hold(const std::string& pattern) {
  std::lock_guard lock(mutex_);
  holds_[pattern] = 0;
}

void HttpServer::Release(const std::string& pattern) {
  std::lock_guard lock(mutex_);
  holds_.erase(pattern);
  changed_.notify_all();
}

void HttpServer::ReleaseOne(const std::string& pattern) {
  std::lock_guard lock(mutex_);
  // The pattern must be held at this time; at() throws if it is not.
  ++holds_.at(pattern);
  changed_.notify_all();
}

std::vector<HttpRequest> HttpServer::Requests(const std::string& pattern) const {
  std::lock_guard lock(mutex_);
  return MatchingRequests(pattern);
}

std::vector<HttpRequest> HttpServer::WaitForRequests(const std::string& pattern,
                                                     size_t count) const {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, kPatience,
                         [&] { return MatchingRequests(pattern).size() >= count; })) {
    throw std::runtime_error("Too few HTTP requests arrived for " + pattern);
  }
  return MatchingRequests(pattern);
}

HttpRequest HttpServer::WaitForRequest(const std::string& pattern) const {
  return WaitForRequests(pattern, 1).front();
}

void HttpServer::Serve(std::shared_ptr<Stream> stream) {
  HttpExchange exchange(tls_ ? AcceptTls(std::move(stream), tls_.get()) : std::move(stream));
  while (exchange.ReadHead()) {
    const HttpRequest& request = exchange.request();
    // The body is read before Admit so that the recorded copy has it.
    if (!FindRoute(request.path)->reads_body_itself && !exchange.ReadBody()) return;
    if (!Admit(request)) return;
    // Looked up again: a test may have chosen the answer while the request was held.
    const auto route = FindRoute(request.path);
    // Reads something only if a scripted route gave way to a plain handler in the meantime.
    if (!route->reads_body_itself && !exchange.ReadBody()) return;
    route->scenario(exchange);
  }
}

std::shared_ptr<HttpServer::Route> HttpServer::FindRoute(const std::string& path) const {
  std::lock_guard lock(mutex_);
  return *BestMatch(routes_, path);
}

bool HttpServer::Admit(const HttpRequest& request) {
  std::unique_lock lock(mutex_);
  // Recorded before any waiting, so a test can wait for the arrival of a request that it holds.
  requests_.push_back(request);
  changed_.notify_all();
  if (const auto* delay = BestMatch(delays_, request.path)) {
    changed_.wait_for(lock, *delay, [this] { return ending_; });
  }
  // PassHold takes a pass when it succeeds, and the wait ends at that, so a request uses up one at
  // most. ending_ is tested first, so a request that is given up takes none.
  changed_.wait(lock, [&] { return ending_ || PassHold(request.path); });
  return !ending_;
}

// The caller must hold mutex_. After a hold is erased, a less specific one that fits the path
// still applies.
bool HttpServer::PassHold(const std::string& path) {
  size_t* const passes = BestMatch(holds_, path);
  if (!passes) return true;
  if (*passes == 0) return false;
  --*passes;
  return true;
}

std::vector<HttpRequest> HttpServer::MatchingRequests(const std::string& pattern) const {
  std::vector<HttpRequest> matching;
  for (const HttpRequest& request : requests_) {
    if (Matches(pattern, request.path)) matching.push_back(request);
  }
  return matching;
}

}  // namespace kiv_test
