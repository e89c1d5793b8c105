/*
 * Answers requests as a chat service does, but spoils a part of them by the roll of dice. Mistreat
 * sees a request first and passes it to Handle, directly or by way of MistreatReply, BreakLink or
 * Kick. These set the damage in the thread-local this_link, where DamagingStream finds it when the
 * same thread writes the reply. File transfers go through MistreatTransfer instead. Kicks and
 * damaged acknowledgements are noted before the bytes go out, so that nobody sees the mishap ahead
 * of the note.
 */
#include "tests/e2e/chaos/hostile_service.h"

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/files.h"

namespace kiv_test {
namespace {

constexpr uint16_t kTooFrequent = 416;
constexpr uint16_t kRefusals[] = {302, 398, 399, 403, 404, 408, 414, kTooFrequent, 500, 13002};

enum class Damage { kNone, kBody, kAnyByte, kCut };

// Each link has a thread of its own.
struct LinkState {
  Climate climate = Climate::kRough;
  Damage damage = Damage::kNone;  // Done to all that the thread writes, to any link of its room.
  // Put off whole: Handle has not seen them, so their effects come late along with their replies.
  std::vector<Request> held;
};
thread_local LinkState this_link;

// Under a stream cipher a changed byte on the wire is a changed byte of the packet.
class DamagingStream final : public Stream {
 public:
  DamagingStream(std::shared_ptr<Stream> wire, Dice& dice) : wire_(std::move(wire)), dice_(dice) {}

  size_t Read(char* buffer, size_t size) override { return wire_->Read(buffer, size); }
  void Close() override { wire_->Close(); }
  void Reset() override { wire_->Reset(); }

  bool Write(std::string_view packet) override {
    // Changes from byte 10 on spare the header, so the packet can still be told from the next. One
    // of 10 bytes or fewer goes out as it is.
    constexpr size_t kLongestHeader = 10;
    std::string bytes(packet);
    switch (this_link.damage) {
      case Damage::kNone:
        return WriteInPieces(bytes);
      case Damage::kBody:
        ChangeByte(bytes, kLongestHeader);
        return WriteInPieces(bytes);
      case Damage::kAnyByte:
        ChangeByte(bytes, 0);
        break;
      case Damage::kCut:
        // Of 8 bytes 0 to 7 are left, so a cut packet is never whole. An empty one must not get
        // here, as Below divides by its limit.
        bytes.resize(dice_.Below(bytes.size()));
    }
    // The framing is lost, and only a heartbeat would find that out.
    WriteInPieces(bytes);
    Close();
    return false;
  }

 private:
  void ChangeByte(std::string& bytes, size_t first) {
    if (bytes.size() <= first) return;
    // An XOR with 1 to 255, never 0, so the byte is sure to change.
    bytes[first + dice_.Below(bytes.size() - first)] ^= static_cast<char>(1 + dice_.Below(255));
  }

  bool WriteInPieces(std::string_view bytes) {
    while (bytes.size() > 1 && dice_.OneIn(4)) {
      const size_t size = 1 + dice_.Below(bytes.size() - 1);
      wire_->Write(bytes.substr(0, size));
      bytes.remove_prefix(size);
      std::this_thread::yield();
    }
    return wire_->Write(bytes);
  }

  const std::shared_ptr<Stream> wire_;
  Dice& dice_;
};

bool IsRoomCommand(const Request& request, uint8_t command) {
  return (request.service == kRoomService || request.service == kV2RoomService) &&
         request.command == command;
}

void Dawdle(Dice& dice) { std::this_thread::sleep_for(std::chrono::milliseconds(dice.Below(20))); }

}  // namespace

HostileService::HostileService(Dice& dice)
    : ChatService({.transport =
                       [&dice](std::shared_ptr<Stream> wire) {
                         return std::make_shared<DamagingStream>(std::move(wire), dice);
                       },
                   .record = false}),
      dice_(dice) {
  storage_.Intercept(std::bind_front(&HostileService::MistreatTransfer, this));
  OnAny(std::bind_front(&HostileService::Mistreat, this));
}

void HostileService::Handle(const Request& request) {
  if (request.service == kMiscService && request.command == misc_command::kUploadTokens) {
    std::vector<Tags> tokens(Reader(request.body).U32());
    for (Tags& token : tokens) token = storage_.IssueToken();
    return request.Reply(kSuccess, Writer().Maps(tokens));
  }
  // Counted before the command runs, so the count is up by the time the member hears of the kick.
  if (IsRoomCommand(request, room_command::kKickMember)) ++kick_count_;
  ChatService::Handle(request);
}

void HostileService::Mistreat(const Request& request) {
  if (IsRoomCommand(request, room_command::kEnter)) {
    this_link.climate = ClimateOf(TagNumber(ReadLogin(request).login, login_tag::kRoomId));
  }
  // The held requests run in the order they came, ahead of the new one. While the service is
  // hostile, one request in four lets them go; later each does.
  if (!hostile_ || dice_.OneIn(4)) {
    for (const Request& held : std::exchange(this_link.held, {})) Handle(held);
  }
  if (!hostile_) return Handle(request);

  if (dice_.OneIn(20)) PushOddity(*request.link);
  // Logins and exits are rare, and have the most ways to go wrong.
  const bool turning_point =
      IsRoomCommand(request, room_command::kEnter) || IsRoomCommand(request, room_command::kExit);
  const uint64_t rarity = turning_point ? 8 : 60;
  // An enter in a wild room loses its link one time in 8 and is kicked in one of 8 of the rest,
  // about 11 in 100. For most commands both use 1 in 60.
  if (this_link.climate >= Climate::kStormy && dice_.OneIn(rarity)) return BreakLink(request);
  if (this_link.climate == Climate::kWild && dice_.OneIn(rarity)) return Kick(request);
  dice_.OneIn(4) ? MistreatReply(request) : Handle(request);
}

void HostileService::MistreatReply(const Request& request) {
  switch (dice_.Below(6)) {
    case 0:
      Dawdle(dice_);
      return Handle(request);
    case 1:
      // Nothing follows an exit that would bring its reply.
      if (IsRoomCommand(request, room_command::kExit)) return Handle(request);
      // A later request on this link has to release it. If the link goes first, the list goes with
      // the thread and the request is never handled.
      return this_link.held.push_back(request);
    case 2:
      return request.Reply(dice_.Pick(kRefusals), Writer().U64(/*wait_ms=*/dice_.Below(20)));
    case 3:
      // Runs twice, so the effects are repeated as well as the reply.
      Handle(request);
      return Handle(request);
    case 4:
      NoteDamage(request);
      return request.Reply(kSuccess, RandomBytes(dice_.Below(12), dice_.Below(1000)));
    default:
      NoteDamage(request);
      this_link.damage = Damage::kBody;
      Handle(request);
      this_link.damage = Damage::kNone;
  }
}

void HostileService::BreakLink(const Request& request) {
  constexpr Damage kDamages[] = {Damage::kNone, Damage::kAnyByte, Damage::kCut};
  if (dice_.OneIn(2)) {
    // Noted even if kNone comes up, since the link is lost right after and may take the reply with
    // it.
    NoteDamage(request);
    this_link.damage = dice_.Pick(kDamages);
    // A changed header byte can make another command read as a kick.
    if (this_link.damage == Damage::kAnyByte) ++kick_count_;
    Handle(request);
    this_link.damage = Damage::kNone;
  }
  dice_.OneIn(2) ? request.link->Close() : request.link->Reset();
}

void HostileService::Kick(const Request& request) {
  // One kick in two follows the reply, one in four comes before it, and one in four leaves the
  // request without any.
  const bool answers_first = dice_.OneIn(2);
  if (answers_first) Handle(request);
  ++kick_count_;
  request.link->Push(kRoomService, room_command::kKicked,
                     Writer().U32(1 + dice_.Below(5)).Text("out"));
  if (!answers_first && dice_.OneIn(2)) Handle(request);
  request.link->Close();
}

void HostileService::PushOddity(LinkConnection& link) {
  constexpr uint8_t kPushes[] = {room_command::kMessage, room_command::kTagsChanged,
                                 room_command::kRoomInfo};
  const std::string body =
      dice_.OneIn(2) ? RandomBytes(dice_.Below(40), dice_.Below(1000))
                     : Writer().Map({{1, R"(["red"])"},
                                     {message_tag::kType, std::to_string(dice_.Below(12))},
                                     {message_tag::kAttachment, R"({"id": 301, "data": 1})"}});
  dice_.OneIn(2) ? link.Push(kRoomService, dice_.Pick(kPushes), body)
                 : link.Relay(kRoomService, dice_.Pick(kPushes), body);
}

// True means that the exchange has been dealt with here; false leaves it to the storage. Of 12
// transfers, on average 3 are spoiled, 1 is late and 8 are left alone.
bool HostileService::MistreatTransfer(HttpExchange& exchange) {
  if (!hostile_) return false;
  switch (dice_.Below(12)) {
    case 0:
      exchange.Reset();
      return true;
    case 1:
      exchange.ReadBody();
      exchange.Respond({.status = dice_.OneIn(2) ? 200 : 500, .body = "{]"});
      return true;
    case 2:
      exchange.SendHead(200, 1000);
      exchange.SendBody("a part");
      Dawdle(dice_);
      return true;
    case 3:
      Dawdle(dice_);
      return false;
    default:
      return false;
  }
}

void HostileService::NoteDamage(const Request& request) {
  // Only messages are looked up by client id, so damage to other replies leaves no note.
  if (!IsRoomCommand(request, room_command::kSendMessage)) return;
  std::lock_guard lock(damaged_mutex_);
  damaged_acks_.insert(TagText(request.tags(), message_tag::kClientId));
}

bool HostileService::HasDamagedAckOf(const std::string& client_id) const {
  std::lock_guard lock(damaged_mutex_);
  return damaged_acks_.contains(client_id);
}

}  // namespace kiv_test
