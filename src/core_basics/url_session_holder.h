// The one HTTP engine of the process. Any thread. The interface lines start and stop it through
// SharedFacilities.
#pragma once

#include <memory>

namespace net {
class URLSessionManager;
}

namespace base::core {

// Starts the engine unless it runs. Always true.
bool InitURLSessionManager();

// The engine, started on first use.
std::shared_ptr<net::URLSessionManager> GetURLSessionManager();

// Stops the engine and joins its thread; the next use starts a new one.
void UninitURLSessionManager();

}  // namespace base::core
