// An instance has three threads. Its core thread handles packets and decides about the login, its
// misc thread does what may take long, and its callback thread runs the application's callbacks.
#pragma once

#include <cstdint>
#include <memory>

#include "base/task_runner.h"
#include "core/runtime/core_callbacks.h"
#include "core/runtime/core_id.h"

namespace v2 {

// Adds the misc and the callback thread, which the instance's core starts and stops.
void addInstanceThreads(uint32_t instanceId, base::core::CoreThreadList& threads);

// Throws std::runtime_error when the thread is not running.
std::shared_ptr<base::TaskRunner> findInstanceThread(uint32_t instanceId,
                                                     base::core::CoreThread thread);

bool isOnInstanceThread(uint32_t instanceId);

}  // namespace v2
