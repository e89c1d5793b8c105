#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kiv_bench {

// The local server, in a process of its own. Made while the benchmark has only one thread; the
// processes that are forked from it afterwards may use it, one at a time.
class ServerProcess {
 public:
  ServerProcess();
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  const std::string& link_address() const { return link_address_; }
  const std::string& key_modulus() const { return key_modulus_; }
  // Where the library's uploads go, with scheme and port.
  const std::string& storage_url() const { return storage_url_; }
  // A TCP port that sends back whatever it receives.
  uint16_t echo_port() const { return echo_port_; }

  // Enciphers MessageStream(room, first, count) for the room's member, and returns when that is
  // done. Until the stream is released the server answers nothing.
  void PrepareStream(uint64_t room, uint64_t first, uint64_t count) const;
  // Starts to send it, and returns at once.
  void ReleaseStream() const;

  // Where a client other than the library may upload a new object in one request, and its token.
  struct WholeUpload {
    std::string url;
    std::string token;
  };
  WholeUpload NewWholeUpload() const;

 private:
  pid_t pid_ = -1;
  int control_ = -1;
  std::string link_address_;
  std::string key_modulus_;
  std::string storage_url_;
  uint16_t echo_port_ = 0;
};

using Figures = std::vector<double>;

// Runs a measurement in a fresh process, so that none inherits another's threads, heap or settings.
Figures RunInChild(const std::function<Figures()>& measure);

}  // namespace kiv_bench
