#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "tests/server/socket.h"

namespace kiv_test {

// The server's end of a WebSocket. As a Stream it reads the payloads of data frames one after the
// other, and writes one binary message for each Write.
class WebSocketStream final : public Stream {
 public:
  enum Opcode : uint8_t { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing, kPong };

  struct Frame {
    Opcode opcode = kClose;
    bool final = true;
    std::string payload;
  };

  // Reads the upgrade request and grants it. Null when none comes.
  static std::shared_ptr<WebSocketStream> Accept(std::shared_ptr<Stream> transport);

  explicit WebSocketStream(std::shared_ptr<Stream> transport) : transport_(std::move(transport)) {}

  // The upgrade request, as it was sent.
  const std::string& request() const { return request_; }

  // A close frame when the stream has ended, or a client has not masked its frame.
  Frame ReadFrame();
  bool WriteFrame(const Frame& frame);

  size_t Read(char* buffer, size_t size) override;
  bool Write(std::string_view bytes) override;
  void Close() override { transport_->Close(); }
  void Reset() override { transport_->Reset(); }

 private:
  // Throws WireError when the stream ends first.
  std::string ReadExactly(size_t size);
  std::string Header(const std::string& name) const;

  const std::shared_ptr<Stream> transport_;
  std::string request_;
  std::string payload_;
  size_t payload_read_ = 0;
  std::mutex write_mutex_;
};

}  // namespace kiv_test
