#include "extension/deployment.h"
#include "extension/file/app_data.h"
#include "net/base/proxy_conf.h"
#include "net/http/http_tls.h"
#include "tests/net/http/http_fixture.h"
#include "tests/support/proxy.h"

namespace net {
namespace {

using kiv_test::HttpExchange;
using kiv_test::HttpServer;
using kiv_test::Proxy;
using testing::_;
using testing::ElementsAre;
using testing::Gt;
using testing::Pair;

kiv_test::HttpResponse RedirectTo(const std::string& url) {
  return {.status = 302, .headers = {{"Location", url}, {"Set-Cookie", "seen=1"}}};
}

class HttpRequest : public HttpFixture {};

TEST_F(HttpRequest, GetBringsStatusHeadersBodyAndStatistics) {
  server_.Handle("/a", {.body = "hello", .headers = {{"X-Tag", "v"}, {"Date", "10:20:30"}}});
  const Request request = Make(server_.Url("/a?q=1"));
  request->AddHeaders({{"Accept", "text/plain"}, {"X-Mine", "1"}});
  const Completion done = Run(request);

  EXPECT_THAT(done, Completes(0, 200));
  EXPECT_EQ(done.body, "hello");
  EXPECT_THAT(done.headers, ElementsAre(Pair("Content-Length", " 5\r\n"), Pair("X-Tag", " v\r\n")));
  EXPECT_EQ(done.statistics.server_address, "127.0.0.1");
  EXPECT_EQ(done.statistics.content_length, 5u);
  EXPECT_EQ(done.statistics.downloaded_bytes, 5u);
  const kiv_test::HttpRequest seen = server_.WaitForRequest();
  EXPECT_EQ(seen.target, "/a?q=1");
  EXPECT_THAT(seen.headers,
              ElementsAre(Pair("accept", "text/plain"), Pair("host", _), Pair("x-mine", "1")));

  EXPECT_THAT(Get(server_.Url("/missing")), Completes(0, 404));
  EXPECT_EQ(server_.connection_count(), 1u);
}

TEST_F(HttpRequest, SendsEachMethodAndLargeBodiesWithoutExpect) {
  using enum HttpMethod;
  for (const auto& [method, name] : {std::pair{kGet, "GET"},
                                     {kPost, "POST"},
                                     {kDelete, "DELETE"},
                                     {kPut, "PUT"},
                                     {kPatch, "PATCH"}}) {
    EXPECT_THAT(Run(Make(server_.Url(), nullptr, nullptr, nullptr, method)), Completes(0, 404));
    EXPECT_EQ(server_.Requests().back().method, name);
  }
  const std::string body = kiv_test::RandomBytes(3 << 20);
  const Request post = Make(server_.Url("/post")), get = Make(server_.Url("/get"));
  post->SetPostFields(body.data(), body.size());
  get->SetPostFields("dropped");
  get->SetPostFields(nullptr, 0);
  Run(post);
  Run(get);
  EXPECT_TRUE(server_.WaitForRequest("/post").body == body);
  EXPECT_FALSE(server_.WaitForRequest("/post").headers.contains("expect"));
  EXPECT_EQ(server_.WaitForRequest("/get").method, "GET");
}

TEST_F(HttpRequest, FollowsRedirectsWithCookiesToOneCompletion) {
  HttpServer other;
  server_.Handle("/first", RedirectTo(other.Url("/second")));
  other.Handle("/second", RedirectTo("http://localhost:" + std::to_string(other.port()) + "/last"));
  other.Handle("/last", {.body = "arrived"});
  const Completion done = Get(server_.Url("/first"));
  EXPECT_THAT(done, Completes(0, 200));
  EXPECT_EQ(done.body, "arrived");
  EXPECT_EQ(other.WaitForRequest("/second").Header("Cookie"), "seen=1");
  EXPECT_EQ(other.WaitForRequest("/second").Header("Referer"), server_.Url("/first"));
}

TEST_F(HttpRequest, FailureCodeReplacesOnlyAStatusThatLooksLikeSuccess) {
  constexpr int kCutShort = 18;
  const kiv_test::DeadPort dead;
  const Completion refused = Get("http://127.0.0.1:" + std::to_string(dead.port()));
  EXPECT_THAT(refused, Completes(7, 7));
  EXPECT_EQ(refused.statistics.server_address, "127.0.0.1");
  EXPECT_STRNE(refused.statistics.error_text, "");

  server_.Script("/cut", [](HttpExchange& exchange) {
    exchange.SendHead(std::stoi(exchange.request().Query("status")), 100);
  });
  EXPECT_THAT(Get(server_.Url("/cut?status=200")), Completes(kCutShort, kCutShort));
  EXPECT_THAT(Get(server_.Url("/cut?status=206")), Completes(kCutShort, kCutShort));
  EXPECT_THAT(Get(server_.Url("/cut?status=404")), Completes(kCutShort, 404));

  server_.Hold("*");
  const Request timed = Make(server_.Url()), slow = Make(server_.Url());
  timed->SetTimeout(50);
  slow->SetLowSpeedLimit(0, -5);
  EXPECT_THAT(Run(timed), Completes(28, 28));
  EXPECT_THAT(Run(slow), Completes(28, 28));
}

TEST_F(HttpRequest, RefusesOtherSchemesAndHeadersWithLineBreaks) {
  const kiv_test::TempDir folder;
  kiv_test::WriteFile(folder / "secret", "secret");
  for (const std::string& url : {"file://" + folder / "secret", "ftp://" + server_.authority()}) {
    EXPECT_THAT(Get(url), Completes(1, 1));
    server_.Handle("/away", RedirectTo(url));
    EXPECT_THAT(Get(server_.Url("/away")), Completes(1, 302));
  }
  for (const auto& [name, value] : {std::pair{"X", "1\r\nEvil: 2"}, {"X", "1\n"}, {"X\rY", "1"}}) {
    const Request request = Make(server_.Url("/header"));
    request->AddHeader(name, value);
    EXPECT_THAT(Run(request), Completes(kTransferBadHeader, kTransferBadHeader));
  }
  EXPECT_TRUE(server_.Requests("/header").empty());
}

TEST_F(HttpRequest, ReportsProgressAndTotals) {
  using Numbers = std::vector<double>;
  const auto progress = std::make_shared<kiv_test::Inbox<Numbers>>();
  kiv_test::Inbox<Numbers> speeds, totals;
  const auto into = [](auto& inbox) {
    return [&inbox](auto... values) { inbox.Push({values...}); };
  };
  server_.Script("/slow", [progress](HttpExchange& exchange) {
    exchange.ReadBody();
    exchange.SendHead(200, 1000);
    // A byte at a time, until a report shows both directions under way.
    size_t sent = 0;
    for (bool shown = false; !shown && sent < 999; ++sent) {
      exchange.SendBody(".");
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      shown = testing::Value(progress->Drain(), testing::Contains(ElementsAre(4, 4, 1000, Gt(0))));
    }
    EXPECT_LT(sent, 999u);
    exchange.SendBody(std::string(1000 - sent, '.'));
  });
  const Request request = Make(server_.Url("/slow"), into(*progress), into(speeds), into(totals));
  request->SetPostFields("four");
  EXPECT_THAT(Run(request), Completes(0, 200));
  EXPECT_THAT(totals.Drain(), ElementsAre(ElementsAre(4, _, 1000, Gt(0))));
  EXPECT_LE(speeds.size(), 1 + request->elapsed_ms() / 500);
  EXPECT_THAT(speeds.Drain(), testing::Contains(ElementsAre(_, Gt(0))));
}

TEST_F(HttpRequest, StreamsABodyToASinkThatMayEndTheTransfer) {
  constexpr size_t kSize = 64 << 20;
  server_.Script("/big", [](HttpExchange& exchange) {
    const std::string piece(1 << 20, 'x');
    exchange.SendHead(200, kSize);
    for (size_t sent = 0; sent < kSize && exchange.SendBody(piece);) sent += piece.size();
  });
  for (const size_t limit : {kSize, kSize / 8}) {
    size_t received = 0;
    const Request request = Make(server_.Url("/big"));
    request->SetBodySink([&](const CurlHttpRequest::BodyPiece& piece) {
      received += piece.bytes.size();
      return piece.status == 200 && piece.content_length == kSize && received <= limit;
    });
    const Completion done = Run(request);
    EXPECT_EQ(done.result, limit == kSize ? kTransferOk : kTransferSinkRefused);
    EXPECT_EQ(done.body, "");
    EXPECT_GE(received, limit);
  }
}

TEST_F(HttpRequest, ASinkThatThrowsFailsOnlyItsTransfer) {
  server_.Handle("/body", {.body = "text"});
  const Request request = Make(server_.Url("/body"));
  request->SetBodySink([](const auto&) -> bool { throw std::runtime_error("disk"); });
  EXPECT_EQ(Run(request).result, kTransferSinkRefused);
  EXPECT_EQ(Run(Make(server_.Url("/body"))).body, "text");
}

class Https : public HttpFixture {
 protected:
  void SetUp() override {
    HttpFixture::SetUp();
    kiv_test::WriteFile(folder_ / "ca.pem", authority_.pem());
    SetHttpCAFilePath(folder_ / "ca.pem");
  }

  kiv_test::TempDir folder_;
  const kiv_test::CertificateAuthority authority_;
};

TEST_F(Https, AcceptsOnlyATrustedCertificateForTheRightName) {
  const HttpServer good(authority_.IssueForLoopback());
  const HttpServer untrusted(kiv_test::CertificateAuthority().IssueForLoopback());
  const HttpServer misnamed(authority_.Issue("other.test", {"other.test"}));
  EXPECT_THAT(Get(good.Url()), Completes(0, 404));
  EXPECT_THAT(Get(untrusted.Url()), Completes(60, 60));
  EXPECT_THAT(Get(misnamed.Url()), Completes(60, 60));
  EXPECT_TRUE(untrusted.Requests().empty() && misnamed.Requests().empty());
}

TEST_F(Https, TrustsTheDataFoldersBundleWhenNoFileIsConfigured) {
  const HttpServer server(authority_.IssueForLoopback());
  SetHttpCAFilePath("");
  kbase::SetAppDataBaseDir(folder_.path());
  EXPECT_THAT(Get(server.Url()), Completes(60, 60));
  kiv_test::WriteFile(kbase::GetAppDataPath() + "cacert.pem", authority_.pem());
  EXPECT_THAT(Get(server.Url()), Completes(0, 404));
}

TEST_F(Https, UploadHostIsMatchedByItsNameOrByADomainOfTwoLabels) {
  const kiv_test::CertificateAuthority stranger;
  const struct {
    const char* upload_host;
    const char* host_header;
    kiv_test::Certificate certificate;
    bool accepted;
  } cases[] = {
      {"up.store.test", "up.store.test", authority_.Issue("edge.store.test", {}), true},
      {"up.store.test", "up.store.test", authority_.Issue("x", {"*.store.test"}), true},
      {"store.test", "store.test", authority_.Issue("x", {"store.test"}), true},
      {"store.test", "store.test", authority_.Issue("evil.test", {}), false},
      {"up.store.test", "up.store.test", authority_.Issue("evilstore.test", {}), false},
      {"up.store.test", "up.store.test", stranger.Issue("up.store.test", {}), false},
      {"up.store.test", "else.store.test", authority_.Issue("else.store.test", {}), false}};
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    kbase::SetDeploymentSettingsForTesting({.upload_host = row.upload_host});
    const HttpServer server(row.certificate);
    const Request request = Make(server.Url());
    request->AddHeader("Host", row.host_header);
    EXPECT_EQ(Run(request).result, row.accepted ? kTransferOk : kTransferPeerNotVerified);
    // The connection that the exception opened is not there for other requests.
    EXPECT_EQ(Get(server.Url()).result, kTransferPeerNotVerified);
  }
}

TEST_F(Https, ReportsTheServersStatusThroughEveryKindOfProxy) {
  using enum Proxy::Kind;
  HttpServer server(authority_.IssueForLoopback());
  server.Script("/cut", [](HttpExchange& exchange) { exchange.SendHead(503, 100); });
  const auto run = [&](const std::string& path) {
    const Request request = Make(server.Url(path));
    request->UseProcessProxy();
    return Run(request);
  };
  for (const Proxy::Kind kind : {kHttp, kSocks4, kSocks4a, kSocks5}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const Proxy proxy(kind);
    ProxySetting setting{static_cast<ProxyType>(kind), Proxy::kHost, proxy.port(), Proxy::kUser,
                         Proxy::kPassword};
    ProxyConf::GetInstance()->SetProxy(setting);
    EXPECT_THAT(run("/missing"), Completes(0, 404));
    EXPECT_EQ(run("/cut").status, 503);
    if (kind == kSocks4 || kind == kSocks4a) continue;
    setting.password = "guess";
    ProxyConf::GetInstance()->SetProxy(setting);
    EXPECT_NE(run("/forbidden").result, kTransferOk);
  }
  ProxyConf::GetInstance()->ClearProxy();
  EXPECT_TRUE(server.Requests("/forbidden").empty());
}

}  // namespace
}  // namespace net
