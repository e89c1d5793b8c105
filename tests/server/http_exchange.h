#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/server/socket.h"

namespace kiv_test {

struct HttpRequest {
  // Empty when absent. Header names match in any case.
  std::string Header(std::string_view name) const;
  std::string Query(const std::string& name) const;

  std::string method;
  std::string target;                          // As sent: path and query, still escaped.
  std::string path;                            // Unescaped.
  std::map<std::string, std::string> query;    // Unescaped.
  std::map<std::string, std::string> headers;  // Names in lower case.
  std::string body;
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
  int status = 200;
  std::string body;
  HttpHeaders headers;
};

// The server's end of one HTTP/1.1 connection, positioned at its current request. Request bodies
// must state their length. The sending functions answer false once the client has gone.
class HttpExchange {
 public:
  explicit HttpExchange(std::shared_ptr<Stream> stream) : stream_(std::move(stream)) {}

  // Reads the next request up to its body. False when the connection has ended, or must end
  // because the last request was not answered in full.
  bool ReadHead();
  const HttpRequest& request() const { return request_; }

  // The next piece of the body; empty at its end, or when the client has gone.
  std::string ReadBodyPiece(size_t most = 64 * 1024);
  // Reads the rest of the body into request().body; false when it was cut short.
  bool ReadBody();

  bool Respond(const HttpResponse& response);

  // A response in pieces. Sending less than `content_length` in all cuts it short.
  bool SendHead(int status, uint64_t content_length, const HttpHeaders& headers = {});
  bool SendBody(std::string_view piece);

  // Says nothing more until the client hangs up or the server ends.
  void Stall();
  void Reset() { stream_->Reset(); }

 private:
  bool Fill();

  const std::shared_ptr<Stream> stream_;
  std::string input_;
  HttpRequest request_;
  uint64_t unread_ = 0;
  uint64_t unsent_ = 0;
  bool answered_ = true;
};

}  // namespace kiv_test
