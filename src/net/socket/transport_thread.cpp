#include "net/socket/transport_thread.h"

#include <pthread.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <cerrno>
#include <mutex>
#include <system_error>

#include "base/logging.h"
#include "base/no_destructor.h"
#include "platform/signal_mask.h"

namespace net {
namespace {

struct Holders {
  static Holders& Instance() {
    static base::NoDestructor<Holders> instance;
    return *instance;
  }

  std::mutex mutex;
  std::weak_ptr<TransportThread> running;
  std::shared_ptr<TransportThread> retained;
};

// Returns the former holding, to be dropped outside the lock.
std::shared_ptr<TransportThread> ExchangeRetained(std::shared_ptr<TransportThread> thread) {
  Holders& holders = Holders::Instance();
  std::lock_guard lock(holders.mutex);
  holders.retained.swap(thread);
  return thread;
}

}  // namespace

struct TransportThread::Loop {
  // Asio opens its descriptors with the first socket, and throws if it cannot: let that be here.
  Loop() { asio::ip::tcp::socket first(context); }

  // What one connection's handler throws must end neither the others nor the host.
  void Run() {
    while (!context.stopped()) {
      try {
        context.run();
      } catch (const std::exception& error) {
        LOG(ERROR) << "Exception in a socket event: " << error.what();
      }
    }
  }

  asio::io_context context{1};
  asio::executor_work_guard<asio::io_context::executor_type> keep_running{context.get_executor()};
};

std::shared_ptr<TransportThread> TransportThread::Acquire() {
  Holders& holders = Holders::Instance();
  std::lock_guard lock(holders.mutex);
  std::shared_ptr<TransportThread> thread = holders.running.lock();
  if (thread) return thread;
  try {
    const platform::ScopedBlockAsyncSignals not_on_our_threads;
    thread = std::make_shared<TransportThread>();
    holders.running = thread;
  } catch (const std::system_error& error) {
    errno = error.code().value();
  }
  return thread;
}

bool TransportThread::Retain() {
  const std::shared_ptr<TransportThread> thread = Acquire();
  ExchangeRetained(thread);
  return thread != nullptr;
}

void TransportThread::Release() { ExchangeRetained(nullptr); }

TransportThread::TransportThread()
    : loop_(std::make_shared<Loop>()), thread_([loop = loop_] {
        pthread_setname_np(pthread_self(), "tcp transport");
        loop->Run();
      }) {}

TransportThread::~TransportThread() {
  // Every socket is closed by now, so the loop runs out of work.
  loop_->keep_running.reset();
  // The last holder may go inside one of its own events.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

asio::io_context& TransportThread::context() const { return loop_->context; }

}  // namespace net
