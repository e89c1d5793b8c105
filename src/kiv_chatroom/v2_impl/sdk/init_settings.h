#pragma once

#include "kiv/v2/init_option.h"

namespace v2 {

// Copies what the lower layers need of the option into the process-wide settings.
void applyInitOption(const V2KIVInitOption& option);

}  // namespace v2
