// The two tables through which the rest of the library hears of network changes.

#include <map>
#include <utility>

#include "base/no_destructor.h"
#include "net/base/net_util.h"

namespace net {
namespace {

template <typename Callback>
class CallbackTable {
 public:
  static CallbackTable& Instance() {
    static base::NoDestructor<CallbackTable> instance;
    return *instance;
  }

  int32_t Add(Callback callback) {
    std::lock_guard lock(mutex_);
    ++last_id_;
    if (callback) callbacks_[last_id_] = std::make_shared<Callback>(std::move(callback));
    return last_id_;
  }

  void Remove(int32_t id) {
    std::lock_guard lock(mutex_);
    callbacks_.erase(id);
  }

  // A callback that drops the last hold on its owner ends up in Remove, so the walk is over a copy.
  template <typename... Arguments>
  void Run(Arguments... arguments) {
    std::lock_guard lock(mutex_);
    const auto callbacks = callbacks_;
    for (const auto& [id, callback] : callbacks) {
      if (callbacks_.contains(id)) (*callback)(arguments...);
    }
  }

 private:
  std::recursive_mutex mutex_;
  std::map<int32_t, std::shared_ptr<Callback>> callbacks_;
  int32_t last_id_ = 0;
};

using NetworkChangedTable = CallbackTable<NetworkChangedCallback>;
using ConnectionTypeChangedTable = CallbackTable<ConnectionTypeChangedCallback>;

}  // namespace

int32_t AddNetworkChangedCallback(NetworkChangedCallback callback) {
  return NetworkChangedTable::Instance().Add(std::move(callback));
}

void RemoveNetworkChangedCallback(int32_t id) { NetworkChangedTable::Instance().Remove(id); }

void RunNetworkChangedCallbacks(NetworkChangeNotifier::ConnectionType type) {
  NetworkChangedTable::Instance().Run(type);
}

int32_t AddConnectionTypeChangedCallback(ConnectionTypeChangedCallback callback) {
  return ConnectionTypeChangedTable::Instance().Add(std::move(callback));
}

void RemoveConnectionTypeChangedCallback(int32_t id) {
  ConnectionTypeChangedTable::Instance().Remove(id);
}

void RunConnectionTypeChangedCallbacks() { ConnectionTypeChangedTable::Instance().Run(); }

}  // namespace net
