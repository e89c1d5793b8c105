/*
 * Plays nine members of chat rooms through the object interface. Act picks a seat and ActAs a call
 * for its member; answers and events come back through React, which may make further calls from
 * inside the callback. Calls that promise an answer are opened in the stage's ledger before they
 * are made, together with the excuse that would let them go unanswered. Replace puts a new member
 * in a seat while the former one is being destroyed and still called, so members are kept until
 * the application ends.
 */
#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kiv/v2/chatroom.h"
#include "tests/e2e/chaos/application.h"

namespace kiv_test {
namespace {

using namespace v2;
using std::memory_order_relaxed;
using Call = Ledger::Call;

constexpr size_t kSeatCount = 9;

// An instance, and what has been done to it.
struct Member {
  // Made with the member, so the library must have been initialised first.
  kstd::shared_ptr<V2KIVChatroomClient> client = chatroomSdk().newInstance();
  uint64_t room = 0;
  std::string account;
  std::atomic<bool> has_link = false;
  std::atomic<bool> doomed = false;  // Its destruction has begun.
  std::atomic<int> exits = 0;        // Counted when the call has returned.
  int entries = 0;                   // Callback thread.
};

// The arguments of an operation.
struct With {
  // The references last only for the call of `make`; what a callback needs has to be copied.
  V2KIVChatroomService& room;
  V2KIVChatroomQueueService& queue;
  V2KIVStorageService& storage;
  const std::string& file;
  const std::string& url;
  const std::string& save_path;
  const std::string& task_id;  // Few, so that cancellations and duplicates meet their transfers.
  std::function<void(bool)> answer;

  // Converts to any success callback.
  auto ok() const {
    return [answer = answer](const auto&...) { answer(true); };
  }
  V2KIVFailureCallback fail() const {
    return [answer = answer](const V2KIVError&) { answer(false); };
  }
  V2KIVProgressCallback progress() const {
    return [](uint32_t percentage) { EXPECT_LE(percentage, 100u); };
  }

  V2KIVChatroomMessage FileMessage() const {
    V2KIVChatroomMessage message = *messageCreator().createFileMessage(file, "", "");
    // Each call builds a new message, so this id is what lets a cancellation find the upload of an
    // earlier one.
    message.messageClientId = task_id;
    return message;
  }
  template <typename Attachment>
  kstd::shared_ptr<V2KIVMessageAttachment> Stored() const {
    const auto attachment = kstd::make_shared<Attachment>();
    attachment->url = url;
    // Not a digest of the data, but one of the member's two task ids, so that several requests
    // share it.
    attachment->md5 = task_id;
    return attachment;
  }
};

struct Operation {
  const char* name;
  void (*make)(const With& w);
};

// Has three rows in the table, so Pick takes it three times as often as any other operation.
void SendText(const With& w) {
  w.room.sendMessage(*messageCreator().createTextMessage("hello"), {.clientAntispamEnabled = true},
                     w.ok(), w.fail(), {});
}

// clang-format off
const Operation kOperations[] = {
  {"send a text", SendText},
  {"send a text", SendText},
  {"send a text", SendText},
  {"send a custom message", [](auto& w) {
     w.room.sendMessage(*messageCreator().createCustomMessage("x"), {}, w.ok(), w.fail(), {}); }},
  {"send a file", [](auto& w) {
     w.room.sendMessage(w.FileMessage(), {}, w.ok(), w.fail(), w.progress()); }},
  {"cancelMessageAttachmentUpload", [](auto& w) {
     w.room.cancelMessageAttachmentUpload(w.FileMessage(), w.ok(), w.fail()); }},
  {"getMemberListByOption", [](auto& w) { w.room.getMemberListByOption({}, w.ok(), w.fail()); }},
  {"getMessageList", [](auto& w) { w.room.getMessageList({.limit = 5}, w.ok(), w.fail()); }},
  {"a wrong argument", [](auto& w) { w.room.getMessageList({.limit = 0}, w.ok(), w.fail()); }},
  {"updateMemberRole", [](auto& w) { w.room.updateMemberRole("bob", {}, w.ok(), w.fail()); }},
  {"setMemberBlockedStatus", [](auto& w) {
     w.room.setMemberBlockedStatus("bob", false, "", w.ok(), w.fail()); }},
  {"setMemberChatBannedStatus", [](auto& w) {
     w.room.setMemberChatBannedStatus("bob", true, "", w.ok(), w.fail()); }},
  {"setMemberTempChatBanned", [](auto& w) {
     w.room.setMemberTempChatBanned("bob", 9, true, "", w.ok(), w.fail()); }},
  {"updateChatroomInfo", [](auto& w) {
     w.room.updateChatroomInfo({.roomName = "n"}, {}, w.ok(), w.fail()); }},
  {"updateSelfMemberInfo", [](auto& w) {
     w.room.updateSelfMemberInfo({.roomNick = "n"}, {}, w.ok(), w.fail()); }},
  {"getMemberByIds", [](auto& w) { w.room.getMemberByIds({"bob"}, w.ok(), w.fail()); }},
  {"kickMember", [](auto& w) { w.room.kickMember("bob", "", w.ok(), w.fail()); }},
  {"setTempChatBannedByTag", [](auto& w) {
     w.room.setTempChatBannedByTag({.targetTag = "x", .duration = 9}, w.ok(), w.fail()); }},
  {"getMemberListByTag", [](auto& w) {
     w.room.getMemberListByTag({.tag = "red"}, w.ok(), w.fail()); }},
  {"getMemberCountByTag", [](auto& w) { w.room.getMemberCountByTag("red", w.ok(), w.fail()); }},
  {"updateChatroomLocationInfo", [](auto& w) {
     w.room.updateChatroomLocationInfo({{1.0, 2.0, 3.0}, 4.0}, w.ok(), w.fail()); }},
  {"updateChatroomTags", [](auto& w) {
     w.room.updateChatroomTags({.tags = kstd::vector<kstd::string>{"red"}}, w.ok(), w.fail()); }},
  {"getMessageListByTag", [](auto& w) {
     w.room.getMessageListByTag({.tags = {"red"}, .limit = 5}, w.ok(), w.fail()); }},
  {"queueInit", [](auto& w) { w.queue.queueInit(9, w.ok(), w.fail()); }},
  {"queueDrop", [](auto& w) { w.queue.queueDrop(w.ok(), w.fail()); }},
  {"queueOffer", [](auto& w) { w.queue.queueOffer({"k", "v"}, w.ok(), w.fail()); }},
  {"queuePoll", [](auto& w) { w.queue.queuePoll("", w.ok(), w.fail()); }},
  {"queuePeek", [](auto& w) { w.queue.queuePeek(w.ok(), w.fail()); }},
  {"queueList", [](auto& w) { w.queue.queueList(w.ok(), w.fail()); }},
  {"queueBatchUpdate", [](auto& w) {
     w.queue.queueBatchUpdate({{"k", "w"}}, true, "", w.ok(), w.fail()); }},
  {"uploadFile", [](auto& w) {
     w.storage.uploadFile({w.task_id, {w.file}}, w.ok(), w.fail(), w.progress()); }},
  {"cancelUploadFile", [](auto& w) { w.storage.cancelUploadFile({w.task_id}, w.ok(), w.fail()); }},
  {"downloadFile", [](auto& w) {
     w.storage.downloadFile(w.url, w.save_path, w.ok(), w.fail(), w.progress()); }},
  {"cancelDownloadFile", [](auto& w) { w.storage.cancelDownloadFile(w.url, w.ok(), w.fail()); }},
  {"shortUrlToLong", [](auto& w) { w.storage.shortUrlToLong(w.url, w.ok(), w.fail()); }},
  {"downloadAttachment", [](const With& w) {
     w.storage.downloadAttachment(
         {.attachment = w.Stored<V2KIVMessageFileAttachment>(), .saveAs = kstd::string(w.save_path)},
         w.ok(), w.fail(), w.progress()); }},
  {"getImageThumbUrl", [](const With& w) {
     w.storage.getImageThumbUrl(w.Stored<V2KIVMessageImageAttachment>(), {}, w.ok(), w.fail()); }},
  {"getVideoCoverUrl", [](const With& w) {
     w.storage.getVideoCoverUrl(w.Stored<V2KIVMessageVideoAttachment>(), {}, w.ok(), w.fail()); }},
};
// clang-format on

struct PassingParser : V2KIVMessageCustomAttachmentParser {
  kstd::shared_ptr<V2KIVMessageAttachment> parse(int32_t, const kstd::string&) override {
    return nullptr;
  }
};

class V2Application final : public Application {
 public:
  explicit V2Application(Stage& stage);
  ~V2Application() override;

  void Act() override;
  void MakeLastRequests() override;

 private:
  Member& NewMember(size_t seat);
  void Replace(size_t seat);
  void ActAs(Member& member);
  // What a callback does besides keeping the books.
  void React(Member& member);
  void Enter(Member& member);
  void Exit(Member& member);
  void Make(Member& member, const Operation& operation, std::string name);
  void CallWithoutAnswer(Member& member);
  static void Destroy(Member& member);

  // Must stay ahead of the members below, whose initialisers use it.
  Stage& stage_;
  Dice& dice_ = stage_.dice;
  const std::string file_ = stage_.data / "upload";
  // One URL for all members, so that downloads and their cancellations meet.
  const std::string url_ = stage_.service.storage().Put("download", RandomBytes(100'000));
  // Replace swaps these while other threads read them, so they are atomic, and they own nothing.
  std::array<std::atomic<Member*>, kSeatCount> seats_;
  std::mutex mutex_;
  // Callbacks and the threads of Replace refer to members that have lost their seat, so none is
  // freed early. The pointers keep each in place while the vector grows.
  std::vector<std::unique_ptr<Member>> members_;
  std::vector<std::jthread> destructions_;
};

V2Application::V2Application(Stage& stage) : stage_(stage) {
  WriteFile(file_, RandomBytes(20'000));
  V2KIVInitOption option{.appkey = "key", .appDataPath = stage.data.path()};
  option.basicOption.useHttps = false;
  option.basicOption.sdkLogLevel = dice_.OneIn(2) ? 6 : 3;
  option.privateServerOption =
      V2KIVPrivateServerOption{.defaultVltUploadAddress = stage.service.storage().Url(),
                               .asymmetricEncryptionKeyA = ServerKey::Default().part_a(),
                               .asymmetricEncryptionKeyB = ServerKey::Default().part_b(),
                               .asymmetricEncryptionKeyVersion = 1};
  if (const auto error = chatroomSdk().init(option)) throw std::runtime_error(error->desc.c_str());
  for (size_t seat = 0; seat < kSeatCount; ++seat) seats_[seat] = &NewMember(seat);
}

V2Application::~V2Application() {
  // Side by side, as each may take a second.
  for (Member* member : seats_) destructions_.emplace_back(Destroy, std::ref(*member));
  // Joins these threads and those that Replace began, so that every instance is destroyed before
  // the uninit.
  destructions_.clear();
  chatroomSdk().uninit();
}

void V2Application::Destroy(Member& member) {
  // Raised first, so that a call which the destruction cuts short finds its excuse in place.
  member.doomed = true;
  chatroomSdk().destroyInstance(member.client->getInstanceId());
}

Member& V2Application::NewMember(size_t seat) {
  auto owned = std::make_unique<Member>();
  Member& member = *owned;
  // Seats 0 to 8 get rooms 1 to 6 and then 1 to 3. By room % 3 that makes three members for each
  // climate: seats 2, 5 and 8, for instance, are in the rough rooms 3, 6 and 3.
  member.room = 1 + seat % 6;
  // A replacement takes the same account, so it may enter while its predecessor is still in the
  // room.
  member.account = "member" + std::to_string(seat);

  const auto react = [this, &member](const auto&...) { React(member); };
  member.client->addChatroomClientListener(
      {.onChatroomStatus =
           [this, &member](V2KIVChatroomStatus status, const auto&) {
             member.has_link.store(status >= V2KIV_CHATROOM_STATUS_CONNECTING &&
                                       status != V2KIV_CHATROOM_STATUS_EXITED,
                                   memory_order_relaxed);
             React(member);
           },
       .onChatroomEntered = [&member] { ++member.entries; },
       .onChatroomExited = react,
       .onChatroomKicked = react});
  member.client->getChatroomService()->addChatroomListener(
      {.onReceiveMessages = react, .onChatroomMemberEnter = react, .onSendMessage = react});
  member.client->getChatroomQueueService()->addQueueListener({.onChatroomQueueOffered = react});

  std::lock_guard lock(mutex_);
  members_.push_back(std::move(owned));
  return member;
}

void V2Application::Replace(size_t seat) {
  // NewMember takes the mutex itself, so it must have returned before the lock below.
  Member* former = seats_[seat].exchange(&NewMember(seat));
  std::lock_guard lock(mutex_);
  // On a thread of its own, as Replace may run in a callback and a destruction may take a second.
  destructions_.emplace_back([this, former] {
    // Calls keep coming while the instance goes, and after it has gone.
    std::jthread destruction(Destroy, std::ref(*former));
    // Up to 20 calls with pauses of 0 to 99 ms, about a second of pauses on average; the
    // destruction is joined after them.
    for (int turn = 0; turn < 20 && stage_.TakesCalls(); ++turn) {
      ActAs(*former);
      std::this_thread::sleep_for(std::chrono::milliseconds(dice_.Below(100)));
    }
  });
}

void V2Application::Act() {
  const size_t seat = dice_.Below(kSeatCount);
  // Another thread may replace the member from here on, but it stays allocated, so the reference
  // holds.
  Member& member = *seats_[seat];
  if (ClimateOf(member.room) == Climate::kWild && dice_.OneIn(80)) return Replace(seat);
  ActAs(member);
}

void V2Application::React(Member& member) {
  // Four callbacks in five do nothing, which holds down the number of calls that callbacks beget.
  if (!stage_.TakesCalls() || !dice_.OneIn(5)) return;
  dice_.OneIn(2) ? ActAs(member) : Act();
}

void V2Application::ActAs(Member& member) {
  // An enter starts a login that is under way afresh. Too many would let none finish.
  if (dice_.OneIn(member.has_link.load(memory_order_relaxed) ? 50 : 4)) return Enter(member);
  if (ClimateOf(member.room) == Climate::kWild && dice_.OneIn(50)) return Exit(member);
  if (dice_.OneIn(10)) return CallWithoutAnswer(member);
  // A member with a link in a rough room gets here in 0.98 × 0.9, or 88 of 100 turns; without a
  // link it is 0.75 × 0.9, or about 68.
  const Operation& operation = dice_.Pick(kOperations);
  Make(member, operation, operation.name + (" in V2 room " + std::to_string(member.room)));
}

void V2Application::Enter(Member& member) {
  V2KIVChatroomEnterParams params{.accountId = member.account, .token = "t"};
  // Other parameters make the instance leave first.
  if (ClimateOf(member.room) >= Climate::kStormy && dice_.OneIn(20)) params.roomNick = "other";
  params.linkProvider = [this, &member](const auto&...) {
    React(member);
    return kstd::vector<kstd::string>{stage_.service.address(), stage_.service.address()};
  };
  params.loginOption.loginExtensionProvider = [this, &member](const auto&...) {
    React(member);
    return kstd::optional<kstd::string>("extension");
  };

  // Set before the call, so that other threads turn to the lower rate of enters without waiting
  // for the first status.
  member.has_link.store(true, memory_order_relaxed);
  // Taken before the call, so an exit that returns later excuses this enter, even if that exit
  // began first.
  const int exits = member.exits;
  Call& call =
      stage_.ledger.Open("enter in V2 room " + std::to_string(member.room),
                         [&member, exits] { return member.exits > exits || member.doomed; });
  // After a success, each relogin brings another, and one failure may end that.
  const auto entries_at_success = std::make_shared<int>(-1);
  const auto success = [this, &member, &call, entries_at_success](const auto&) {
    // Starts at -1, meaning that no success stands. The first success is booked and stores the
    // entries, say 1. A relogin raises the entries to 2, so its success is passed over; one with
    // the entries still at 1 is a repeat and is booked as a second answer.
    const int before = std::exchange(*entries_at_success, member.entries);
    if (before < 0 || before == member.entries) call.Answer(true);
    React(member);
  };
  const auto failure = [this, &member, &call, entries_at_success](const V2KIVError&) {
    // After a success, the first failure is passed over and sets -1, so another failure would be
    // booked. Without a success, the failure is the answer.
    if (std::exchange(*entries_at_success, -1) < 0) call.Answer(false);
    React(member);
  };
  // Last, as a callback may come before this returns.
  member.client->enter(std::to_string(member.room), params, success, failure);
}

void V2Application::Exit(Member& member) {
  member.client->exit();
  ++member.exits;
}

void V2Application::Make(Member& member, const Operation& operation, std::string name) {
  // Only a call that has not returned when the destruction begins may go unanswered.
  const auto too_late = std::make_shared<std::atomic<bool>>(false);
  // The flag is shared because the ledger asks for the excuse long after this method has returned.
  // It stays false until the call returns, then takes the value of `doomed`: a destruction that
  // begins later excuses nothing.
  Call& call = stage_.ledger.Open(std::move(name), [too_late] { return too_late->load(); });
  // The path and the task id are temporaries that end with this statement, so the operation has to
  // copy what it keeps.
  operation.make({.room = *member.client->getChatroomService(),
                  .queue = *member.client->getChatroomQueueService(),
                  .storage = *member.client->getStorageService(),
                  .file = file_,
                  .url = url_,
                  .save_path = stage_.data / ("download" + std::to_string(dice_.Below(50))),
                  .task_id = member.account + "-task" + std::to_string(dice_.Below(2)),
                  .answer = [this, &member, &call](bool succeeded) {
                    // Booked first, as React may make calls of its own.
                    call.Answer(succeeded);
                    React(member);
                  }});
  *too_late = member.doomed.load();
}

// None of these calls takes a callback for its result, so the ledger has no part in them. They
// change listeners, parsers and the key while other threads may be using the same instance.
void V2Application::CallWithoutAnswer(Member& member) {
  V2KIVChatroomClient& client = *member.client;
  V2KIVChatroomService& room = *client.getChatroomService();
  const auto nothing = [](const auto&...) {};
  switch (dice_.Below(6)) {
    case 0:
      client.addChatroomClientListener({.onChatroomStatus = nothing});
      return client.removeChatroomClientListener({.onChatroomStatus = nothing});
    case 1:
      room.addChatroomListener({.onReceiveMessages = nothing});
      return room.removeChatroomListener({.onReceiveMessages = nothing});
    case 2: {
      const auto parser = kstd::make_shared<PassingParser>();
      room.registerCustomAttachmentParser(parser);
      return room.unRegisterCustomAttachmentParser(parser);
    }
    case 3:
      client.getStorageService()->addCustomStorageScene("scene", dice_.Below(9));
      client.getStorageService()->getStorageSceneList();
      return;
    case 4:
      client.updateAppKey(dice_.OneIn(2) ? "key" : "other key");
      return;
    default:
      client.getChatroomInfo();
      chatroomSdk().getInstanceList();
  }
}

void V2Application::MakeLastRequests() {
  const Operation drop{"", [](const With& w) { w.queue.queueDrop(w.ok(), w.fail()); }};
  // Only members that hold a seat get one. Besides being owed an answer itself, it makes the
  // service release what it holds back on that link, which is certain only after Relent.
  for (Member* member : seats_) Make(*member, drop, kLastRequest);
}

}  // namespace

// The application keeps a reference to the stage, which must outlive it.
std::unique_ptr<Application> MakeV2Application(Stage& stage) {
  return std::make_unique<V2Application>(stage);
}

}  // namespace kiv_test
