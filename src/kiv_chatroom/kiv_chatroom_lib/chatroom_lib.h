// Starts and stops what lies beneath the room manager. The caller sees to it that the two
// alternate.
#pragma once

namespace kiv_chatroom {

void InitChatroomLib();
void CleanupChatroomLib();

}  // namespace kiv_chatroom
