#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core_basics/pack.h"
#include "core_basics/property.h"
#include "core_basics/vlt_token_records.h"
#include "kiv_chatroom/kiv_chatroom_service/result.h"

namespace kiv_chatroom::service {

struct InitVltCatchParam {
  enum class Code { kDone = 0, kTooManyScenes = 1 };

  Code code = Code::kDone;
  std::vector<std::string> answered;
  std::map<std::string, int> failed;  // With the server's code.
  std::vector<std::string> unchanged;
};

// Keeps one-time upload tokens by storage scene, so that an upload need not wait for one. It
// fetches them in batches, and again when a scene runs low. Any thread.
class VltTokenCache {
 public:
  using Scenes = std::map<std::string, uint32_t>;  // Name to survival time; 0 for none.

  enum class TokenResult { kOk = 0, kUnknownScene = 1, kNoToken = 2 };

  // Gets the reply's code and, with 200, its body: a list of tokens.
  using TokenReply = std::function<void(int result_code, const kbase::Unpack& body)>;

  // The way to the server. What it is given runs later, on the core thread, and not at all once
  // the cache has gone.
  class Channel {
   public:
    virtual void RequestTokens(const base::core::GetVltTokenRequest& request,
                               TokenReply on_reply) = 0;
    virtual void PostAnswer(std::function<void()> answer) = 0;

   protected:
    ~Channel() = default;
  };

  explicit VltTokenCache(Channel& channel) : channel_(channel) {}

  // Fetches tokens for the default scene and for `scenes`, where they are new or their survival
  // time has changed. A scene that the server refuses is forgotten. A reply that cannot be read
  // ends the fetching unanswered, and its scene keeps the tokens it has.
  void InitCache(const Scenes& scenes, ResultCallback<InitVltCatchParam> on_done);

  // Takes the scene's oldest token.
  TokenResult GetToken(const std::string& scene, base::core::Property& token);

 private:
  struct Scene {
    uint32_t survival_time = 0;
    std::vector<base::core::Property> tokens;  // Oldest first.
    bool refilling = false;
  };

  // Requests that go out one after another, and what has come of them.
  struct GetVltTokenTaskInfo {
    std::vector<base::core::GetVltTokenRequest> requests;
    size_t next = 0;
    InitVltCatchParam outcome;
    ResultCallback<InitVltCatchParam> on_done;
  };
  using Task = std::shared_ptr<GetVltTokenTaskInfo>;

  void Plan(const Scenes& scenes, GetVltTokenTaskInfo& task);
  void Continue(const Task& task);
  void OnGetVltTokenResponse(const Task& task, int result_code, const kbase::Unpack& body);
  // False when the body cannot be read.
  bool AddTokens(const base::core::GetVltTokenRequest& request, int result_code,
                 const kbase::Unpack& body);

  Channel& channel_;
  std::mutex mutex_;
  std::map<std::string, Scene> scenes_;
};

}  // namespace kiv_chatroom::service
