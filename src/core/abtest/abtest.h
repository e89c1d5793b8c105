#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/abtest/abtest_experiment.h"
#include "core/abtest/http_transport.h"

namespace base::core {

using ABTestUpdateCallback = std::function<void()>;

// The experiments that the service has assigned to the application. They are pulled once per Init
// and cached in "gray.db", so lookups have an answer before the pull returns and when it fails.
// Any thread.
class ABTest {
 public:
  ABTest();
  ~ABTest();
  ABTest(const ABTest&) = delete;
  ABTest& operator=(const ABTest&) = delete;

  // Loads the cache, which `clean_mode` deletes first, and starts a pull from `url` or, when that
  // is empty, from the deployment's endpoint. False, without a pull, when the cache is unusable.
  bool Init(const std::string& app_key, const std::string& url, bool clean_mode);
  // Lookups go on answering from memory. Always true.
  bool CloseDB();

  std::optional<ABTestVariate> GetVariate(const std::string& experiment_key,
                                          const std::string& scheme_key,
                                          const std::string& variate_key) const;

  // Carries later pulls in place of the library's own HTTP client.
  void SetHttpRequestCallback(ABTestHttpRequestCallback callback);
  // Called on the HTTP thread after a pull's reply has been handled.
  void SetUpdateCallback(ABTestUpdateCallback callback);

  // Whether a response is a usable reply. Never asks for a retry.
  static bool CheckPullResponse(const HttpRequestCheckParam& response, bool& retry);

  // Closes the cache and forgets the app key, the experiments, the options and both callbacks, as
  // in a new process.
  void ResetForTesting();

 private:
  struct Impl;
  const std::shared_ptr<Impl> impl_;
};

// The client that the whole process uses. Every core re-initialises it with its app key.
ABTest& GetABTest();

}  // namespace base::core
