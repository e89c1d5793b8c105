#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "base/message_loop/message_loop.h"
#include "base/message_loop/run_loop.h"
#include "net/dns/dns_config_files.h"
#include "net/dns/dns_config_service_linux.h"
#include "tests/support/files.h"
#include "tests/support/wait.h"

namespace net {
namespace {

using kiv_test::WriteFile;
using testing::ElementsAre;
using enum AddressFamily;

IPAddress Address(const char* literal) { return IPAddress::FromIPLiteral(literal); }

IPEndPoint NameServer(const char* literal) { return {Address(literal), 53}; }

class Dns : public testing::Test {
 protected:
  template <typename Condition>
  static bool RunUntil(Condition condition) {
    return kiv_test::WaitUntil([&] {
      base::RunLoop().RunUntilIdle();
      return condition();
    });
  }

  DnsConfigService::Callback Recorder() {
    return [this](const DnsConfig& config) { reports_.push_back(config); };
  }

  base::MessageLoop loop_{base::MessageLoop::TYPE_IO};
  kiv_test::TempDir folder_;
  const base::FilePath config_path_{folder_ / "resolv.conf"};
  const base::FilePath hosts_path_{folder_ / "hosts"};
  std::vector<DnsConfig> reports_;
};

TEST_F(Dns, HostsTextKeepsTheFirstAddressOfEachNameAndFamily) {
  DnsHosts hosts;
  ParseHostsText(
      "10.0.0.1 a A\tb# c\r\n"
      "# 10.0.0.9 commented\r10.0.0.9 too\n"
      "not-an-address d\n"
      "1.2.3.4,e f\n"
      "  10.0.0.2 a g\r::2 a",
      hosts);
  EXPECT_EQ(hosts, (DnsHosts{{{"a", kIPv4}, Address("10.0.0.1")},
                             {{"b", kIPv4}, Address("10.0.0.1")},
                             {{"g", kIPv4}, Address("10.0.0.2")},
                             {{"a", kIPv6}, Address("::2")}}));
}

TEST_F(Dns, LocalNamesFillOnlyWhatTheHostsFileLacks) {
  DnsHosts hosts;
  ASSERT_EQ(ReadHosts(hosts_path_, hosts), HostsReadResult::kOk);
  EXPECT_EQ(hosts.at({"localhost", kIPv6}), Address("::1"));

  WriteFile(hosts_path_.value(), "::5 LocalHost\n");
  ASSERT_EQ(ReadHosts(hosts_path_, hosts), HostsReadResult::kOk);
  EXPECT_EQ(hosts.at({"localhost", kIPv6}), Address("::5"));
  EXPECT_EQ(hosts.at({"localhost", kIPv4}), Address("127.0.0.1"));

  std::filesystem::resize_file(hosts_path_.value(), (32 << 20) + 1);
  EXPECT_EQ(ReadHosts(hosts_path_, hosts), HostsReadResult::kUnreadable);
}

TEST_F(Dns, ReadsNameServersAndTheLastSearchList) {
  DnsResolverConfig config;
  const auto read = [&](const char* text) {
    WriteFile(config_path_.value(), text);
    return ReadResolverConfig(config_path_, config);
  };
  EXPECT_EQ(ReadResolverConfig(config_path_, config), ConfigReadResult::kUnreadable);
  EXPECT_EQ(read("search a\n;nameserver 10.0.0.1\n"), ConfigReadResult::kNoNameServers);
  EXPECT_EQ(read("nameserver nonsense\n"), ConfigReadResult::kBadAddress);
  EXPECT_EQ(read("domain old\nnameserver 10.0.0.1 # ours\nnameserver fec0:0:0:ffff::1\n"
                 "nameserver fe80::1%eth0\nsearch x y \xC3\xA9 z\n"),
            ConfigReadResult::kOk);
  EXPECT_THAT(config.nameservers, ElementsAre(NameServer("10.0.0.1"), NameServer("fe80::1")));
  EXPECT_THAT(config.search, ElementsAre("x", "y"));
}

TEST_F(Dns, ClassifiesNameServers) {
  using enum NameServersType;
  EXPECT_EQ(ClassifyNameServers({}), kNone);
  EXPECT_EQ(ClassifyNameServers({NameServer("2001:4860:4860::8844")}), kWellKnown);
  EXPECT_EQ(ClassifyNameServers({NameServer("172.20.0.1"), NameServer("::1")}), kPrivate);
  EXPECT_EQ(ClassifyNameServers({NameServer("172.32.0.1")}), kPublic);
  EXPECT_EQ(ClassifyNameServers({NameServer("::1"), NameServer("::2"), NameServer("::1")}), kMixed);
}

// The test does the reading.
struct ScriptedService : DnsConfigService {
  void ReadNow() override {}
  bool StartWatching() override { return can_watch; }
  using DnsConfigService::MarkConfigStale, DnsConfigService::OnConfigRead,
      DnsConfigService::OnHostsRead;

  bool can_watch = true;
};

TEST_F(Dns, ReportsOnlyWholeConfigurationsAndWithdrawsOneThatStaysStale) {
  const DnsConfig whole{{.nameservers = {NameServer("10.0.0.1")}},
                        {{{"a", kIPv6}, Address("::2")}}};
  ScriptedService service;
  service.WatchConfig(Recorder());
  service.OnConfigRead(whole.resolver);
  EXPECT_THAT(reports_, ElementsAre());
  service.OnHostsRead(whole.hosts);
  service.MarkConfigStale();
  service.OnConfigRead(whole.resolver);
  EXPECT_THAT(reports_, ElementsAre(whole));

  service.MarkConfigStale();
  ASSERT_TRUE(RunUntil([&] { return reports_.size() == 2; }));
  service.OnConfigRead(whole.resolver);
  EXPECT_THAT(reports_, ElementsAre(whole, DnsConfig(), whole));
}

TEST_F(Dns, ReportsEmptyConfigurationsWithoutAWatch) {
  ScriptedService service;
  service.can_watch = false;
  service.WatchConfig(Recorder());
  service.OnConfigRead({.nameservers = {NameServer("10.0.0.1")}});
  EXPECT_THAT(reports_, ElementsAre(DnsConfig()));
}

TEST_F(Dns, FollowsBothFiles) {
  const auto reported = [&](const char* server, const char* host) {
    return RunUntil([&] {
      return !reports_.empty() && reports_.back().hosts.contains({host, kIPv4}) &&
             reports_.back().resolver.nameservers == std::vector{NameServer(server)};
    });
  };
  WriteFile(config_path_.value(), "nameserver 10.0.0.1\n");
  internal::DnsConfigServiceLinux service(config_path_, hosts_path_);
  service.WatchConfig(Recorder());
  EXPECT_TRUE(reported("10.0.0.1", "localhost"));
  WriteFile(hosts_path_.value(), "10.1.1.1 printer\n");
  EXPECT_TRUE(reported("10.0.0.1", "printer"));
  WriteFile(config_path_.value(), "nameserver 10.0.0.2\n");
  EXPECT_TRUE(reported("10.0.0.2", "printer"));
}

TEST_F(Dns, SerialWorkerRunsOnceMoreForAllRequestsDuringAJob) {
  struct Worker : SerialWorker {
    void DoWork() override { runs += go_on.Pop(); }
    void OnWorkFinished() override { reported_runs.push_back(runs); }
    kiv_test::Inbox<int> go_on;
    int runs = 0;
    std::vector<int> reported_runs;
  };
  const auto worker = std::make_shared<Worker>();
  for (int i = 0; i < 3; ++i) worker->WorkNow();
  for (int i = 0; i < 3; ++i) worker->go_on.Push(1);
  ASSERT_TRUE(RunUntil([&] { return !worker->reported_runs.empty(); }));

  worker->WorkNow();
  worker->Cancel();
  ASSERT_TRUE(RunUntil([&] { return worker.use_count() == 1; }));
  EXPECT_THAT(worker->reported_runs, ElementsAre(2));
}

}  // namespace
}  // namespace net
