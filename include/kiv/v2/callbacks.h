#pragma once

#include <cstdint>

#include "kiv/kstd/function.h"
#include "kiv/v2/error.h"

// How operations answer.
//
// An operation that takes `success` and `failure` may be called from any thread and returns at
// once. Exactly one of the two is called later, never inside the call, even when an argument is
// refused. Any callback may be left empty.
//
// Callbacks and listeners run on the callback thread of their client instance, one at a time, in
// order, with no lock of the library held. They may call any operation except those that destroy
// the instance. The few exceptions to this rule are stated where they occur.
//
// Besides the codes that it lists, every operation that asks the service can fail with
//   190002  the room is not entered (detail "chatroomStatus" names the status)
//   192003  the link was lost before the reply came
//   192004  no reply within 30 seconds
//   192005  the request could not be sent
//   190001  the reply could not be read
//   416     the operation is being called too often
// or with the code of the service's refusal. The services of a destroyed instance have no callback
// thread left, and do not answer.
namespace v2 {

// Takes the result of the operation, if it has one.
template <typename... Result>
using V2KIVSuccessCallback = kstd::function<void(Result...)>;

using V2KIVFailureCallback = kstd::function<void(const V2KIVError& error)>;

// Takes 0 to 100. Runs on a transfer thread, not on the callback thread, and must return quickly.
using V2KIVProgressCallback = kstd::function<void(uint32_t percentage)>;

}  // namespace v2
