/* Kiv Chatroom: the C interface. Valid C99 and C++.
 *
 * A program calls kiv_chatroom_init, registers its callbacks, enters rooms, chats, leaves, and
 * calls kiv_chatroom_cleanup. docs/c-interface.md is the guide; this file is the reference.
 *
 * Threads   Every function may be called on any thread, and, except for kiv_chatroom_cleanup, from
 *           inside any callback but the log callback. None waits for the network. Each room has a
 *           thread of its own, on which its callbacks run one at a time. A call that is refused
 *           before anything is sent is answered on the calling thread, before it returns.
 * Texts     UTF-8, ended by a zero byte. Arguments are copied, and NULL counts as "". Texts handed
 *           to a callback are valid only during the call. Results are indented JSON that ends in a
 *           line feed; a record without fields and an empty list are written as "null\n".
 * Callbacks A NULL callback is skipped; the operation still runs. `user_data` comes back untouched.
 *           Arguments named `reserved` are never read: pass NULL.
 *
 * The JSON records. A key is present in a result only when the server sent its field.
 *
 * Room
 *   "id" number, "name", "announcement", "broadcast_url", "ext" texts, "queuelevel" number (who
 *   may change the queue): these can be updated. Read only: "creator_id" text,
 *   "valid_flag", "online_count", "mute_all" numbers.
 *
 * Member
 *   "room_id" number, "account_id", "nick", "avatar", "ext" texts: these can be updated. Read only:
 *   "type", "level", "online_state", "guest_flag", "is_blacklist", "is_muted", "valid",
 *   "temp_mute", "temp_mute_rest_duration" (seconds), "enter_timetag", "update_timetag"
 *   (milliseconds since 1970) numbers; "tags", "notify_tags" texts.
 *
 * Message, sent and received
 *   "client_msg_id"       text    the sender's unique id; repeats of an id are dropped on receipt
 *   "msg_type"            number  a kiv_chatroom_msg_type
 *   "msg_sub_type"        number  the application's own; sent only when greater than 0
 *   "msg_attach"          text    for image, audio, video and file: the text of a JSON object
 *   "body", "ext"         texts
 *   "resend_flag"         number  1 for a message that is sent again
 *   "history_save"        number  0 keeps the message out of the history
 *   "high_priority_flag"  number  1 asks for delivery ahead of other messages
 *   "notify_tags"         text    the tag expression that selects the receivers
 *   "to_accids"           text    a JSON array of the only accounts that receive it
 *   "location_x", "location_y", "location_z"
 *                         numbers sent only in a room entered with "enable_location"
 *   "route_enabled"       number  whether the server copies the message to the application's server
 *   "env_config", "route_environment"
 *                         texts   two names of one field; when both are given the second is sent
 *   "anti_spam_enable"    number, with "anti_spam_content", "anti_spam_ext", "anti_spam_res" texts
 * Message, sent only
 *   "anti_spam_business_id", "vexor_anti_cheating" texts; "anti_spam_using_vexor" number
 * Message, received only
 *   "room_id", "time" (milliseconds since 1970), "from_client_type", "need_high_priority_ack"
 *   numbers; "from_id", "from_nick", "from_avator", "from_ext", "third_party_callback_ext" texts
 *
 * Enter information, all optional
 *   "nick", "avatar", "ext"  texts   the member's fields in this room
 *   "notify_ext"             text    goes with the notification that tells others of the entry
 *   "anti_spam_business_id"  text
 *   and the login options:
 *   "login_tags"             array of texts, or its JSON text: the member's tags
 *   "notify_tags"            text    the tag expression of those who are told of entry and exit
 *   "auth_type"              number  other than 0: each login asks the token callbacks for a token
 *   "login_ext"              text    for the application's own login check; kiv_chatroom_enter
 *                                    takes it only from the login-extension callback
 *   "enable_location"        bool    with the numbers "location_x", "location_y", "location_z" and
 *                                    "location_distance"
 *
 * Login, for the anonymous and the independent enter
 *   "app_key", "accid", "token"  texts
 *   "address"        array of "host:port" or "[IPv6 address]:port", or its JSON text. They are
 *                            tried in order.
 *   "app_data_path"  text    the folder for logs and keys. A name without "/" is a folder in
 *                            $XDG_DATA_HOME. Only the first enter after kiv_chatroom_init reads it.
 *   "log_level"      number  a kiv_chatroom_log_level; also read by the first enter only
 *
 * Server configuration, for a deployment with its own keys. It applies to the whole process.
 *   "public_config"   { "nego_key_neca": key exchange, "comm_enca": link cipher, "hand_shake_type",
 *                       "dedicated_cluste_flag" }, all numbers
 *   "private_config"  { "nego_key_enca_key_parta", "nego_key_enca_key_partb": the two parts of the
 *                       server's public key, texts; "nego_key_enca_key_version" number }
 *   The anonymous and the independent enter first apply the file "chatroom_kiv_server.conf" from
 *   the library's folder, when there is one, and then the text that they are given.
 */
#ifndef KIV_CHATROOM_H_
#define KIV_CHATROOM_H_

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
#include <functional>
#endif

#define KIV_CHATROOM_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Codes and constants -------------------------------------------------------------------- */

/* The codes that the library itself gives. Any other code is the server's, such as 302 (wrong
 * account or token), 403 (not allowed), 404 (no such thing) or 500 (server error). */
enum kiv_chatroom_code {
  KIV_CHATROOM_OK = 200,
  KIV_CHATROOM_TIMEOUT = 408,          /* The server did not answer in time. */
  KIV_CHATROOM_BAD_PARAMETER = 414,    /* A JSON argument is unreadable or incomplete. */
  KIV_CHATROOM_LINK_LOST = 415,        /* The link went down while the request waited. */
  KIV_CHATROOM_TOO_FREQUENT = 416,     /* Refused by a rate limit. */
  KIV_CHATROOM_CONNECT_FAILED = 10001, /* An address could not be reached, or none is left. */
  KIV_CHATROOM_BAD_MESSAGE = 10414,    /* A message failed the local check and was not sent. */
  KIV_CHATROOM_NO_ROOM = 20000, /* The room is not entered, or its enter data is unreadable. */
  KIV_CHATROOM_NOT_LOGGED_IN = 20001, /* The room is entered but its login is not complete. */
  KIV_CHATROOM_ALREADY_LOGGED_IN = 20002,
  KIV_CHATROOM_ENTER_DATA_CHECK = 20003 /* A warning about the enter data; the enter goes on. */
};

enum kiv_chatroom_enter_step {
  KIV_CHATROOM_STEP_INIT = 1,       /* The arguments were looked at. */
  KIV_CHATROOM_STEP_CONNECTING = 2, /* An address is being tried. */
  KIV_CHATROOM_STEP_CONNECTED = 3,  /* That attempt has ended. */
  KIV_CHATROOM_STEP_LOGIN = 5       /* The login has ended. */
};

enum kiv_chatroom_exit_reason {
  KIV_CHATROOM_EXIT_NORMAL = 0,
  KIV_CHATROOM_EXIT_ROOM_INVALID = 1,
  KIV_CHATROOM_EXIT_KICKED_BY_MANAGER = 2,
  KIV_CHATROOM_EXIT_LOGGED_IN_ELSEWHERE = 3,
  KIV_CHATROOM_EXIT_LINK_ERROR = 4,
  KIV_CHATROOM_EXIT_BLACKLISTED = 5
};

enum kiv_chatroom_link_condition {
  KIV_CHATROOM_LINK_CONNECTED = 0,
  KIV_CHATROOM_LINK_RETRYING = 1, /* The library will log in again by itself. */
  KIV_CHATROOM_LINK_FAILED = 2    /* It will not, beyond trying the addresses that are left. */
};

enum kiv_chatroom_login_state {
  KIV_CHATROOM_STATE_LOGGED_IN = 1,
  KIV_CHATROOM_STATE_LOGGED_OUT = 2
};

/* The message types that the library looks at. Others pass through unchanged. */
enum kiv_chatroom_msg_type {
  KIV_CHATROOM_MSG_TEXT = 0,
  KIV_CHATROOM_MSG_IMAGE = 1,
  KIV_CHATROOM_MSG_AUDIO = 2,
  KIV_CHATROOM_MSG_VIDEO = 3,
  KIV_CHATROOM_MSG_NOTIFICATION = 5,
  KIV_CHATROOM_MSG_FILE = 6
};

enum kiv_chatroom_proxy_type {
  KIV_CHATROOM_PROXY_NONE = 0,
  KIV_CHATROOM_PROXY_HTTP = 1,
  KIV_CHATROOM_PROXY_SOCKS4 = 4,
  KIV_CHATROOM_PROXY_SOCKS4A = 5,
  KIV_CHATROOM_PROXY_SOCKS5 = 6
};

enum kiv_chatroom_log_level {
  KIV_CHATROOM_LOG_ERROR = 2,
  KIV_CHATROOM_LOG_WARNING = 3,
  KIV_CHATROOM_LOG_APP = 5,
  KIV_CHATROOM_LOG_DETAIL = 6
};

/* ---- Starting and stopping ------------------------------------------------------------------ */

/* Starts the library's shared threads. It touches neither the disk nor the network. A second call
 * before kiv_chatroom_cleanup does nothing. */
KIV_CHATROOM_API void kiv_chatroom_init(const char* reserved);

/* Drops every room, without exit callbacks, and waits until the library's threads have ended.
 * Registered callbacks stay registered; the proxy and the other settings are forgotten. Does
 * nothing unless the library is initialised. Never call it from a callback.
 * An enter on another thread that overlaps it has either set its room up first, and that room is
 * dropped with the others, or is refused: it returns false after the enter callback (1, 20000).
 * Once it has returned, no room entered before or during it is left. */
KIV_CHATROOM_API void kiv_chatroom_cleanup(const char* reserved);

/* ---- Callbacks for all rooms ----------------------------------------------------------------
 * Each registration replaces the former one, NULL removes it, and any of them may be made before
 * kiv_chatroom_init. A callback that has already started may still be running when its
 * replacement returns. */

/* The progress of a login, the first or a later one. A good login gives (step, code) =
 * (2, 200) (3, 200) (5, 200), the last with `result` = {"room_info": Room, "my_info": Member}.
 * Otherwise `result` is NULL or "null\n".
 *   (1, 20000)  the enter data is unreadable, or kiv_chatroom_cleanup is under way
 *   (1, 20003)  the enter data's check value is wrong; the enter goes on
 *   (2, 20001)  a login of this room is already under way
 *   (3, 10001)  the address failed, and the next is tried; without a step 2 before it, none is left
 *   (5, 20002)  the room is already logged in
 *   (5, other)  the login failed. After 398, 404, 408, 500 and 13002 it is tried again. */
typedef void (*kiv_chatroom_enter_cb)(int64_t room_id, int step, int code, const char* result,
                                      const char* reserved, const void* user_data);
KIV_CHATROOM_API void kiv_chatroom_reg_enter_cb(const char* reserved, kiv_chatroom_enter_cb cb,
                                                const void* user_data);

/* The room has been left, whatever `code` is, and may be entered again. `reason` is a
 * kiv_chatroom_exit_reason; `text` is the server's note on a kick, and may be NULL. */
typedef void (*kiv_chatroom_exit_cb)(int64_t room_id, int code, int reason, const char* text,
                                     const void* user_data);
KIV_CHATROOM_API void kiv_chatroom_reg_exit_cb(const char* reserved, kiv_chatroom_exit_cb cb,
                                               const void* user_data);

/* `condition` is a kiv_chatroom_link_condition. */
typedef void (*kiv_chatroom_link_condition_cb)(int64_t room_id, int condition, const char* reserved,
                                               const void* user_data);
KIV_CHATROOM_API void kiv_chatroom_reg_link_condition_cb(const char* reserved,
                                                         kiv_chatroom_link_condition_cb cb,
                                                         const void* user_data);

/* The outcome of kiv_chatroom_send_msg. With 200, `message` is the Message as the server stored
 * it. With 10414, 20000 and 20001 it is the text that was passed in. With any other code it holds
 * only "client_msg_id". Outcomes that arrive while the room is not logged in are dropped.
 * A message may have a second outcome: the server's answer after a 408, or its answer to a copy
 * sent again. Where that answer is not 200, its "client_msg_id" is "". */
typedef void (*kiv_chatroom_send_msg_ack_cb)(int64_t room_id, int code, const char* message,
                                             const char* reserved, const void* user_data);
KIV_CHATROOM_API void kiv_chatroom_reg_send_msg_ack_cb(const char* reserved,
                                                       kiv_chatroom_send_msg_ack_cb cb,
                                                       const void* user_data);

typedef void (*kiv_chatroom_receive_cb)(int64_t room_id, const char* content, const char* reserved,
                                        const void* user_data);

/* `content` is one Message. Notifications arrive here too. Not called in batch mode. */
KIV_CHATROOM_API void kiv_chatroom_reg_receive_msg_cb(const char* reserved,
                                                      kiv_chatroom_receive_cb cb,
                                                      const void* user_data);

/* In batch mode: `content` is an array of the Messages of the last 500 ms, or "null\n" when all of
 * them were repeats. */
KIV_CHATROOM_API void kiv_chatroom_reg_receive_msgs_cb(const char* reserved,
                                                       kiv_chatroom_receive_cb cb,
                                                       const void* user_data);

/* `content` is the "msg_attach" of a notification, such as a member's entry. It is called before
 * the message callback, in both modes. */
KIV_CHATROOM_API void kiv_chatroom_reg_receive_notification_cb(const char* reserved,
                                                               kiv_chatroom_receive_cb cb,
                                                               const void* user_data);

/* The server has changed this member's tags; `content` is their new text. */
KIV_CHATROOM_API void kiv_chatroom_reg_tags_changed_cb(const char* reserved,
                                                       kiv_chatroom_receive_cb cb,
                                                       const void* user_data);

/* The three providers are asked on the room's thread just before each login request, which waits
 * for them. A provider writes a text of up to `size` - 1 bytes into the zeroed `buffer`; leaving it
 * empty keeps the value used so far. */
typedef void (*kiv_chatroom_custom_token_cb)(char* buffer, int size, const char* reserved,
                                             const void* user_data);
typedef void (*kiv_chatroom_login_provider_cb)(const char* app_key, const char* account,
                                               char* buffer, int size, const char* reserved,
                                               const void* user_data);

/* Provides the login token, when "auth_type" is not 0. */
KIV_CHATROOM_API void kiv_chatroom_reg_custom_token_cb(const char* reserved,
                                                       kiv_chatroom_custom_token_cb cb,
                                                       const void* user_data);

/* The same, knowing the account. It is asked second, so its answer wins. */
KIV_CHATROOM_API void kiv_chatroom_reg_request_login_token_cb(const char* reserved,
                                                              kiv_chatroom_login_provider_cb cb,
                                                              const void* user_data);

/* Provides "login_ext", whatever "auth_type" is. */
KIV_CHATROOM_API void kiv_chatroom_reg_request_login_extension_cb(const char* reserved,
                                                                  kiv_chatroom_login_provider_cb cb,
                                                                  const void* user_data);

/* Receives each line of the log, on the thread that writes it. It must not call the library. A log
 * callback given to the V2 interface is another: each receives every line while it is set. */
typedef void (*kiv_chatroom_sdk_log_cb)(const char* line, const void* user_data);
KIV_CHATROOM_API void kiv_chatroom_reg_sdk_log_cb(kiv_chatroom_sdk_log_cb cb,
                                                  const void* user_data);

/* ---- Entering and leaving -------------------------------------------------------------------
 * Each enter function returns true when the login has been started; the enter callback tells how
 * it goes. From then on the room holds a thread until it is left, also when the login fails. At
 * most 120 rooms are entered at a time: beyond that the result is false, without a callback.
 * Entering a room that has not been left ignores the arguments and starts its login again. */

/* Enters with the hexadecimal `enter_data` that the account's messaging session was issued for
 * this room. `enter_info` is Enter information; an unreadable one counts as empty. Unreadable
 * enter data gives false, after the enter callback (1, 20000). */
KIV_CHATROOM_API bool kiv_chatroom_enter(int64_t room_id, const char* enter_data,
                                         const char* enter_info);

/* Enters as a guest. `login` is a Login ("log_level" defaults to 5). Without "accid" an account
 * "a_..." is made up, from the machine and the app key, or at random when "random_id" is 1.
 * `enter_info` is Enter information. Unreadable texts count as empty. */
KIV_CHATROOM_API bool kiv_chatroom_enter_with_anoymity(int64_t room_id, const char* login,
                                                       const char* enter_info);

/* The same, with a Server configuration, which may be NULL. */
KIV_CHATROOM_API bool kiv_chatroom_enter_with_anoymity2(int64_t room_id, const char* login,
                                                        const char* enter_info, const char* config);

/* Enters with an account and its token. `login` is a Login ("log_level" defaults to 0, no log)
 * that may also hold the login options of Enter information. An unreadable one gives false,
 * without a callback. */
KIV_CHATROOM_API bool kiv_chatroom_independent_enter(int64_t room_id, const char* login);

/* The same, with a Server configuration, which may be NULL. */
KIV_CHATROOM_API bool kiv_chatroom_independent_enter2(int64_t room_id, const char* login,
                                                      const char* config);

/* Leaves the room and ends any relogin. The exit callback gets the server's code; 20001 when the
 * room was not logged in; 200, at once, when it was not entered. Requests that are still waiting
 * get no answer. */
KIV_CHATROOM_API void kiv_chatroom_exit(int64_t room_id);

/* A kiv_chatroom_login_state. */
KIV_CHATROOM_API int kiv_chatroom_get_login_state(int64_t room_id);

/* ---- Settings for all rooms ----------------------------------------------------------------- */

/* Sends later links and HTTP requests through a proxy. `type` is a kiv_chatroom_proxy_type; any
 * other value is ignored. SOCKS4 and SOCKS4a take no user and password. */
KIV_CHATROOM_API void kiv_chatroom_set_proxy(int type, const char* host, int port, const char* user,
                                             const char* password);

/* Switches batch mode, in which received messages are collected for 500 ms and handed to the
 * callback of kiv_chatroom_reg_receive_msgs_cb together. Off at first. */
KIV_CHATROOM_API void kiv_chatroom_set_msgs_batch_report(bool enabled);

/* ---- Messages ------------------------------------------------------------------------------- */

/* Sends a Message; the acknowledgement callback tells the outcome. A message that the server does
 * not acknowledge is sent again three times, ten seconds apart, and then fails with 408. */
KIV_CHATROOM_API void kiv_chatroom_send_msg(int64_t room_id, const char* message);

/* ---- Requests -------------------------------------------------------------------------------
 * Each request is answered once. On the calling thread, with an empty result: 20000 (not entered),
 * 20001 (not logged in), 414 (a JSON argument is unreadable, lacks a required key or holds a value
 * of the wrong kind). On the room's thread: 200, 408, 415, 416 or the server's code.
 * Where a request takes `notify`, true has the server send the room a notification, which carries
 * `notify_ext`. In all three callback forms `text` is "". */

typedef void (*kiv_chatroom_result_cb)(int64_t room_id, int code, const char* result,
                                       const char* text, const void* user_data);
typedef void (*kiv_chatroom_done_cb)(int64_t room_id, int code, const char* text,
                                     const void* user_data);
typedef void (*kiv_chatroom_count_cb)(int64_t room_id, int code, uint64_t count, const char* text,
                                      const void* user_data);

/* Result: the Room. */
KIV_CHATROOM_API void kiv_chatroom_get_info_async(int64_t room_id, const char* reserved,
                                                  kiv_chatroom_result_cb cb, const void* user_data);

/* Changes the fields that `room_info`, a Room, holds. `options` is empty or
 * {"anti_spam_business_id": text}. */
KIV_CHATROOM_API void kiv_chatroom_update_room_info_async(int64_t room_id, const char* room_info,
                                                          bool notify, const char* notify_ext,
                                                          const char* options,
                                                          kiv_chatroom_done_cb cb,
                                                          const void* user_data);

/* `query`: {"start": milliseconds since 1970, "limit": number}, and optionally "reverse" (true
 * reads forward in time) and "msgtypes" (an array of message types). Result: an array of Messages.
 */
KIV_CHATROOM_API void kiv_chatroom_get_msg_history_online_async(int64_t room_id, const char* query,
                                                                const char* reserved,
                                                                kiv_chatroom_result_cb cb,
                                                                const void* user_data);

/* The same for messages sent to tags. `query` also needs "end" (milliseconds) and "tags" (a text).
 */
KIV_CHATROOM_API void kiv_chatroom_get_msg_history_by_tags_online_async(int64_t room_id,
                                                                        const char* query,
                                                                        const char* reserved,
                                                                        kiv_chatroom_result_cb cb,
                                                                        const void* user_data);

/* `query`: {"type": the kind of members, "offset": the time tag to go on from, 0 at first,
 * "limit": number}. Result: an array of Members. */
KIV_CHATROOM_API void kiv_chatroom_get_members_online_async(int64_t room_id, const char* query,
                                                            const char* reserved,
                                                            kiv_chatroom_result_cb cb,
                                                            const void* user_data);

/* `query`: {"tag": text, "offset": number, "limit": number}. Result: an array of Members. */
KIV_CHATROOM_API void kiv_chatroom_get_members_by_tag_online_async(int64_t room_id,
                                                                   const char* query,
                                                                   const char* reserved,
                                                                   kiv_chatroom_result_cb cb,
                                                                   const void* user_data);

/* `account_ids`: a JSON array of at least one account. Result: an array of Members. */
KIV_CHATROOM_API void kiv_chatroom_get_members_by_ids_online_async(int64_t room_id,
                                                                   const char* account_ids,
                                                                   const char* reserved,
                                                                   kiv_chatroom_result_cb cb,
                                                                   const void* user_data);

/* Counts the members that have a tag. `query` reaches the server as it is. */
KIV_CHATROOM_API void kiv_chatroom_query_members_count_by_tag_async(int64_t room_id,
                                                                    const char* query,
                                                                    const char* reserved,
                                                                    kiv_chatroom_count_cb cb,
                                                                    const void* user_data);

/* `attribute`: {"account_id": text, "attribute": the server's number for the role or restriction,
 * "opt": true to give it, false to take it}, and optionally "notify_ext". Result: the Member. */
KIV_CHATROOM_API void kiv_chatroom_set_member_attribute_async(int64_t room_id,
                                                              const char* attribute,
                                                              const char* reserved,
                                                              kiv_chatroom_result_cb cb,
                                                              const void* user_data);

/* Puts a member out of the room. */
KIV_CHATROOM_API void kiv_chatroom_kick_member_async(int64_t room_id, const char* account_id,
                                                     const char* notify_ext, const char* reserved,
                                                     kiv_chatroom_done_cb cb,
                                                     const void* user_data);

/* Mutes a member for `duration` seconds; 0 lifts the mute. Result: {"room_id", "account_id",
 * "temp_mute": 0 or 1, "temp_mute_rest_duration"}; after a failure it repeats the request. */
KIV_CHATROOM_API void kiv_chatroom_temp_mute_member_async(
    int64_t room_id, const char* account_id, int64_t duration, bool notify, const char* notify_ext,
    const char* reserved, kiv_chatroom_result_cb cb, const void* user_data);

/* Mutes the members that have `tag`. `notify_tags`, when not empty, selects who is notified.
 * Result: {"room_id", "tags", "temp_mute": always 1, "temp_mute_rest_duration"}. */
KIV_CHATROOM_API void kiv_chatroom_temp_mute_member_by_tag_async(
    int64_t room_id, const char* tag, int64_t duration, bool notify, const char* notify_ext,
    const char* notify_tags, const char* reserved, kiv_chatroom_result_cb cb,
    const void* user_data);

/* Changes the own fields that `member`, a Member, holds. `options` may hold "need_save" (true
 * keeps them beyond this visit) and "anti_spam_business_id"; unreadable options are ignored. */
KIV_CHATROOM_API void kiv_chatroom_update_my_role_async(int64_t room_id, const char* member,
                                                        bool notify, const char* notify_ext,
                                                        const char* options,
                                                        kiv_chatroom_done_cb cb,
                                                        const void* user_data);

typedef struct kiv_chatroom_location {
  float x;
  float y;
  float z;
  float distance; /* The range around it, in the application's own unit. */
} kiv_chatroom_location;

/* Moves this member. Within 300 ms of the last update sent, in any room of the process, the answer
 * is 416, at once. In a room entered without "enable_location" there is no answer at all. */
KIV_CHATROOM_API void kiv_chatroom_update_location_async(int64_t room_id,
                                                         kiv_chatroom_location location,
                                                         kiv_chatroom_done_cb cb,
                                                         const char* reserved,
                                                         const void* user_data);

typedef struct kiv_chatroom_tags {
  const char* tags;        /* A JSON array of texts. */
  const char* notify_tags; /* The tag expression of those who are notified. */
  bool notify;
  const char* notify_ext;
} kiv_chatroom_tags;

/* Replaces this member's tags. */
KIV_CHATROOM_API void kiv_chatroom_update_tags_async(int64_t room_id, kiv_chatroom_tags tags,
                                                     kiv_chatroom_done_cb cb, const char* reserved,
                                                     const void* user_data);

/* ---- The room's queue -----------------------------------------------------------------------
 * These are requests too. An element is {"key": text, "value": text}. */

/* Appends an element, or changes the one that has `key`. `options` may hold "transient" (true
 * removes it when its owner leaves) and "element_accid" (that owner); unreadable options are
 * ignored. */
KIV_CHATROOM_API void kiv_chatroom_queue_offer_async(int64_t room_id, const char* key,
                                                     const char* value, const char* options,
                                                     kiv_chatroom_done_cb cb,
                                                     const void* user_data);

/* Takes out the element that has `key`, or the first one when `key` is empty. Result: the element.
 */
KIV_CHATROOM_API void kiv_chatroom_queue_poll_async(int64_t room_id, const char* key,
                                                    const char* reserved, kiv_chatroom_result_cb cb,
                                                    const void* user_data);

/* Result: an array of all elements. */
KIV_CHATROOM_API void kiv_chatroom_queue_list_async(int64_t room_id, const char* reserved,
                                                    kiv_chatroom_result_cb cb,
                                                    const void* user_data);

/* Result: the first element, which stays in the queue. */
KIV_CHATROOM_API void kiv_chatroom_queue_header_async(int64_t room_id, const char* reserved,
                                                      kiv_chatroom_result_cb cb,
                                                      const void* user_data);

/* Empties the queue. */
KIV_CHATROOM_API void kiv_chatroom_queue_drop_async(int64_t room_id, const char* reserved,
                                                    kiv_chatroom_done_cb cb, const void* user_data);

/* Changes several elements. `elements` is an array of at least one; of two with the same key the
 * first counts. Result: an array of the keys that the server's reply names. */
KIV_CHATROOM_API void kiv_chatroom_batch_upate_async(int64_t room_id, const char* elements,
                                                     bool notify, const char* notify_ext,
                                                     const char* reserved,
                                                     kiv_chatroom_result_cb cb,
                                                     const void* user_data);

/* ---- Robots ---------------------------------------------------------------------------------
 * Kept for programs that still call them. The library fetches no robots. */

/* Does nothing; `cb` is never called. */
KIV_CHATROOM_API void kiv_chatroom_get_robots_async(int64_t room_id, int64_t timetag,
                                                    const char* reserved, kiv_chatroom_result_cb cb,
                                                    const void* user_data);

/* The constant text "{}", which must not be freed. */
KIV_CHATROOM_API const char* kiv_chatroom_query_all_robots_block(int64_t room_id,
                                                                 const char* reserved);

/* {"accid", "icon", "intro", "name", "rid", "create_timetag", "update_timetag"}, all empty or 0 for
 * an unknown robot; "" when the room is not entered; NULL when memory has run out. The caller
 * releases the text with free(). */
KIV_CHATROOM_API char* kiv_chatroom_query_robot_by_accid_block(int64_t room_id, const char* accid);

#ifdef __cplusplus
/* Runs a copy of `task` on the library's callback thread, for work that should not hold up a
 * room's thread. That thread exists from the first enter until kiv_chatroom_cleanup; at other times
 * the task is dropped. */
KIV_CHATROOM_API void kiv_sdk_docallback_async(const std::function<void()>& task);

} /* extern "C" */
#endif

#endif /* KIV_CHATROOM_H_ */
