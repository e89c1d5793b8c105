/*
 * Keeps the state that an instance's parts share and guards it with one lock. Plain values are
 * copied out and swapped in through read() and replace(), while options and enter parameters sit
 * behind shared pointers that are exchanged, not edited, so a reader keeps the set it got. The
 * login's start time, attempt count and keeping flag decide which link address comes next and how
 * long a step may take. At the end of the instance, releaseResources() lets go of what could keep
 * other objects alive.
 */
#include "kiv_chatroom/v2_impl/context/context.h"

#include <algorithm>

#include "core/runtime/kiv_core.h"
#include "core_basics/ntp_clock.h"
#include "kiv_chatroom/v2_impl/antispam/client_antispam.h"
#include "kiv_chatroom/v2_impl/context/instance_threads.h"
#include "resilix/resilix_environment.h"
#include "statistics/stat_reporter.h"

namespace v2 {
namespace {

constexpr const char* kDefaultStorageScenes[] = {"kiv_default_profile_icon",
                                                 V2KIV_STORAGE_SCENE_DEFAULT_IM,
                                                 "kiv_system_vlt_scene", "kiv_security"};

// A value that is set but empty still overwrites: an empty announcement clears the old one, an
// unset one leaves it.
template <typename Field>
void assignIfSet(Field& field, const kstd::optional<Field>& value) {
  if (value) field = *value;
}

}  // namespace

// Members are built in the order of their declaration in the class, so dispatcher_ is ready when
// messageLists_ takes it.
V2KIVChatroomContext::V2KIVChatroomContext(uint32_t instanceId,
                                           std::weak_ptr<base::core::IKivCore> core,
                                           V2KIVInitOption option)
    : instanceId_(instanceId),
      core_(std::move(core)),
      dispatcher_(instanceId),
      messageLists_(std::make_shared<MessageListStock>(dispatcher_)),
      miscThread_(findInstanceThread(instanceId, base::core::CoreThread::kMisc)),
      antispam_(std::make_unique<ClientAntispam>(instanceId)),
      initOption_(std::make_shared<V2KIVInitOption>(std::move(option))),
      enterParams_(std::make_shared<V2KIVChatroomEnterParams>()),
      customAttachmentParsers_(std::make_shared<CustomAttachmentParsers>()) {
  for (const char* name : kDefaultStorageScenes) addStorageScene({name, 0});
}

// Defined here, where ClientAntispam is a complete type, as the unique_ptr member must be able to
// delete it.
V2KIVChatroomContext::~V2KIVChatroomContext() = default;

void V2KIVChatroomContext::releaseResources() {
  // Goes first, because each replace() takes the lock anew: a listener that arrives between two of
  // these steps finds the flag set and is not kept.
  replace(released_, true);
  replace(cdnMessagePuller_, nullptr);
  replace(storage_, nullptr);
  replace(chatroomClientListeners_, {});
  replace(chatroomListeners_, {});
  replace(chatroomQueueListeners_, {});
  // Fresh empty objects in place of null, since getDynamicLinkTimeout(), for one, reads through
  // enterParams_ without a test.
  replace(customAttachmentParsers_, std::make_shared<CustomAttachmentParsers>());
  replace(enterParams_, std::make_shared<V2KIVChatroomEnterParams>());
}

std::shared_ptr<qz_resilix::IQZResilixObject> V2KIVChatroomContext::getResilixObject() const {
  const auto core = core_.lock();
  // A core that has gone and a core without an object both come out as id 0, hence as null.
  const uint32_t id = core ? core->GetResilixObjectId() : 0;
  return id != 0 ? qz_resilix::ResilixEnvironment::GetResilixObject(id) : nullptr;
}

std::shared_ptr<qz_resilix::IQZResilixService> V2KIVChatroomContext::getFcsChannel() const {
  const auto object = getResilixObject();
  return object ? object->GetService(qz_resilix::ServiceType::kFileChannel) : nullptr;
}

kstd::optional<V2KIVError> V2KIVChatroomContext::getLoginError() const { return read(loginError_); }

void V2KIVChatroomContext::setLoginError(kstd::optional<V2KIVError> error) {
  replace(loginError_, std::move(error));
}

std::shared_ptr<const V2KIVInitOption> V2KIVChatroomContext::getInitOption() const {
  return read(initOption_);
}

void V2KIVChatroomContext::setInitOption(V2KIVInitOption option) {
  replace(initOption_, std::make_shared<V2KIVInitOption>(std::move(option)));
}

std::shared_ptr<const V2KIVChatroomEnterParams> V2KIVChatroomContext::getEnterParams() const {
  return read(enterParams_);
}

void V2KIVChatroomContext::setEnterParams(V2KIVChatroomEnterParams params) {
  kiv_statistics::GetStatReporter().SetUserId(params.accountId.c_str());
  replace(enterParams_, std::make_shared<V2KIVChatroomEnterParams>(std::move(params)));
}

std::string V2KIVChatroomContext::getRoomId() const { return read(roomId_); }

void V2KIVChatroomContext::setRoomId(std::string roomId) { replace(roomId_, std::move(roomId)); }

// Leaves reloginCount as it is, so the new list is read from the current attempt on, not from its
// start.
void V2KIVChatroomContext::setLinkAddresses(std::vector<LinkAddress> addresses) {
  replace(linkAddresses_, std::move(addresses));
}

std::optional<LinkAddress> V2KIVChatroomContext::getCurrentLinkAddress() const {
  std::lock_guard lock(mutex_);
  const size_t attempt = login_.reloginCount;
  // Also keeps the modulo below from dividing by zero. With three addresses, attempt 3 gives none
  // during a first login, but the first address again (3 % 3 = 0) once the room has been entered.
  if (linkAddresses_.empty()) return std::nullopt;
  if (!login_.loginKeepingState && attempt >= linkAddresses_.size()) return std::nullopt;
  return linkAddresses_[attempt % linkAddresses_.size()];
}

uint64_t V2KIVChatroomContext::getDynamicLinkTimeout() const {
  // An attempt with less time than this has no chance.
  constexpr uint64_t kMarginMs = 100;
  std::lock_guard lock(mutex_);
  const uint64_t linkTimeout = initOption_->linkOption.linkTimeout;
  if (login_.loginKeepingState) return linkTimeout;
  // With a timeout of 60000 and 40000 elapsed, used is 40100 and 19900 remain, which wins over a
  // link timeout of 30000. At 59950 elapsed, used is 60050, and the test below answers 0 where the
  // unsigned subtraction would wrap round.
  const uint64_t used = NTPClock::GetLocalTimetick() - login_.loginStartTime + kMarginMs;
  return used > enterParams_->timeout ? 0 : std::min(linkTimeout, enterParams_->timeout - used);
}

V2KIVChatroomInfo V2KIVChatroomContext::getChatroomInfo() const { return read(chatroomInfo_); }

void V2KIVChatroomContext::setChatroomInfo(V2KIVChatroomInfo info) {
  replace(chatroomInfo_, std::move(info));
}

void V2KIVChatroomContext::updateChatroomInfo(const V2KIVChatroomUpdateParams& params) {
  // Held over all the fields, so that a reader gets the room's record from before the change or
  // after it, not a mix.
  std::lock_guard lock(mutex_);
  assignIfSet(chatroomInfo_.roomName, params.roomName);
  assignIfSet(chatroomInfo_.announcement, params.announcement);
  assignIfSet(chatroomInfo_.liveUrl, params.liveUrl);
  assignIfSet(chatroomInfo_.serverExtension, params.serverExtension);
  // The room's record holds the mode signed, a change unsigned.
  if (params.queueLevelMode) {
    chatroomInfo_.queueLevelMode = static_cast<int32_t>(*params.queueLevelMode);
  }
}

void V2KIVChatroomContext::increaseOnlineUserCount() {
  std::lock_guard lock(mutex_);
  ++chatroomInfo_.onlineUserCount;
}

void V2KIVChatroomContext::decreaseOnlineUserCount() {
  std::lock_guard lock(mutex_);
  if (chatroomInfo_.onlineUserCount > 0) --chatroomInfo_.onlineUserCount;
}

void V2KIVChatroomContext::setChatroomChatBanned(bool banned) {
  replace(chatroomInfo_.chatBanned, banned);
}

V2KIVChatroomMember V2KIVChatroomContext::getSelfMember() const { return read(selfMember_); }

void V2KIVChatroomContext::setSelfMember(V2KIVChatroomMember member) {
  replace(selfMember_, std::move(member));
}

void V2KIVChatroomContext::setChatroomTags(kstd::vector<kstd::string> tags) {
  replace(selfMember_.tags, std::move(tags));
}

bool V2KIVChatroomContext::containsTag(std::string_view tag) const {
  std::lock_guard lock(mutex_);
  return std::ranges::any_of(selfMember_.tags, [&](const kstd::string& own) { return own == tag; });
}

void V2KIVChatroomContext::addStorageScene(V2KIVStorageScene scene) {
  // The name is copied out first, as the scene is moved in the call below.
  std::string name = kstd::toStdString(scene.sceneName);
  std::lock_guard lock(mutex_);
  storageScenes_.insert_or_assign(std::move(name), std::move(scene));
}

std::optional<V2KIVStorageScene> V2KIVChatroomContext::getStorageScene(
    std::string_view name) const {
  std::lock_guard lock(mutex_);
  const auto found = storageScenes_.find(name);
  if (found == storageScenes_.end()) return std::nullopt;
  return found->second;
}

V2KIVChatroomContext::StorageScenes V2KIVChatroomContext::getStorageSceneList() const {
  return read(storageScenes_);
}

// The caller's pointer keeps the storage alive even if the context lets go of it meanwhile.
std::shared_ptr<V2KIVChatroomStorage> V2KIVChatroomContext::getStorage() const {
  return read(storage_);
}

std::shared_ptr<V2KIVChatroomCdnMessagePuller> V2KIVChatroomContext::getCdnMessagePuller() const {
  return read(cdnMessagePuller_);
}

}  // namespace v2
