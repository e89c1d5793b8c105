#include "core/runtime/core_timings.h"

#include "base/no_destructor.h"
#include "core_basics/guarded.h"

namespace base::core {
namespace {

Guarded<CoreTimings>& Timings() {
  static NoDestructor<Guarded<CoreTimings>> timings;
  return *timings;
}

}  // namespace

CoreTimings GetCoreTimings() { return Timings().load(); }

void SetCoreTimingsForTesting(const CoreTimings& timings) { Timings() = timings; }

}  // namespace base::core
