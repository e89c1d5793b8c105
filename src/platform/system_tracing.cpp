/*
 * Holds one process-wide tracer pointer, atomic so that threads may read it while it is replaced.
 */
#include "platform/system_tracing.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<SystemTracing*> g_tracing{nullptr};

}  // namespace

SystemTracing* SystemTracing::Get() { return g_tracing; }

void SystemTracing::SetForTesting(SystemTracing* tracing) { g_tracing = tracing; }

}  // namespace platform
