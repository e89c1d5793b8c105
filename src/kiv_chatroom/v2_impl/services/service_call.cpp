/*
 * Holds the failing ends of a ServiceCall. A refused check becomes an assertion error and goes
 * through fail(), which marks the trace and then posts the error to the application.
 */
#include "kiv_chatroom/v2_impl/services/service_call.h"

#include "kiv_chatroom/v2_impl/utilities/errors.h"

namespace v2 {

ServiceCall::ServiceCall(const V2KIVChatroomContext& context, std::string_view qualifiedName,
                         V2KIVFailureCallback failure)
    : dispatcher_(context.dispatcher()),
      trace_(openApiTrace(qualifiedName)),
      failure_(std::move(failure)) {}

void ServiceCall::fail(const V2KIVError& error) const {
  trace_->SetErrorCode(error.code);
  passOnFailure(error);
}

void ServiceCall::passOnFailure(const V2KIVError& error) const {
  dispatcher_.invokeCallback(trace_->api_name(), failure_, error);
}

void ServiceCall::refuse(const char* expression, uint32_t code) const {
  fail(makeAssertionError(expression, code));
}

V2KIVFailureCallback ServiceCall::failureCallback() const {
  // Captures a copy, not `this`, because the callback can outlive the operation's local call.
  return [call = *this](const V2KIVError& error) { call.fail(error); };
}

}  // namespace v2
