#include "net/dns/dns_config_service_linux.h"

#include <utility>

#include "base/logging.h"
#include "base/metrics/histogram_macros.h"
#include "net/dns/dns_config_files.h"

namespace net {
namespace internal {
namespace {

constexpr base::TimeDelta kConfigRetryDelay = base::TimeDelta::FromSeconds(5);
constexpr base::TimeDelta kMinRecordedDuration = base::TimeDelta::FromMilliseconds(1);
constexpr base::TimeDelta kMaxRecordedDuration = base::TimeDelta::FromSeconds(10);

enum class WatchStatus {
  kStarted,
  kConfigFailedToStart,
  kHostsFailedToStart,
  kConfigFailed,
  kHostsFailed,
  kCount,
};

void Record(WatchStatus status) {
  HISTOGRAM_ENUMERATION("AsyncDNS.WatchStatus", status, WatchStatus::kCount);
}

void ReportFailure(WatchStatus status, const char* message) {
  LOG(ERROR) << message;
  Record(status);
}

}  // namespace

// The readers may outlive the service, which cancels them: only OnWorkFinished may use it.

class DnsConfigServiceLinux::ConfigReader : public SerialWorker {
 public:
  explicit ConfigReader(DnsConfigServiceLinux& service)
      : service_(service), path_(service.config_path_) {}

 private:
  void DoWork() override {
    const base::TimeTicks start = base::TimeTicks::Now();
    const ConfigReadResult result = ReadResolverConfig(path_, config_);
    success_ = result == ConfigReadResult::kOk;
    HISTOGRAM_ENUMERATION("AsyncDNS.ConfigParseWin", result, ConfigReadResult::kCount);
    HISTOGRAM_BOOLEAN("AsyncDNS.ConfigParseResult", success_);
    HISTOGRAM_TIMES("AsyncDNS.ConfigParseDuration", base::TimeTicks::Now() - start,
                    kMinRecordedDuration, kMaxRecordedDuration, 50);
  }

  void OnWorkFinished() override {
    if (success_) {
      service_.config_retry_timer_.Stop();
      return service_.OnConfigRead(config_);
    }
    LOG(WARNING) << "Failed to read DnsConfig.";
    service_.config_retry_timer_.Start(kConfigRetryDelay, [this] { WorkNow(); });
  }

  DnsConfigServiceLinux& service_;
  const base::FilePath path_;
  DnsResolverConfig config_;
  bool success_ = false;
};

class DnsConfigServiceLinux::HostsReader : public SerialWorker {
 public:
  explicit HostsReader(DnsConfigServiceLinux& service)
      : service_(service), path_(service.hosts_path_) {}

 private:
  void DoWork() override {
    const base::TimeTicks start = base::TimeTicks::Now();
    const HostsReadResult result = ReadHosts(path_, hosts_);
    success_ = result == HostsReadResult::kOk;
    HISTOGRAM_ENUMERATION("AsyncDNS.HostsParseWin", result, HostsReadResult::kCount);
    HISTOGRAM_BOOLEAN("AsyncDNS.HostParseResult", success_);
    HISTOGRAM_TIMES("AsyncDNS.HostsParseDuration", base::TimeTicks::Now() - start,
                    kMinRecordedDuration, kMaxRecordedDuration, 50);
  }

  void OnWorkFinished() override {
    if (success_) return service_.OnHostsRead(hosts_);
    LOG(WARNING) << "Failed to read DnsHosts.";
  }

  DnsConfigServiceLinux& service_;
  const base::FilePath path_;
  DnsHosts hosts_;
  bool success_ = false;
};

DnsConfigServiceLinux::DnsConfigServiceLinux(base::FilePath config_path, base::FilePath hosts_path)
    : config_path_(std::move(config_path)),
      hosts_path_(std::move(hosts_path)),
      config_reader_(std::make_shared<ConfigReader>(*this)),
      hosts_reader_(std::make_shared<HostsReader>(*this)) {}

DnsConfigServiceLinux::~DnsConfigServiceLinux() {
  config_reader_->Cancel();
  hosts_reader_->Cancel();
  NetworkChangeNotifier::RemoveIPAddressObserver(this);
}

void DnsConfigServiceLinux::ReadNow() {
  config_reader_->WorkNow();
  hosts_reader_->WorkNow();
}

bool DnsConfigServiceLinux::StartWatching() {
  Record(WatchStatus::kStarted);
  const bool watches_config =
      config_watcher_.Watch(config_path_, /*recursive=*/false,
                            [this](const base::FilePath&, bool error) { OnConfigChanged(!error); });
  if (!watches_config) {
    ReportFailure(WatchStatus::kConfigFailedToStart, "DNS config watch failed to start.");
  }
  if (!hosts_watcher_.Watch(
          hosts_path_, /*recursive=*/false,
          [this](const base::FilePath&, bool error) { OnHostsChanged(!error); })) {
    ReportFailure(WatchStatus::kHostsFailedToStart, "DNS hosts watch failed to start.");
    return false;
  }
  NetworkChangeNotifier::AddIPAddressObserver(this);
  return watches_config;
}

void DnsConfigServiceLinux::OnIPAddressChanged() { OnHostsChanged(/*watch_works=*/true); }

void DnsConfigServiceLinux::OnConfigChanged(bool watch_works) {
  MarkConfigStale();
  if (watch_works) return config_reader_->WorkNow();
  ReportFailure(WatchStatus::kConfigFailed, "DNS config watch failed.");
  MarkWatchFailed();
}

void DnsConfigServiceLinux::OnHostsChanged(bool watch_works) {
  MarkHostsStale();
  if (watch_works) return hosts_reader_->WorkNow();
  NetworkChangeNotifier::RemoveIPAddressObserver(this);
  ReportFailure(WatchStatus::kHostsFailed, "DNS hosts watch failed.");
  MarkWatchFailed();
}

}  // namespace internal

std::unique_ptr<DnsConfigService> DnsConfigService::CreateSystemService() {
  return std::make_unique<internal::DnsConfigServiceLinux>(base::FilePath("/etc/resolv.conf"),
                                                           base::FilePath("/etc/hosts"));
}

}  // namespace net
