#pragma once

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "kiv_chatroom/v2_impl/context/callback_dispatcher.h"
#include "kiv_chatroom/v2_impl/utilities/equality.h"

namespace v2 {

// The application's listeners of one kind, in the order of adding. Its owner guards it.
template <typename Listener>
class ListenerList {
 public:
  using value_type = Listener;

  void add(Listener listener) { listeners_.push_back(std::move(listener)); }

  // Takes out the first copy of `listener`, or else the first listener with the same members set.
  // Destroying it runs the application's code, so the owner does that without its lock.
  [[nodiscard]] std::optional<Listener> take(const Listener& listener) {
    auto found = std::ranges::find_if(
        listeners_, [&](const Listener& held) { return sharesCallables(held, listener); });
    if (found == listeners_.end()) {
      found =
          std::ranges::find_if(listeners_, [&](const Listener& held) { return held == listener; });
    }
    if (found == listeners_.end()) return std::nullopt;
    Listener taken = std::move(*found);
    listeners_.erase(found);
    return taken;
  }

  // Posts the event to each listener's `member`. Its values are logged with the first listener
  // only, and moved to the last.
  template <typename Member, typename... Values>
  void notify(const CallbackDispatcher& dispatcher, std::string_view name, Member Listener::*member,
              Values&&... values) const {
    const auto tell = [&]<typename... Given>(const Listener& listener, Given&&... given) {
      if (&listener == &listeners_.front() || sizeof...(given) == 0) {
        dispatcher.invokeCallback(name, listener.*member, std::forward<Given>(given)...);
      } else {
        dispatcher.invokeCallbackNoPrintParam(name, listener.*member,
                                              std::forward<Given>(given)...);
      }
    };
    if (listeners_.empty()) return;
    for (size_t i = 0; i + 1 < listeners_.size(); ++i) tell(listeners_[i], values...);
    tell(listeners_.back(), std::forward<Values>(values)...);
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace v2
