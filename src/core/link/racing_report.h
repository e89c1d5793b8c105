#pragma once

#include <string>
#include <vector>

#include "core/link/link_socket_interface.h"
#include "core/link/link_types.h"

namespace base::core {

// Queues the statistics event of a finished race. `records` are its attempts in starting order;
// `winner` is null when all failed.
void ReportDualStackRace(const std::vector<DualStackRacingRecord>& records,
                         const std::vector<std::string>& resolved,
                         const std::string& preferred_family, const ILinkSocket* winner,
                         const std::string& user_id);

}  // namespace base::core
