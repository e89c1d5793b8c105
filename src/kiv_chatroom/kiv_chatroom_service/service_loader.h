#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kbase {
class FrameworkThread;
}

namespace kiv_chatroom::service {

// The numbers under which kbase::ThreadManager knows the threads that all rooms share.
inline constexpr int64_t kMiscThread = 122000;      // Releases left rooms; uploads logs.
inline constexpr int64_t kCallbackThread = 122001;  // Runs the application's own tasks.
inline constexpr int64_t kCdnThread = 122002;       // Pulls messages from content delivery.

using GlobalThreads = std::vector<std::shared_ptr<kbase::FrameworkThread>>;

// Appends those threads, not yet started.
void InitGlobalThreads(GlobalThreads& threads);

// Registers the four services with the room's core. False when the room has none.
bool LoadServices(int64_t room_id);

}  // namespace kiv_chatroom::service
