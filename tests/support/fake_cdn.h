#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/cdn/cdn_environment.h"

namespace kiv_test {

// A message puller's thread, clock and network, all played by the test's own thread. Time moves
// only in Run. For tests that link the internals.
class FakeCdn final : public base::core::CdnEnvironment {
 public:
  // Runs what falls due in the next `duration_ms`, that moment included.
  void Run(uint64_t duration_ms = 0) {
    const uint64_t end = loop_->now_ms + duration_ms;
    while (!loop_->tasks.empty() && loop_->tasks.begin()->first <= end) {
      const auto task = loop_->tasks.extract(loop_->tasks.begin());
      loop_->now_ms = task.key();
      task.mapped()();
    }
    loop_->now_ms = end;
  }

  // Answers the coming requests with these, and later ones with a failed transfer.
  void Serve(std::vector<base::core::CdnResponse> responses) {
    serve = [responses = std::move(responses), next = size_t{0}]() mutable {
      return next < responses.size() ? responses[next++] : base::core::CdnResponse{7, 7};
    };
  }
  static base::core::CdnResponse Ok(std::string body) { return {0, 200, std::move(body)}; }

  // The requests since the last call, each as "URL at MILLISECONDS".
  std::vector<std::string> TakeRequests() { return std::exchange(requests_, {}); }

  std::shared_ptr<base::SingleThreadTaskRunner> runner() const override { return loop_; }
  uint64_t NowMs() const override { return loop_->now_ms; }
  bool Fetch(const std::string& url, uint32_t timeout_ms, Completion done) override {
    if (!engine_runs) return false;
    requests_.push_back(url + " at " + std::to_string(NowMs()));
    last_timeout_ms = timeout_ms;
    return runner()->PostDelayedTask([done, response = serve()] { done(response); },
                                     base::TimeDelta::FromMilliseconds(latency_ms));
  }

  ~FakeCdn() override { loop_->tasks.clear(); }

  std::function<base::core::CdnResponse()> serve = [] { return Ok(R"({"code": 200})"); };
  int64_t latency_ms = 0;
  bool engine_runs = true;
  uint32_t last_timeout_ms = 0;

 private:
  struct Loop final : base::SingleThreadTaskRunner {
    bool PostDelayedTask(const base::Location&, base::Closure task,
                         base::TimeDelta delay) override {
      tasks.emplace(now_ms + static_cast<uint64_t>(delay.InMilliseconds()), std::move(task));
      return true;
    }
    bool PostNonNestableDelayedTask(const base::Location& from_here, base::Closure task,
                                    base::TimeDelta delay) override {
      return PostDelayedTask(from_here, std::move(task), delay);
    }
    bool RunsTasksOnCurrentThread() const override { return true; }

    uint64_t now_ms = 0;
    std::multimap<uint64_t, base::Closure> tasks;
  };

  const std::shared_ptr<Loop> loop_ = std::make_shared<Loop>();
  std::vector<std::string> requests_;
};

}  // namespace kiv_test
