/*
 * Drives the session manager with real transfers, mostly against the fixture's local server, and
 * reads the results from completions_. Held or stalled replies pin requests in the running state,
 * so a test decides when a slot becomes free and can tell running requests from queued ones. The
 * later tests shut the manager down, or end the whole process, while transfers, handshakes or name
 * look-ups are unfinished.
 */
#include <netinet/in.h>
#include <sys/mount.h>
#include <unistd.h>

#include "base/threading/thread.h"
#include "base/win/scoped_handle.h"
#include "tests/net/http/http_fixture.h"
#include "tests/support/files.h"
#include "tests/support/private_network.h"
#include "tests/support/process.h"

namespace net {
namespace {

using kiv_test::HttpExchange;

class SessionManager : public HttpFixture {
 protected:
  // Posts "/held/0", "/held/1" and so on.
  std::vector<uint32_t> PostHeld(size_t count) {
    std::vector<uint32_t> ids;
    // The size of ids doubles as the next path number, so ids[n] belongs to "/held/n". Hold comes
    // before the post, or the server could answer first.
    while (ids.size() < count) {
      const std::string path = "/held/" + std::to_string(ids.size());
      server_.Hold(path);
      ids.push_back(manager_->PostRequest(Make(server_.Url(path))));
    }
    return ids;
  }

  void ExpectPromptUninit() {
    const auto start = std::chrono::steady_clock::now();
    manager_->Uninit();
    // Ten seconds is well below the 30-second resolver timeout set in the last test, so an Uninit
    // that sat out a look-up would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }
};

TEST_F(SessionManager, RunsFifteenAtOnceAndTheRestInOrder) {
  PostHeld(20);
  server_.WaitForRequests("*", 15);
  for (size_t i = 0; i < 5; ++i) {
    // Before each release exactly 15 + i requests have arrived. With i = 0, releasing "/held/0"
    // lets the queued "/held/15" start as the sixteenth; with i = 4, "/held/19" is the twentieth.
    EXPECT_EQ(server_.Requests().size(), 15 + i);
    server_.Release("/held/" + std::to_string(i));
    EXPECT_EQ(completions_.Pop().url, server_.Url("/held/" + std::to_string(i)));
    EXPECT_EQ(server_.WaitForRequests("*", 16 + i).back().path, "/held/" + std::to_string(15 + i));
  }
  // Twenty requests over 15 connections: the five that had to queue went out on connections
  // already open.
  EXPECT_EQ(server_.connection_count(), 15u);
}

TEST_F(SessionManager, RemoveEndsOnlyARunningRequestAndCancelAnyThatIsUnfinished) {
  const std::vector<uint32_t> ids = PostHeld(17);
  server_.WaitForRequests("*", 15);
  // Requests 0 to 14 fill the slots, so ids[15] is still queued and is cancelled without ever
  // reaching the server.
  manager_->CancelRequest(ids[15]);
  EXPECT_THAT(completions_.Pop(), Completes(kTransferCancelled, kTransferCancelled));

  // Still queued, so the removal has no effect. The next completion belongs to ids[0], whose slot
  // then goes to "/held/16".
  manager_->RemoveRequest(ids[16]);
  manager_->RemoveRequest(ids[0]);
  const Completion removed = completions_.Pop();
  EXPECT_EQ(removed.url, server_.Url("/held/0"));
  EXPECT_THAT(removed, Completes(kTransferNotRun, kTransferNotRun));
  EXPECT_EQ(server_.WaitForRequests("*", 16).back().path, "/held/16");

  manager_->CancelRequest(ids[1]);
  manager_->CancelRequest(ids[1]);
  EXPECT_THAT(completions_.Pop(), Completes(kTransferCancelled, kTransferCancelled));
  EXPECT_THAT(Get(server_.Url()), Completes(0, 404));
}

TEST_F(SessionManager, KnowsARequestForAsLongAsItLives) {
  Request request = Make(server_.Url());
  const uint32_t id = request->session_id();
  // Ids count down as requests are made, and this one uses up an id although it is never posted.
  EXPECT_EQ(Make(server_.Url())->session_id(), id - 1);
  Run(request);
  EXPECT_EQ(manager_->GetRequest(id), request);
  request.reset();
  // The manager may find a request but must not keep it alive. Once the test lets go, the last
  // reference can still be on its way out on another thread, hence the wait.
  EXPECT_TRUE(kiv_test::WaitUntil([&] { return !manager_->GetRequest(id); }));
}

TEST_F(SessionManager, TellsWatchersFirstAndAnswersOnTheRequestsOwnRunner) {
  struct Watcher : IURLSessionWatcher {
    void OnFinished(const std::shared_ptr<CurlHttpRequestBase>& request) override {
      seen.Push({request->status_code(), kbase::any_cast<int>(request->GetUserData())});
    }
    kiv_test::Inbox<std::pair<int, int>> seen;
  };
  const auto watcher = std::make_shared<Watcher>();
  base::Thread caller("caller");
  caller.Start();
  // Returns only after the completion callback, which uses the local on_caller by reference. The
  // pushed value tells whether the callback ran on the caller thread.
  const auto run = [&](int tag, bool notify) {
    kiv_test::Inbox<bool> on_caller;
    const auto request = std::make_shared<CurlHttpRequest>(
        [&](auto&&...) { on_caller.Push(caller.IsCurrentThread()); }, server_.Url());
    request->SetTaskRunner(caller.task_runner());
    request->SetUserData(tag);
    request->SetNotifyWatcher(notify);
    manager_->PostRequest(request);
    EXPECT_TRUE(on_caller.Pop());
  };
  manager_->AddWatcher(watcher);
  run(1, true);
  run(2, false);
  // Adding the watcher a second time must not count twice: a single removal is enough to keep run
  // 3 out of the list. Run 2 is missing because it asked for no notice.
  manager_->AddWatcher(watcher);
  manager_->RemoveWatcher(watcher);
  run(3, true);
  EXPECT_THAT(watcher->seen.Drain(), testing::ElementsAre(testing::Pair(404, 1)));
}

TEST_F(SessionManager, UninitWithStalledTransfersIsPromptAndLeavesNothing) {
  // The fixture's manager is already up, so it is taken down first to count descriptors without
  // it.
  manager_->Uninit();
  const size_t descriptors = kiv_test::DescriptorCount();
  ASSERT_TRUE(manager_->Init(15));
  server_.Script("*", [](HttpExchange& exchange) {
    exchange.SendHead(200, 100);
    exchange.Stall();
  });
  std::vector<std::weak_ptr<CurlHttpRequest>> requests;
  for (int i = 0; i < 20; ++i) {
    const Request request = Make(server_.Url());
    // Weak references only, so after the loop nothing in the test keeps a request alive. Uninit
    // has to let go of the 15 running and the 5 queued ones before it returns, because the check
    // there does not wait.
    requests.push_back(request);
    manager_->PostRequest(request);
  }
  server_.WaitForRequests("*", 15);
  ExpectPromptUninit();
  for (const auto& request : requests) EXPECT_TRUE(request.expired());
  EXPECT_TRUE(kiv_test::WaitUntil([&] { return kiv_test::DescriptorCount() == descriptors; }));

  // A request that comes now has an id, but does not run even after the next Init.
  const Request late = Make(server_.Url("/late"));
  EXPECT_EQ(manager_->GetRequest(manager_->PostRequest(late)), late);
  ASSERT_TRUE(manager_->Init(15));
  server_.Handle("/again", {.status = 204});
  EXPECT_THAT(Get(server_.Url("/again")), Completes(0, 204));
  // "/again" has completed by now, so a "/late" left in the queue would have had its chance to
  // run. The test still holds it, so it was not simply released.
  EXPECT_TRUE(server_.Requests("/late").empty());
}

TEST_F(SessionManager, ProcessMayExitInTheMiddleOfHandshakes) {
  const auto exit_while_busy = [this] {
    const auto tls = MakeTlsServerContext(kiv_test::CertificateAuthority().IssueForLoopback());
    const kiv_test::TcpServer secure([&](std::shared_ptr<kiv_test::Stream> stream) {
      char byte = 0;
      AcceptTls(stream, tls.get())->Read(&byte, 1);
      pause();  // Nobody would join a thread that ended.
    });
    const std::string url = "https://127.0.0.1:" + std::to_string(secure.port());
    for (int i = 0; i < 200; ++i) manager_->PostRequest(Make(url));
    // One completion, whatever its result, shows that work is under way. The exit then runs static
    // destructors with many of the 200 requests unfinished.
    completions_.Pop();
    std::exit(0);
  };
  // Runs the function in a child process, so its exit does not end the test program.
  EXPECT_EXIT(exit_while_busy(), testing::ExitedWithCode(0), "");
}

TEST_F(SessionManager, InvalidHostsAskNoResolverAndASilentOneStallsNothing) {
  if (!kiv_test::InPrivateNetwork()) return;
  const kiv_test::TempDir folder;
  kiv_test::WriteFile(folder / "resolv.conf", "nameserver 127.0.0.1\noptions timeout:30\n");
  if (mount((folder / "resolv.conf").c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "/etc/resolv.conf cannot be covered";
  }
  // Bound but never answered, so look-ups sent here hang. Being non-blocking, it lets was_asked
  // return false at once when no query has come; each true takes one datagram off the queue.
  const base::win::ScopedHandle name_server(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0));
  const sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(53)};
  ASSERT_EQ(bind(name_server.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
            0);
  const auto was_asked = [&] {
    char byte = 0;
    return recv(name_server.Get(), &byte, 1, 0) > 0;
  };

  server_.Handle("/away", {.status = 302, .headers = {{"Location", "http://b.kiv.invalid/"}}});
  const Request proxied = Make(server_.Url());
  proxied->SetProxy({ProxyType::kHttp, "proxy.invalid", 80});
  EXPECT_THAT(Get("https://a.kiv.invalid/"), Completes(6, 6));
  EXPECT_THAT(Get(server_.Url("/away")), Completes(6, 302));
  EXPECT_THAT(Run(proxied), Completes(5, 5));
  // Covers all three requests above: a host in the URL, one reached by a redirect and one named as
  // proxy. None may cause a query.
  EXPECT_FALSE(was_asked());

  manager_->PostRequest(Make("http://silent.test/"));
  ASSERT_TRUE(kiv_test::WaitUntil(was_asked));
  // The look-up for "silent.test" is still hanging. If it blocked the thread that runs transfers,
  // this request could not time out on its own.
  const Request timed = Make("http://other.test/");
  timed->SetTimeout(50);
  EXPECT_THAT(Run(timed), Completes(28, 28));
  ExpectPromptUninit();
}

}  // namespace
}  // namespace net
