/*
 * Fetches the application's A/B-test experiments, keeps them in memory and in an SQLite file, and
 * answers lookups from memory. Init fills the map from the cache and then starts one pull, either
 * on the library's HTTP client or through a custom callback. Both ways meet in OnPullABTest, which
 * checks the reply, has Save store it and then runs the update callback. One lock guards the
 * shared state, and the completions take it again on whichever thread delivers them.
 */
#include "core/abtest/abtest.h"

#include <mutex>
#include <utility>

#include "base/no_destructor.h"
#include "base/sys_info.h"
#include "core/abtest/abtest_cache.h"
#include "core_basics/global_config.h"
#include "core_basics/system_info.h"
#include "core_basics/url_session_holder.h"
#include "extension/deployment.h"
#include "extension/file/app_data.h"
#include "extension/json/json_util.h"
#include "extension/log/log.h"
#include "extension/system/system_description.h"
#include "extension/thread/thread_manager.h"
#include "net/http/curl_http_request.h"
#include "net/http/url_session_manager.h"
#include "statistics/events/exception_events.h"

namespace base::core {
namespace {

// Serves both as the HTTP status and as the "code" member inside the reply's JSON.
constexpr int kSuccess = 200;
constexpr int32_t kPullTimeoutMs = 5000;
constexpr char kCacheFile[] = "gray.db";
constexpr char kEndpointPath[] = "/v1/api/abt/client/getExperimentInfo";

// Takes the key as a parameter so that PullABTest can build a second body, with a masked key, for
// the log.
std::string MakePullBody(const std::string& app_key) {
  Json::Value body;
  Json::Value& client = body["clientInfo"];
  client["projectKey"] = "im_sdk_abtest_all";
  client["appKey"] = app_key;
  client["osVersion"] = kbase::GetOSVersionText();
  client["osType"] = kbase::GetOSName();
  client["manufacturer"] = SysInfo::BaseBoardManufacturer();
  client["cpu"] = "x64";
  client["sdkVersion"] = SystemInfo::GetSDKVersion();
  client["deviceId"] = SystemInfo::GetDeviceId();
  if (const int32_t sub_type = GlobalConfig::GetInstance()->customClientType; sub_type > 0) {
    client["clientSubType"] = std::to_string(sub_type);
  }
  return kbase::ToCompactJson(body);
}

// Why a body is no usable reply; empty when it is one.
std::string FindFault(const std::string& body) {
  Json::Value reply;
  if (!kbase::ParseJsonObject(body, &reply)) return "invalid json body";
  const Json::Value& code = kbase::JsonMember(reply, "code");
  if (!code.isInt() || code.asInt() != kSuccess) {
    return "json code: " + std::to_string(code.isNumeric() ? kbase::JsonAsInt(code) : 0);
  }
  const Json::Value& message = kbase::JsonMember(reply, "msg");
  if (message.isString() && message.asString() != "OK") return "json msg: " + message.asString();
  const Json::Value& data = kbase::JsonMember(reply, "data");
  if (!data.isObject()) return "missing data field";
  if (!data["abtInfo"].isObject()) return "missing abtInfo field";
  return {};
}

}  // namespace

// Completions hold it weakly.
struct ABTest::Impl : std::enable_shared_from_this<Impl> {
  // These expect the lock to be held.
  bool LoadCache();
  void PullABTest(const std::string& url);
  void PullDirectly(const std::string& url, const std::string& body);
  void Save(ABTestExperiments pulled);

  // These two do not expect the lock; OnPullABTest takes it once the transfer has proved good.
  void OnCustomPullComplete(const HttpRequestCompleteParam& result);
  void OnPullABTest(const std::string& body, int curl_code, int status);

  // Recursive because Init calls the custom HTTP callback with the lock held, and that callback
  // may complete the request on the same thread.
  std::recursive_mutex mutex;
  std::string app_key;
  ABTestCache cache;
  ABTestExperiments experiments;
  ABTestOptions options;
  ABTestUpdateCallback update_callback;
  ABTestHttpRequestCallback http_request_callback;
};

bool ABTest::Impl::LoadCache() {
  if (!app_key.empty()) return cache.LoadOption(options) && cache.LoadABTest(experiments);
  KLOG_WAR("[ABTest] appkey is empty, skipping load option");
  KLOG_WAR("[ABTest] appkey is empty, skipping load abtest");
  // True lets Init go on and succeed without a key; PullABTest then sends nothing.
  return true;
}

void ABTest::Impl::PullABTest(const std::string& url) {
  if (app_key.empty()) {
    KLOG_WAR("[ABTest] skipping pull abtest becasuse app_key is empty");
    return;
  }
  KLOG_PRO("[ABTest] pull abtest post data: {0}", MakePullBody(kbase::MaskSecret(app_key)));
  const std::string body = MakePullBody(app_key);
  if (!http_request_callback) {
    PullDirectly(url, body);
    return;
  }
  KLOG_PRO("[ABTest] using custom http request callback");
  http_request_callback(url, HttpMethod::kPost, body, &CheckPullResponse,
                        [weak = weak_from_this()](const HttpRequestCompleteParam& result) {
                          // The weak pointer lets the client go while a request is under way; a
                          // late result is then dropped.
                          if (const auto self = weak.lock()) self->OnCustomPullComplete(result);
                        });
}

void ABTest::Impl::PullDirectly(const std::string& url, const std::string& body) {
  const auto request = std::make_shared<net::CurlHttpRequest>(
      url,
      [weak = weak_from_this()](const auto& /*headers*/, const std::shared_ptr<std::string>& reply,
                                int curl_code, int status, const auto& /*statistics*/) {
        if (const auto self = weak.lock()) self->OnPullABTest(*reply, curl_code, status);
      });
  request->UseProcessProxy();
  request->AddHeader("Content-Type", "application/json");
  request->SetPostFields(body);
  request->SetTimeout(kPullTimeoutMs);
  request->SetUserData(kiv_statistics::EMExceptionService::kABTest);
  GetURLSessionManager()->PostRequest(request);
}

// Gives a custom transport's result the form of a direct one: status 200 becomes curl code 0 with
// HTTP 200. Any other status is only logged, so the experiments stay and no update is announced.
void ABTest::Impl::OnCustomPullComplete(const HttpRequestCompleteParam& result) {
  if (result.status_code == kSuccess) {
    OnPullABTest(result.body, /*curl_code=*/0, kSuccess);
  } else {
    KLOG_ERR("[ABTest] OnPullABTest failed, http code: {0}, message: {1}", result.status_code,
             result.message);
  }
}

// Turns a reply into the new experiments. A failed transfer, a body that is no JSON object or an
// integer code other than 200 ends it early, with the old experiments kept and the update callback
// not run.
void ABTest::Impl::OnPullABTest(const std::string& body, int curl_code, int status) {
  if (curl_code != 0 || status != kSuccess) {
    KLOG_ERR("[ABTest] OnPullABTest failed, curl/http code: {0}", status);
    return;
  }
  std::unique_lock lock(mutex);
  KLOG_PRO("[ABTest] Pull A/B test response: {0}", kbase::MaskSecretIn(body, app_key));
  Json::Value reply;
  if (!kbase::ParseJsonObject(body, &reply)) {
    KLOG_ERR("[ABTest] OnPullABTest parse json failed");
    return;
  }
  // A missing code counts as 0 and is therefore refused below.
  const Json::Value code = reply.get("code", 0);
  if (code.isInt() && code.asInt() != kSuccess) {
    KLOG_ERR("[ABTest] OnPullABTest failed, code: {0}", code.asInt());
    return;
  }

  // A code that is no integer, such as the text "200", gets this far but yields no experiments.
  // Like a member of the wrong type it is logged, and the update callback still runs.
  if (auto pulled = code.isInt() ? ReadExperiments(reply) : std::nullopt) {
    Save(*std::move(pulled));
  } else {
    KLOG_ERR("[ABTest] Failed to parse A/B test result, content: {0}",
             kbase::MaskSecretIn(body, app_key));
  }
  // Copied under the lock, because another thread may replace the member once this function lets
  // go of it.
  const ABTestUpdateCallback on_update = update_callback;
  lock.unlock();
  if (on_update) on_update();
}

// Memory follows the file: each map is replaced only after its rows were written, so a failed
// write keeps the old one. The whole map is replaced, so experiments that the service no longer
// sends vanish.
void ABTest::Impl::Save(ABTestExperiments pulled) {
  if (cache.SaveABTest(pulled)) experiments = std::move(pulled);
  ABTestOptions fresh = {{"last_pull_time", std::to_string(kbase::GetCurrentTimeMs())}};
  if (cache.SaveOption(fresh)) options = std::move(fresh);
}

// Impl must be owned by a shared_ptr, or weak_from_this would give the completions an empty
// pointer.
ABTest::ABTest() : impl_(std::make_shared<Impl>()) {}

ABTest::~ABTest() = default;

bool ABTest::Init(const std::string& app_key, const std::string& url, bool clean_mode) {
  std::lock_guard lock(impl_->mutex);
  KLOG_APP("[ABTest] Init, app key: {0}", kbase::MaskSecret(app_key));
  impl_->app_key = app_key;

  const std::string path = kbase::GetAppDataPath() + kCacheFile;
  // An earlier Init may have left the database open; it must be closed before its files are
  // deleted or opened anew.
  impl_->cache.Close();
  if (clean_mode) ABTestCache::Delete(path);
  if (!impl_->cache.CreateDB(path) || !impl_->LoadCache()) return false;

  impl_->PullABTest(url.empty() ? kbase::GetDeploymentSettings()->abtest_url + kEndpointPath : url);
  KLOG_APP("[ABTest] Init success");
  return true;
}

bool ABTest::CloseDB() {
  std::lock_guard lock(impl_->mutex);
  impl_->cache.Close();
  return true;
}

void ABTest::ResetForTesting() {
  std::lock_guard lock(impl_->mutex);
  impl_->cache.Close();
  impl_->app_key.clear();
  impl_->experiments = {};
  impl_->options = {};
  impl_->update_callback = nullptr;
  impl_->http_request_callback = nullptr;
}

// The map's key is the two names joined, as in TableKey: "exp" and "_a" look up "exp_a". The
// variate is returned as a copy, so it outlives a pull that replaces the map.
std::optional<ABTestVariate> ABTest::GetVariate(const std::string& experiment_key,
                                                const std::string& scheme_key,
                                                const std::string& variate_key) const {
  std::lock_guard lock(impl_->mutex);
  const auto experiment = impl_->experiments.find(experiment_key + scheme_key);
  if (experiment == impl_->experiments.end()) return std::nullopt;
  const auto& variates = experiment->second.variates;
  const auto variate = variates.find(variate_key);
  if (variate == variates.end()) return std::nullopt;
  return variate->second;
}

// Read when a pull starts, so it must be set before Init to carry that Init's pull. An empty
// function brings the library's client back.
void ABTest::SetHttpRequestCallback(ABTestHttpRequestCallback callback) {
  std::lock_guard lock(impl_->mutex);
  impl_->http_request_callback = std::move(callback);
}

void ABTest::SetUpdateCallback(ABTestUpdateCallback callback) {
  std::lock_guard lock(impl_->mutex);
  impl_->update_callback = std::move(callback);
}

bool ABTest::CheckPullResponse(const HttpRequestCheckParam& response, bool& retry) {
  retry = false;
  std::string fault;
  if (response.status_code != kSuccess) {
    fault = "http code: " + std::to_string(response.status_code);
  } else if (!response.body.empty()) {
    // An empty body with status 200 never gets here and counts as usable; parsing it is left to
    // OnPullABTest.
    fault = FindFault(response.body);
  }
  if (!fault.empty()) KLOG_ERR("[ABTest] check_callback failed, {0}", fault);
  return fault.empty();
}

ABTest& GetABTest() {
  static NoDestructor<ABTest> client;
  return *client;
}

}  // namespace base::core
