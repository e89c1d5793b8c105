// Events for failures that the user does not see, and for the life of each link connection.
#pragma once

#include <cstdint>
#include <string>

#include "statistics/stat_event.h"

namespace qz_resilix {
struct RSXExceptionData;
}

namespace kiv_statistics {

// The part of the library in which a failure happened. An HTTP request names it in its user data.
enum class EMExceptionService : int32_t {
  kUnknown = 0,
  kUpload = 3,
  kLink = 6,
  kABTest = 7,
};

// The key under which a connected link's event waits in the reporter for the link to close.
inline constexpr char kLinkKeepEventKey[] = "link_keep";

struct ExceptionsEventExtension : StatEventExt {
  Json::Value ToJson() const override;

  int32_t operation = -1;  // Reported as "operation_type", in place of the base's text.
  std::string context;
};

struct ExceptionsEventBase : StatEvent {
  ExceptionsEventBase();
  Json::Value ToJson() const override;

  std::string trace_id;
  int32_t action = 0;
  int32_t state = 1;
  int32_t exception_service = 0;
  std::string process_id;
};

// No address of a link could be connected.
struct TCPExceptionsEvent : ExceptionsEventBase {
  TCPExceptionsEvent();
};

// An HTTP transfer did not end with status 200.
struct HTTPExceptionsEvent : ExceptionsEventBase {
  HTTPExceptionsEvent();
};

// A request timed out.
struct BusinessExceptionsEvent : ExceptionsEventBase {
  BusinessExceptionsEvent();
};

// One connection, from its start to its end.
struct LinkKeepExceptionsEvent : ExceptionsEventBase {
  LinkKeepExceptionsEvent();
};

// Opens a link-keep event, which stays pending under kLinkKeepEventKey until the link finishes it.
void ReportLinkKeepException(const std::string& host, uint16_t port);

// Queues an event for a failure inside the high-availability layer.
void ReportResilixException(const qz_resilix::RSXExceptionData& record);

}  // namespace kiv_statistics
