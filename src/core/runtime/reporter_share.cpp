#include "core/runtime/reporter_share.h"

#include <mutex>
#include <utility>

#include "base/no_destructor.h"
#include "core_basics/url_session_holder.h"
#include "statistics/stat_reporter.h"

namespace base::core {
namespace {

using kiv_statistics::GetStatReporter;

struct Shares {
  std::mutex mutex;
  int count = 0;
};

Shares& GetShares() {
  static NoDestructor<Shares> shares;
  return *shares;
}

}  // namespace

ReporterShare::ReporterShare(const CoreStartOptions& options) {
  {
    std::lock_guard lock(GetShares().mutex);
    ++GetShares().count;
  }
  auto& reporter = GetStatReporter();
  reporter.Init();
  reporter.SetURLSessionManager(GetURLSessionManager());
  reporter.SetEnable(options.enable_statistics);
  reporter.SetRequestDomains(options.statistics_domains);
}

ReporterShare::~ReporterShare() {
  GetStatReporter().ReleaseTaskRunner(lent_runner_);
  // Held across Stop, so that a new share cannot start the reporter just before it is stopped.
  std::lock_guard lock(GetShares().mutex);
  if (--GetShares().count == 0) GetStatReporter().Stop();
}

void ReporterShare::LendThread(std::shared_ptr<SingleThreadTaskRunner> runner) {
  lent_runner_ = std::move(runner);
  GetStatReporter().SetTaskRunner(lent_runner_);
}

}  // namespace base::core
