#pragma once

#include <list>
#include <string>

#include "base/memory/shared_memory.h"

namespace kiv_chatroom {

// Makes up accounts for guests. A machine gets the same ones from run to run, and no two rooms that
// are entered at one time, by whichever process, share one. Its owner serialises the calls.
class ChatroomAnoymityAccIDCreator {
 public:
  // "a_" and 14 hexadecimal digits.
  std::string GenerateAnoymityAccountId(const std::string& app_key, bool random);

  // Lets others have the accounts made so far.
  void ReleaseAll() { reservations_.clear(); }

 private:
  // The first of this machine's names for the app that nobody holds. It is held from then on.
  std::string Create(const std::string& app_key);

  std::list<base::SharedMemory> reservations_;
};

}  // namespace kiv_chatroom
