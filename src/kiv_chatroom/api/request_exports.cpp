// The exports that make a request and answer through a callback of their own.
#include "kiv/chatroom.h"
#include "kiv_chatroom/api/export_guard.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/chatroom_manager.h"

using namespace kiv_chatroom;

namespace {

void Call(kiv_chatroom_result_cb cb, const RequestOutcome& outcome, const void* user_data) {
  if (cb) cb(outcome.room_id, outcome.code, outcome.result.c_str(), "", user_data);
}

void Call(kiv_chatroom_done_cb cb, const RequestOutcome& outcome, const void* user_data) {
  if (cb) cb(outcome.room_id, outcome.code, "", user_data);
}

// `name` is the operation's in the log.
template <typename Callback>
Completion Invoke(const char* name, Callback cb, const void* user_data) {
  return [=](const RequestOutcome& outcome) {
    KLOG_APP("[api]chatroom.invoke {0} cb({1}), room:{2}", name, outcome.code, outcome.room_id);
    Call(cb, outcome, user_data);
  };
}

Completion InvokeCount(kiv_chatroom_count_cb cb, const void* user_data) {
  return [=](const RequestOutcome& outcome) {
    KLOG_APP("[api]chatroom.invoke query members count by tag cb({0}), room:{1}, count:{2}",
             outcome.code, outcome.room_id, outcome.count);
    if (cb) cb(outcome.room_id, outcome.code, outcome.count, "", user_data);
  };
}

Completion InvokeBatchUpdate(kiv_chatroom_result_cb cb, const void* user_data) {
  return [=](const RequestOutcome& outcome) {
    KLOG_APP("[api]chatroom.invoke batch update ({0}), room:{1}", outcome.result, outcome.room_id);
    Call(cb, outcome, user_data);
  };
}

}  // namespace

void kiv_chatroom_get_info_async(int64_t room_id, const char* /*reserved*/,
                                 kiv_chatroom_result_cb cb, const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call get info, room:{0}", room_id);
    ChatRoomManager::GetInfo(room_id, Invoke("get info", cb, user_data));
  });
}

void kiv_chatroom_update_room_info_async(int64_t room_id, const char* room_info, bool notify,
                                         const char* notify_ext, const char* options,
                                         kiv_chatroom_done_cb cb, const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call update room info, room:{0}", room_id);
    ChatRoomManager::UpdateRoomInfo(room_id, Text(room_info), {notify, Text(notify_ext)},
                                    Text(options), Invoke("update room info", cb, user_data));
  });
}

void kiv_chatroom_get_msg_history_online_async(int64_t room_id, const char* query,
                                               const char* /*reserved*/, kiv_chatroom_result_cb cb,
                                               const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call get msglog online, room:{0}", room_id);
    ChatRoomManager::GetMsgHistoryOnline(room_id, Text(query), Invoke("get msg", cb, user_data));
  });
}

void kiv_chatroom_get_msg_history_by_tags_online_async(int64_t room_id, const char* query,
                                                       const char* /*reserved*/,
                                                       kiv_chatroom_result_cb cb,
                                                       const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call get msglog by tags online, room: {0}", room_id);
    ChatRoomManager::GetMsgHistoryByTagsOnline(room_id, Text(query),
                                               Invoke("get msg", cb, user_data));
  });
}

void kiv_chatroom_get_members_online_async(int64_t room_id, const char* query,
                                           const char* /*reserved*/, kiv_chatroom_result_cb cb,
                                           const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call get members online, room:{0}", room_id);
    ChatRoomManager::GetMembersOnline(room_id, Text(query), Invoke("get members", cb, user_data));
  });
}

void kiv_chatroom_get_members_by_tag_online_async(int64_t room_id, const char* query,
                                                  const char* /*reserved*/,
                                                  kiv_chatroom_result_cb cb,
                                                  const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call get members by tag online, room:{0}", room_id);
    ChatRoomManager::GetMembersByTagOnline(room_id, Text(query),
                                           Invoke("get members", cb, user_data));
  });
}

void kiv_chatroom_get_members_by_ids_online_async(int64_t room_id, const char* account_ids,
                                                  const char* /*reserved*/,
                                                  kiv_chatroom_result_cb cb,
                                                  const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call get members by ids online, room:{0}", room_id);
    ChatRoomManager::GetMembersByIdsOnline(room_id, Text(account_ids),
                                           Invoke("get members", cb, user_data));
  });
}

void kiv_chatroom_query_members_count_by_tag_async(int64_t room_id, const char* query,
                                                   const char* /*reserved*/,
                                                   kiv_chatroom_count_cb cb,
                                                   const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call get members count by tag: {0}, room id: {1}", Text(query),
             room_id);
    ChatRoomManager::QueryMembersCountByTag(room_id, Text(query), InvokeCount(cb, user_data));
  });
}

void kiv_chatroom_set_member_attribute_async(int64_t room_id, const char* attribute,
                                             const char* /*reserved*/, kiv_chatroom_result_cb cb,
                                             const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call set member attribute, room:{0}", room_id);
    ChatRoomManager::SetMemberAttribute(room_id, Text(attribute),
                                        Invoke("set member attribute", cb, user_data));
  });
}

void kiv_chatroom_kick_member_async(int64_t room_id, const char* account_id, const char* notify_ext,
                                    const char* /*reserved*/, kiv_chatroom_done_cb cb,
                                    const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call kick, room:{0}, id:{1}", room_id, Text(account_id));
    ChatRoomManager::KickMember(room_id, {Text(account_id), Text(notify_ext)},
                                Invoke("kick", cb, user_data));
  });
}

void kiv_chatroom_temp_mute_member_async(int64_t room_id, const char* account_id, int64_t duration,
                                         bool notify, const char* notify_ext,
                                         const char* /*reserved*/, kiv_chatroom_result_cb cb,
                                         const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call temp mute, room:{0}, id:{1}", room_id, Text(account_id));
    ChatRoomManager::TempMuteMember(
        room_id, {Text(account_id), static_cast<uint64_t>(duration), {notify, Text(notify_ext)}},
        Invoke("temp mute", cb, user_data));
  });
}

void kiv_chatroom_temp_mute_member_by_tag_async(int64_t room_id, const char* tag, int64_t duration,
                                                bool notify, const char* notify_ext,
                                                const char* notify_tags, const char* /*reserved*/,
                                                kiv_chatroom_result_cb cb, const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call temp mute by tag, room:{0}, tag:{1}, duration: {2}", room_id,
             Text(tag), duration);
    ChatRoomManager::TempMuteMemberByTag(
        room_id,
        {Text(tag), static_cast<uint64_t>(duration), {notify, Text(notify_ext)}, Text(notify_tags)},
        Invoke("temp mute", cb, user_data));
  });
}

void kiv_chatroom_update_my_role_async(int64_t room_id, const char* member, bool notify,
                                       const char* notify_ext, const char* options,
                                       kiv_chatroom_done_cb cb, const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call update my role, room:{0}", room_id);
    ChatRoomManager::UpdateMyRole(room_id, Text(member), {notify, Text(notify_ext)}, Text(options),
                                  Invoke("update my role", cb, user_data));
  });
}

void kiv_chatroom_update_location_async(int64_t room_id, kiv_chatroom_location location,
                                        kiv_chatroom_done_cb cb, const char* /*reserved*/,
                                        const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call update location, room ID: {0}", room_id);
    ChatRoomManager::GetInstance().UpdateLocation(
        room_id, {location.x, location.y, location.z, location.distance},
        Invoke("update location", cb, user_data));
  });
}

void kiv_chatroom_update_tags_async(int64_t room_id, kiv_chatroom_tags tags,
                                    kiv_chatroom_done_cb cb, const char* /*reserved*/,
                                    const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call update tags, room:{0}", room_id);
    ChatRoomManager::UpdateTags(
        room_id, {Text(tags.tags), Text(tags.notify_tags), {tags.notify, Text(tags.notify_ext)}},
        Invoke("update tags", cb, user_data));
  });
}

void kiv_chatroom_queue_offer_async(int64_t room_id, const char* key, const char* value,
                                    const char* options, kiv_chatroom_done_cb cb,
                                    const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call queue offer, room:{0}", room_id);
    ChatRoomManager::QueueOffer(room_id, Text(key), Text(value), Text(options),
                                Invoke("queue offer", cb, user_data));
  });
}

void kiv_chatroom_queue_poll_async(int64_t room_id, const char* key, const char* /*reserved*/,
                                   kiv_chatroom_result_cb cb, const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call queue poll, room:{0}", room_id);
    ChatRoomManager::QueuePoll(room_id, Text(key), Invoke("queue poll", cb, user_data));
  });
}

void kiv_chatroom_queue_list_async(int64_t room_id, const char* /*reserved*/,
                                   kiv_chatroom_result_cb cb, const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call queue list, room:{0}", room_id);
    ChatRoomManager::QueueList(room_id, Invoke("queue list", cb, user_data));
  });
}

void kiv_chatroom_queue_header_async(int64_t room_id, const char* /*reserved*/,
                                     kiv_chatroom_result_cb cb, const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call queue header, room:{0}", room_id);
    ChatRoomManager::QueueHeader(room_id, Invoke("queue header", cb, user_data));
  });
}

void kiv_chatroom_queue_drop_async(int64_t room_id, const char* /*reserved*/,
                                   kiv_chatroom_done_cb cb, const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call queue drop, room:{0}", room_id);
    ChatRoomManager::QueueDrop(room_id, Invoke("queue drop", cb, user_data));
  });
}

void kiv_chatroom_batch_upate_async(int64_t room_id, const char* elements, bool notify,
                                    const char* notify_ext, const char* /*reserved*/,
                                    kiv_chatroom_result_cb cb, const void* user_data) {
  RunExport([&] {
    KLOG_APP("[api]chatroom.call queue batch update, room:{0}", room_id);
    ChatRoomManager::QueueBatchUpdate(room_id, Text(elements), {notify, Text(notify_ext)},
                                      InvokeBatchUpdate(cb, user_data));
  });
}
