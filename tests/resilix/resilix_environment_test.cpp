/*
 * Tests the environment that the whole process shares: when it hands out objects, how long their
 * services live, and how its HTTP requests are sent, retried and reported. Its state is static, so
 * the base fixture resets it before and after each test. The HTTP tests prepare one request in the
 * fixture, change it as needed, and send it through the tool object, waiting for its completion.
 */
#include "resilix/resilix_environment.h"

#include <gtest/gtest.h>

#include "core_basics/url_session_holder.h"
#include "tests/server/http_server.h"
#include "tests/support/wait.h"

namespace qz_resilix {
namespace {

using Environment = ResilixEnvironment;

// Each test starts from an environment that was never started, and leaves none behind.
class FreshEnvironment : public testing::Test {
 protected:
  FreshEnvironment() { Environment::ResetForTesting(); }
  ~FreshEnvironment() override { Environment::ResetForTesting(); }
};

using ResilixEnvironmentTest = FreshEnvironment;

TEST_F(ResilixEnvironmentTest, OffersObjectsOnlyWhileStartedAndNeverReusesAnId) {
  EXPECT_EQ(Environment::CreateResilixObject({}), nullptr);
  ASSERT_TRUE(Environment::StartResilixEnvironment({}, {}));
  // A second start is refused, and the callback passed with it must not run.
  EXPECT_FALSE(Environment::StartResilixEnvironment({}, [] { ADD_FAILURE(); }));
  const auto object = Environment::CreateResilixObject({});
  EXPECT_EQ(object->GetId(), 1u);
  EXPECT_EQ(Environment::GetResilixObject(1), object);
  // A weak pointer does not keep the service alive, so it expires only if ReleaseService drops the
  // last owner. The comparison before that shows that asking again gives the same service.
  const std::weak_ptr service = object->GetService(ServiceType::kLinks);
  EXPECT_EQ(object->GetService(ServiceType::kLinks), service.lock());
  object->ReleaseService(ServiceType::kLinks);
  EXPECT_TRUE(service.expired());

  Environment::ExitResilixEnvironment(1, false);
  EXPECT_EQ(Environment::GetResilixObject(1), nullptr);
  EXPECT_EQ(Environment::GetResilixToolObject(), nullptr);
  // Numbering goes on after a restart: the first object had 1, so the next one gets 2.
  Environment::StartResilixEnvironment({}, {});
  EXPECT_EQ(Environment::CreateResilixObject({})->GetId(), 2u);
}

class ResilixHttp : public FreshEnvironment {
 protected:
  ResilixHttp() {
    Environment::StartResilixEnvironment({}, {});
    Environment::SetExceptionDataReporter([this](const auto& record) { exceptions.Push(record); });
    Environment::GetResilixToolObject()->CreateHttpRequest(request);
    request->url = server.Url("/path");
    request->completion = [this](const auto& result) { results.Push(result); };
  }
  // Runs before the inboxes that the callbacks fill are destroyed. The base class resets the
  // environment after that.
  ~ResilixHttp() override { base::core::UninitURLSessionManager(); }

  // Blocks until the completion callback has pushed its result, so one call covers a request with
  // its retries.
  HttpRequestCompleteParam Send() {
    Environment::GetResilixToolObject()->SendHttpRequest(request);
    return results.Pop();
  }

  kiv_test::HttpServer server;
  std::shared_ptr<HttpRequest> request;
  kiv_test::Inbox<HttpRequestCompleteParam> results;
  kiv_test::Inbox<RSXExceptionData> exceptions;
};

TEST_F(ResilixHttp, CarriesMethodHeadersAndBody) {
  server.Handle("/path", {.body = "answer"});
  // Method 3 must reach the server as PUT. The header text is split into lines, and each line at
  // its first colon, so B keeps the value "x:y".
  request->method = 3;
  request->body = "question";
  request->headers = "A: 1\r\nB: x:y";

  const HttpRequestCompleteParam result = Send();
  EXPECT_EQ(result.status_code, 200);
  EXPECT_EQ(result.body, "answer");
  const kiv_test::HttpRequest seen = server.WaitForRequest();
  EXPECT_EQ(seen.method + seen.body + seen.Header("A") + seen.Header("B"), "PUTquestion1x:y");
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(ResilixHttp, RetriesOnRequestWhileOnlineAndRaisesOneException) {
  // The assignment sets retry to true and the negation returns false, so the check refuses the
  // response and asks for another try.
  request->check = [](const HttpRequestCheckParam&, bool& retry) { return !(retry = true); };
  const auto network = Environment::GetResilixNetworkCommunicator();
  network->SetConnectionTypeProvider([] { return EMConnectionType::kNone; });
  // No handler exists for the path yet, so the server answers 404. Without a connection that is
  // final after one request.
  EXPECT_EQ(Send().status_code, 404);
  EXPECT_EQ(server.Requests().size(), 1u);

  network->OnConnectionTypeChanged(EMConnectionType::kWifi);
  server.Handle("/path", kiv_test::HttpResponse());
  EXPECT_EQ(Send().status_code, kResponseRefused);
  // One request from the offline send and three tries from this one.
  EXPECT_EQ(server.Requests().size(), 1u + 3u);

  const auto records = exceptions.Drain();
  // One record for each Send, not for each try, which would give four.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].items.at(0).code, 404);
  EXPECT_EQ(records[0].items.at(0).target, request->url);
}

}  // namespace
}  // namespace qz_resilix
