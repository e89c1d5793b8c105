/*
 * Turns a name into an abstract socket address and lets the kernel do the bookkeeping: binding
 * claims the name, and connecting tests whether someone has bound it. Both go through
 * AttachSocket, so they derive the address in the same way.
 */
#include "platform/named_reservation.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <string>

namespace platform {
namespace {

// A datagram socket that `attach` (bind or connect) has tied to the name, or -1.
int AttachSocket(std::string_view name, int (*attach)(int, const sockaddr*, socklen_t)) {
  sockaddr_un address{.sun_family = AF_UNIX};
  // The leading zero selects the abstract namespace.
  std::string text = std::string(1, '\0').append("kiv/").append(name);
  // sun_path holds 108 bytes. A longer text keeps its start and ends in a hash of the whole name;
  // a hash of 20 digits leaves 88 bytes for the start.
  if (text.size() > sizeof address.sun_path) {
    const std::string hash = std::to_string(std::hash<std::string_view>()(name));
    text.resize(sizeof address.sun_path - hash.size());
    text += hash;
  }
  text.copy(address.sun_path, text.size());
  // Counts only the bytes in use, since trailing zeros would be part of an abstract name.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + text.size());

  const int descriptor = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return -1;
  if (attach(descriptor, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    return descriptor;
  }
  // close may change errno, which ReserveName's caller needs.
  const int error = errno;
  close(descriptor);
  errno = error;
  return -1;
}

}  // namespace

int ReserveName(std::string_view name) { return AttachSocket(name, bind); }

bool IsNameReserved(std::string_view name) {
  const int descriptor = AttachSocket(name, connect);
  if (descriptor >= 0) close(descriptor);
  return descriptor >= 0;
}

}  // namespace platform
