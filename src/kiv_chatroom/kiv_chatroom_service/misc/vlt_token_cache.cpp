#include "kiv_chatroom/kiv_chatroom_service/misc/vlt_token_cache.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "core_basics/property_list.h"
#include "extension/exception.h"
#include "extension/log/log.h"
#include "kiv_chatroom/kiv_chatroom_service/protocol.h"

namespace kiv_chatroom::service {
namespace {

using base::core::kDefaultVltScene;

constexpr size_t kMaxScenes = 1 + 10;  // The default scene and the caller's.
constexpr size_t kRefillBelow = 20;

}  // namespace

void VltTokenCache::InitCache(const Scenes& scenes, ResultCallback<InitVltCatchParam> on_done) {
  const auto task = std::make_shared<GetVltTokenTaskInfo>();
  task->on_done = std::move(on_done);
  Plan(scenes, *task);
  Continue(task);
}

void VltTokenCache::Plan(const Scenes& scenes, GetVltTokenTaskInfo& task) {
  std::lock_guard lock(mutex_);
  if (scenes_.try_emplace(kDefaultVltScene).second) task.requests.emplace_back(kDefaultVltScene, 0);

  const size_t new_scenes = std::ranges::count_if(
      scenes, [this](const auto& scene) { return !scenes_.contains(scene.first); });
  if (scenes_.size() + new_scenes > kMaxScenes) {
    task.requests.clear();
    task.outcome.code = InitVltCatchParam::Code::kTooManyScenes;
    return;
  }

  for (const auto& [name, survival_time] : scenes) {
    const auto [scene, added] = scenes_.try_emplace(name);
    if (!added && scene->second.survival_time == survival_time) {
      task.outcome.unchanged.push_back(name);
    } else {
      scene->second = {.survival_time = survival_time};
      task.requests.emplace_back(name, survival_time);
    }
  }
}

VltTokenCache::TokenResult VltTokenCache::GetToken(const std::string& scene_name,
                                                   base::core::Property& token) {
  std::lock_guard lock(mutex_);
  const auto found = scenes_.find(scene_name);
  if (found == scenes_.end()) return TokenResult::kUnknownScene;
  Scene& scene = found->second;

  if (scene.tokens.size() < kRefillBelow && !std::exchange(scene.refilling, true)) {
    const auto refill = std::make_shared<GetVltTokenTaskInfo>();
    refill->requests.emplace_back(scene_name, scene.survival_time);
    Continue(refill);
  }
  if (scene.tokens.empty()) return TokenResult::kNoToken;
  token = std::move(scene.tokens.front());
  scene.tokens.erase(scene.tokens.begin());
  return TokenResult::kOk;
}

void VltTokenCache::Continue(const Task& task) {
  if (task->next < task->requests.size()) {
    channel_.RequestTokens(task->requests[task->next],
                           [this, task](int result_code, const kbase::Unpack& body) {
                             OnGetVltTokenResponse(task, result_code, body);
                           });
  } else if (task->on_done) {
    channel_.PostAnswer([task] { task->on_done(task->outcome); });
  }
}

// A reply that cannot be read is dropped with the rest of its task: the scene keeps what it has.
void VltTokenCache::OnGetVltTokenResponse(const Task& task, int result_code,
                                          const kbase::Unpack& body) {
  const base::core::GetVltTokenRequest& request = task->requests[task->next];
  if (!AddTokens(request, result_code, body)) return;
  if (result_code == code::kSuccess) {
    task->outcome.answered.push_back(request.scene);
  } else {
    task->outcome.failed[request.scene] = result_code;
  }
  ++task->next;
  Continue(task);
}

bool VltTokenCache::AddTokens(const base::core::GetVltTokenRequest& request, int result_code,
                              const kbase::Unpack& body) {
  std::lock_guard lock(mutex_);
  // An answer for a survival time that has since changed says nothing about the scene.
  const auto found = scenes_.find(request.scene);
  if (found == scenes_.end() || found->second.survival_time != request.survival_time) return true;
  Scene& scene = found->second;
  scene.refilling = false;
  if (result_code != code::kSuccess) {
    scenes_.erase(found);
    return true;
  }
  try {
    std::vector<base::core::Property> tokens = base::core::PopPropertyList(body);
    scene.tokens.insert(scene.tokens.end(), std::make_move_iterator(tokens.begin()),
                        std::make_move_iterator(tokens.end()));
    return true;
  } catch (const kbase::KException& error) {
    KLOG_WAR("Misc Service upload tokens of {0} unreadable: {1}", request.scene, error.what());
    return false;
  }
}

}  // namespace kiv_chatroom::service
