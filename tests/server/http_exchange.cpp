/*
 * Parses the requests of one connection and writes the responses, one after the other. Bytes from
 * the stream gather in input_: ReadHead takes a head off its front, the body functions take as
 * many bytes as Content-Length states, and what remains belongs to the next request. SendHead and
 * SendBody keep count in unsent_ of what is still owed, and the next ReadHead uses that count to
 * decide whether the connection may go on.
 */
#include "tests/server/http_exchange.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace kiv_test {
namespace {

// Removes the text up to the separator, and the separator, from the front of `text`.
std::string_view TakeUntil(std::string_view& text, std::string_view separator) {
  const size_t end = text.find(separator);
  const std::string_view taken = text.substr(0, end);
  text.remove_prefix(end == text.npos ? text.size() : end + separator.size());
  return taken;
}

std::string Lowered(std::string_view text) {
  std::string lowered;
  for (const unsigned char c : text) lowered += static_cast<char>(std::tolower(c));
  return lowered;
}

// After each "%" the next two characters are read as hexadecimal: "a%20b" becomes "a b". An escape
// cut off at the end is dropped, and "+" stays a plus.
std::string Unescaped(std::string_view text) {
  std::string plain(TakeUntil(text, "%"));
  while (text.size() >= 2) {
    plain += static_cast<char>(std::strtol(std::string(text.substr(0, 2)).c_str(), nullptr, 16));
    text.remove_prefix(2);
    plain += TakeUntil(text, "%");
  }
  return plain;
}

HttpRequest ParseHead(std::string_view head) {
  HttpRequest request;
  std::string_view line = TakeUntil(head, "\r\n");
  request.method = TakeUntil(line, " ");
  request.target = TakeUntil(line, " ");

  std::string_view target = request.target;
  request.path = Unescaped(TakeUntil(target, "?"));
  while (!target.empty()) {
    std::string_view parameter = TakeUntil(target, "&");
    const std::string name = Unescaped(TakeUntil(parameter, "="));
    request.query[name] = Unescaped(parameter);
  }
  while (!head.empty()) {
    line = TakeUntil(head, "\r\n");
    const std::string name = Lowered(TakeUntil(line, ":"));
    while (line.starts_with(' ')) line.remove_prefix(1);
    request.headers[name] = line;
  }
  return request;
}

std::string ValueOf(const std::map<std::string, std::string>& map, const std::string& name) {
  const auto entry = map.find(name);
  return entry == map.end() ? "" : entry->second;
}

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
  return ValueOf(headers, Lowered(name));
}

std::string HttpRequest::Query(const std::string& name) const { return ValueOf(query, name); }

bool HttpExchange::ReadHead() {
  constexpr std::string_view kEndOfHead = "\r\n\r\n";
  // The initial values let the first call through. Later, a missing or short answer ends the
  // connection, because the client could not tell where the next response begins.
  if (!answered_ || unsent_ > 0 || Lowered(request_.Header("Connection")) == "close") return false;
  // A body that was left unread has to go first, or its bytes would be parsed as the next head.
  while (!ReadBodyPiece().empty()) {
  }
  size_t end = 0;
  while ((end = input_.find(kEndOfHead)) == input_.npos) {
    if (!Fill()) return false;
  }
  request_ = ParseHead(std::string_view(input_).substr(0, end));
  input_.erase(0, end + kEndOfHead.size());
  unread_ = std::strtoull(request_.Header("Content-Length").c_str(), nullptr, 10);
  answered_ = false;
  return true;
}

std::string HttpExchange::ReadBodyPiece(size_t most) {
  if (unread_ == 0 || (input_.empty() && !Fill())) return "";
  // Takes no more than unread_, as the bytes behind the body may be the next request's.
  std::string piece = input_.substr(0, std::min(most, unread_));
  input_.erase(0, piece.size());
  unread_ -= piece.size();
  return piece;
}

bool HttpExchange::ReadBody() {
  // Once the body has been read, a further call adds nothing and answers true.
  for (std::string piece; !(piece = ReadBodyPiece()).empty();) request_.body += piece;
  return unread_ == 0;
}

bool HttpExchange::Respond(const HttpResponse& response) {
  return SendHead(response.status, response.body.size(), response.headers) &&
         SendBody(response.body);
}

bool HttpExchange::SendHead(int status, uint64_t content_length, const HttpHeaders& headers) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Other");
  head += "\r\nContent-Length: " + std::to_string(content_length) + "\r\n";
  for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
  answered_ = true;
  unsent_ = content_length;
  return stream_->Write(head + "\r\n");
}

bool HttpExchange::SendBody(std::string_view piece) {
  // Sending more than was stated stops the count at 0 rather than wrapping it.
  unsent_ -= std::min(unsent_, piece.size());
  return stream_->Write(piece);
}

void HttpExchange::Stall() {
  while (Fill()) input_.clear();
}

bool HttpExchange::Fill() {
  char buffer[64 * 1024];
  const size_t count = stream_->Read(buffer, sizeof buffer);
  input_.append(buffer, count);
  return count > 0;
}

}  // namespace kiv_test
