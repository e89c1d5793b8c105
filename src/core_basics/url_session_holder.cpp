#include "core_basics/url_session_holder.h"

#include "base/no_destructor.h"
#include "core_basics/guarded.h"
#include "net/http/url_session_manager.h"

namespace base::core {
namespace {

constexpr uint32_t kMaxTransfers = 15;

Guarded<std::shared_ptr<net::URLSessionManager>>& Holder() {
  static NoDestructor<Guarded<std::shared_ptr<net::URLSessionManager>>> holder;
  return *holder;
}

}  // namespace

bool InitURLSessionManager() {
  GetURLSessionManager();
  return true;
}

std::shared_ptr<net::URLSessionManager> GetURLSessionManager() {
  std::shared_ptr<net::URLSessionManager> manager;
  Holder().Update([&](auto& held) {
    if (!held) {
      held = std::make_shared<net::URLSessionManager>();
      held->Init(kMaxTransfers);
    }
    manager = held;
  });
  return manager;
}

void UninitURLSessionManager() {
  const auto manager = Holder().load();
  if (!manager) return;
  // It stays in the holder until its thread has ended: a completion that asks for the manager
  // meanwhile must neither block nor start a new one.
  manager->Uninit();
  Holder().Update([&](auto& held) {
    if (held == manager) held.reset();
  });
}

}  // namespace base::core
