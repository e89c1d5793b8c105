#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/win/scoped_handle.h"
#include "net/base/ip_endpoint.h"
#include "quic_client/quic_client.h"
#include "quic_client/session.h"

namespace quicclient {

// One Connect from beginning to end: looks the host up, tries its addresses in turn, serves the
// session that comes up, and tells the sink. Run is its thread; the rest is for any other.
class Connection {
 public:
  // Throws std::system_error when the system has no descriptor to give.
  // An empty `server_name` is the address's host.
  Connection(uint32_t id, QuicConfig config, std::string_view address, std::string_view server_name,
             std::string_view resume_info, IQuicSink* sink);

  uint32_t id() const { return id_; }

  void Run();

  void Send(std::string_view bytes);
  void Close();
  // Closes, and starts no further call of the sink.
  void Abandon();

 private:
  // These end by throwing SessionEnded.
  [[noreturn]] void ConnectAndServe();
  [[noreturn]] void Serve(Session& session, TlsSession& tls);

  std::vector<net::IPEndPoint> Resolve(ngtcp2_tstamp deadline);
  void Report(Session& session, TlsSession& tls);
  void ReportEnd(Error error, std::string_view reason);
  std::vector<std::string> TakeOutgoing();
  // Until `descriptor` is readable, Wake is called or the time has come.
  void Wait(int descriptor, ngtcp2_tstamp until);
  void Wake();

  template <typename Event, typename... Arguments>
  void Tell(Event event, const Arguments&... arguments) {
    if (IQuicSink* const sink = sink_) (sink->*event)(arguments...);
  }

  const uint32_t id_;
  const QuicConfig config_;
  const std::string address_;
  const std::string server_name_;
  const std::string resume_info_;
  const base::win::ScopedHandle wake_event_;
  std::atomic<IQuicSink*> sink_;
  std::atomic<bool> closing_ = false;
  bool open_ = false;  // The thread's own.

  std::mutex mutex_;
  std::vector<std::string> outgoing_;
};

}  // namespace quicclient
