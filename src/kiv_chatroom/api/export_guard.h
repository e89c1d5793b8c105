#pragma once

#include <exception>

#include "extension/log/log.h"

namespace kiv_chatroom {

// Runs the body of an export. A C caller cannot catch, so what it throws is logged and ends here;
// the result is then `failure`.
template <typename Result, typename Body>
Result RunExport(Result failure, Body body) {
  try {
    return body();
  } catch (const std::exception& error) {
    try {
      KLOG_ERR("[api]chatroom.call failed: {0}", error.what());
    } catch (const std::exception&) {
      // Memory has run out, even for the line.
    }
    return failure;
  }
}

template <typename Body>
void RunExport(Body body) {
  RunExport(false, [&body] {
    body();
    return true;
  });
}

// A text argument, for which null counts as empty.
inline const char* Text(const char* argument) { return argument ? argument : ""; }

}  // namespace kiv_chatroom
