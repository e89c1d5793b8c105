// Changing the room and the own member.
#include "kiv_chatroom/v2_impl/protocol/requests.h"
#include "kiv_chatroom/v2_impl/services/chatroom_service.h"
#include "kiv_chatroom/v2_impl/services/service_call.h"

namespace v2 {

// Changes the room at the service first and copies the change into the context once the response
// is there.
void V2KIVChatroomServiceImpl::updateChatroomInfo(V2KIVChatroomUpdateParams updateParams,
                                                  V2KIVChatroomAntispamConfig antispamConfig,
                                                  V2KIVSuccessCallback<> success,
                                                  V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::updateChatroomInfo",
                         std::move(failure));
  KLOG_APP(
      "[V2KIVChatroomServiceImpl({0})::updateChatroomInfo] updateParams:{1}, antispamConfig:{2}",
      instanceId_, toJsonString(updateParams), toJsonString(antispamConfig));
  // At least one field has to be present. Present is enough: an empty announcement counts, and can
  // be used to clear it as far as this check goes.
  REQUIRE_OR_FAIL(call, updateParams.announcement.has_value() || updateParams.liveUrl.has_value() ||
                            updateParams.roomName.has_value() ||
                            updateParams.serverExtension.has_value());
  // Checked apart from the rest, since a name may be left out but not be empty.
  if (updateParams.roomName) REQUIRE_OR_FAIL(call, !updateParams.roomName->empty());

  UpdateChatroomInfoRequest request;
  // Copied, not moved, because the lambda below still needs the parameters when the response
  // arrives.
  request.params = updateParams;
  request.antispamConfig = std::move(antispamConfig);
  // The function runs on the response and returns nothing, so the success callback gets no value.
  // It holds the context weakly: a request that is still open doesn't keep the context alive, and
  // a response after its end changes nothing.
  call.send<UpdateChatroomInfoResponse>(
      *context_, request, std::move(success),
      [weak = context_->weak_from_this(), params = std::move(updateParams)](const EmptyResponse&) {
        if (const auto context = weak.lock()) context->updateChatroomInfo(params);
      });
}

// Unlike updateChatroomInfo it keeps no copy for the context, so the parameters can be moved into
// the request.
void V2KIVChatroomServiceImpl::updateSelfMemberInfo(
    V2KIVChatroomSelfMemberUpdateParams updateParams, V2KIVChatroomAntispamConfig antispamConfig,
    V2KIVSuccessCallback<> success, V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::updateSelfMemberInfo",
                         std::move(failure));
  KLOG_APP(
      "[V2KIVChatroomServiceImpl({0})::updateSelfMemberInfo] updateParams:{1}, antispamConfig:{2}",
      instanceId_, toJsonString(updateParams), toJsonString(antispamConfig));
  REQUIRE_OR_FAIL(call, updateParams.roomNick.has_value() || updateParams.roomAvatar.has_value() ||
                            updateParams.serverExtension.has_value());
  // The rule for the room's name again, written as one condition: no nick passes, an empty one
  // fails.
  REQUIRE_OR_FAIL(call, !updateParams.roomNick.has_value() || !updateParams.roomNick->empty());

  UpdateChatroomSelfMemberInfoRequest request;
  request.params = std::move(updateParams);
  request.antispamConfig = std::move(antispamConfig);
  call.send<UpdateChatroomSelfMemberInfoResponse>(*context_, request, std::move(success));
}

// Replaces the location as a unit, so there is no partial update as in the methods above.
void V2KIVChatroomServiceImpl::updateChatroomLocationInfo(
    V2KIVChatroomLocationConfig locationConfig, V2KIVSuccessCallback<> success,
    V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::updateChatroomLocationInfo",
                         std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::updateChatroomLocationInfo] locationConfig:{1}",
           instanceId_, toJsonString(locationConfig));
  // All four parts are needed. One that tests false refuses the call.
  REQUIRE_OR_FAIL(call, locationConfig.distance && locationConfig.locationInfo.x &&
                            locationConfig.locationInfo.y && locationConfig.locationInfo.z);

  UpdateChatroomLocationInfoRequest request;
  request.locationConfig = std::move(locationConfig);
  call.send<UpdateChatroomLocationInfoResponse>(*context_, request, std::move(success));
}

// Either kind of tags can be changed without the other, but a call that has neither is refused.
void V2KIVChatroomServiceImpl::updateChatroomTags(V2KIVChatroomTagsUpdateParams updateParams,
                                                  V2KIVSuccessCallback<> success,
                                                  V2KIVFailureCallback failure) {
  const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::updateChatroomTags",
                         std::move(failure));
  KLOG_APP("[V2KIVChatroomServiceImpl({0})::updateChatroomTags] updateParams:{1}", instanceId_,
           toJsonString(updateParams));
  REQUIRE_OR_FAIL(call, updateParams.tags.has_value() || updateParams.notifyTargetTags.has_value());

  UpdateChatroomTagsRequest request;
  // A copy again, as the tags are moved into the lambda below.
  request.params = updateParams;
  call.send<UpdateChatroomTagsResponse>(
      *context_, request, std::move(success),
      [weak = context_->weak_from_this(),
       tags = std::move(updateParams.tags)](const EmptyResponse&) {
        const auto context = weak.lock();
        // With notifyTargetTags alone the check above passes and the request goes out, but `tags`
        // is empty here and the context keeps its present tags. A list that is present but empty
        // does replace them.
        if (context && tags) context->setChatroomTags(*tags);
      });
}

}  // namespace v2
