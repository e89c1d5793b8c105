#pragma once

#include <cstdint>
#include <string>

namespace base::core {

// Completes and queues the event that kiv_statistics::ReportLinkKeepException opened. When the
// machine's network has come or gone since, the link is not to blame and the event is dropped.
// `code` is a NetErrorCode. Any thread.
void FinishLinkKeepReport(const std::string& host, uint16_t port, uint32_t code,
                          const std::string& trace_id);

}  // namespace base::core
