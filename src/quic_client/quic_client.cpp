/*
 * Keeps one current connection for callers on any thread, while the connection works on a thread
 * of its own. Connect ends the former connection before it starts a new one, and Send and
 * CloseConnection do nothing unless their id is the current one. mutex_ guards the settings, the
 * sink and the running connection, and is released before a former connection is ended or the sink
 * is told of a failure.
 */
#include "quic_client/quic_client.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/signal_mask.h"
#include "quic_client/connection.h"

namespace quicclient {
namespace {

// Ids are unique in the process, so that the log tells the links of several rooms apart.
uint32_t NextConnectionId() {
  // The first id is 1. After 4294967295 the counter wraps to 0, which means no connection, so the
  // next value is taken.
  static constinit std::atomic<uint32_t> last = kNoConnection;
  const uint32_t id = ++last;
  return id != kNoConnection ? id : ++last;
}

// A connection and its thread, which are ended together.
class RunningConnection {
 public:
  // Throws std::system_error when the system has no thread to give.
  explicit RunningConnection(std::shared_ptr<Connection> connection)
      : connection_(std::move(connection)) {
    const platform::ScopedBlockAsyncSignals not_on_our_threads;
    thread_ = std::thread(&Connection::Run, connection_);
  }

  // Abandon comes first, so that join does not wait for a session to end by itself. When a sink
  // call destroys the client, this runs on the connection's own thread, which cannot join itself;
  // the thread's own shared_ptr then keeps the Connection alive until Run returns.
  ~RunningConnection() {
    connection_->Abandon();
    thread_.get_id() == std::this_thread::get_id() ? thread_.detach() : thread_.join();
  }

  Connection* operator->() const { return connection_.get(); }

 private:
  const std::shared_ptr<Connection> connection_;
  std::thread thread_;
};

class QuicClient final : public IQuicClient {
 public:
  ~QuicClient() override { Uninit(); }

  bool Init(const QuicConfig* config, IQuicSink* sink, uint32_t version) override {
    if (!config || !sink || version != kInterfaceVersion) return false;
    std::lock_guard lock(mutex_);
    config_ = *config;
    sink_ = sink;
    return true;
  }

  void Uninit() override {
    std::unique_lock lock(mutex_);
    sink_ = nullptr;
    const auto former = std::move(running_);
    lock.unlock();
  }

  uint32_t Connect(std::string_view address, std::string_view early_data,
                   std::string_view server_name) override {
    std::unique_lock lock(mutex_);
    // Another thread may connect while the lock is released, so this looks again until nothing is
    // running. sink_ is read afterwards, because Uninit may have come in between.
    while (auto former = std::move(running_)) {
      lock.unlock();
      former.reset();
      lock.lock();
    }
    IQuicSink* const sink = sink_;
    if (!sink) return kNoConnection;

    const uint32_t id = NextConnectionId();
    try {
      running_ = std::make_unique<RunningConnection>(
          std::make_shared<Connection>(id, config_, address, server_name, early_data, sink));
    } catch (const std::system_error&) {
      // running_ is still empty, and the sink may call back into the client, which would deadlock
      // under the lock.
      lock.unlock();
      sink->OnConnectionFailed(id, kTransportError);
    }
    return id;
  }

  void Send(uint32_t connection_id, std::string_view bytes) override {
    std::lock_guard lock(mutex_);
    if (IsCurrent(connection_id)) (*running_)->Send(bytes);
  }

  void CloseConnection(uint32_t connection_id) override {
    std::lock_guard lock(mutex_);
    if (IsCurrent(connection_id)) (*running_)->Close();
  }

 private:
  bool IsCurrent(uint32_t id) const { return running_ && (*running_)->id() == id; }

  std::mutex mutex_;  // Not held while waiting for the thread, whose sink may be calling us.
  QuicConfig config_;
  IQuicSink* sink_ = nullptr;
  std::unique_ptr<RunningConnection> running_;
};

}  // namespace
}  // namespace quicclient

quicclient::IQuicClient* CreateQuicClient() { return new (std::nothrow) quicclient::QuicClient; }
