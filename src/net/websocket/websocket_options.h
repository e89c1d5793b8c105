#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

// Where and how one WebSocket session connects.
struct WebSocketConnectOptions {
  std::string address;
  int32_t port = 0;
  bool use_tls = true;
  std::string path;
  std::string host;  // The Host header, and the name that the server's certificate must match.
  std::string origin;
  std::string protocol;  // The sub-protocol.
  std::string ca_file;
  std::string ca_text;  // A PEM bundle.
  bool allow_self_signed = false;
  bool skip_server_name_check = false;
  // Counts in whole seconds; less than one leaves libwebsockets' own default.
  uint32_t connect_timeout_ms = 5000;
  // A message that grows past this many bytes ends the connection; 0 sets no limit.
  size_t max_message_size = 0;
};

}  // namespace net
