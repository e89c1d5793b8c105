/*
 * Gives a message puller its real thread, clock and HTTP access behind the CdnEnvironment
 * interface. Fetch posts a request to the process's shared engine and remembers its id, and the
 * destructor cancels the ids that are left. The engine is held weakly, so each use must first lock
 * it and cope with its absence.
 */
#include "core/cdn/cdn_environment.h"

#include <utility>
#include <vector>

#include "core_basics/ntp_clock.h"
#include "core_basics/url_session_holder.h"
#include "net/http/url_session_manager.h"

namespace base::core {
namespace {

class ProcessCdnEnvironment final : public CdnEnvironment {
 public:
  explicit ProcessCdnEnvironment(std::shared_ptr<SingleThreadTaskRunner> runner)
      : runner_(std::move(runner)) {}

  // A stalled request without a time-out would keep one of the engine's few places for good.
  ~ProcessCdnEnvironment() override {
    const auto engine = engine_.lock();
    if (!engine) return;
    // The list may still name requests that have ended since the last Fetch.
    for (const uint32_t id : requests_) engine->CancelRequest(id);
  }

  std::shared_ptr<SingleThreadTaskRunner> runner() const override { return runner_; }

  uint64_t NowMs() const override { return static_cast<uint64_t>(NTPClock::GetLocalTimetick()); }

  bool Fetch(const std::string& url, uint32_t timeout_ms, Completion done) override {
    const auto engine = engine_.lock();
    if (!engine) return false;
    auto request = std::make_shared<net::CurlHttpRequest>(
        url, [done = std::move(done)](const net::HttpHeaders&,
                                      const std::shared_ptr<std::string>& body, int transfer_code,
                                      int http_status, const net::ConnectionStatistics&) {
          // Runs on the transfer thread and touches no member, so it needs no lock; the body is
          // moved out, not copied.
          done({transfer_code, http_status, std::move(*body)});
        });
    request->UseProcessProxy();
    request->SetTimeout(static_cast<int32_t>(timeout_ms));
    // Forgets the requests that the engine no longer knows, or the list would grow with each call.
    std::erase_if(requests_, [&engine](uint32_t id) { return !engine->GetRequest(id); });
    requests_.push_back(engine->PostRequest(std::move(request)));
    return true;
  }

 private:
  const std::shared_ptr<SingleThreadTaskRunner> runner_;
  // Taken once: asking for it during the library's clean-up would start it again.
  const std::weak_ptr<net::URLSessionManager> engine_ = GetURLSessionManager();
  std::vector<uint32_t> requests_;  // Those that may still be under way.
};

}  // namespace

std::shared_ptr<CdnEnvironment> CdnEnvironment::Create(
    std::shared_ptr<SingleThreadTaskRunner> runner) {
  return std::make_shared<ProcessCdnEnvironment>(std::move(runner));
}

}  // namespace base::core
