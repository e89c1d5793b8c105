#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/files.h"
#include "tests/support/process.h"

namespace kiv_test {

// A proxy on 127.0.0.1 that is ready when the constructor returns and ends, with its connections,
// when the object goes. It is a real one (tinyproxy, danted, microsocks), except for SOCKS4a, which
// none of those speaks. That one reaches only 127.0.0.1, whatever the host asked for.
class Proxy {
 public:
  // Numbered as the library's proxy types are.
  enum class Kind { kHttp = 1, kSocks4 = 4, kSocks4a = 5, kSocks5 = 6 };

  static constexpr char kHost[] = "127.0.0.1";
  // What the HTTP and SOCKS5 proxies insist on. The others ask for nothing.
  static constexpr char kUser[] = "alice";
  static constexpr char kPassword[] = "open-sesame";

  explicit Proxy(Kind kind);
  ~Proxy();

  uint16_t port() const { return port_; }

 private:
  class Socks4aRelay;

  const TempDir folder_;
  int socket_ = -1;
  uint16_t port_ = 0;
  std::optional<ChildProcess> process_;
  std::unique_ptr<Socks4aRelay> relay_;
};

}  // namespace kiv_test
