/*
 * Sets the gear of an upload, and with it the block size, from the manager's current gear and the
 * file's size.
 */
#include "kiv_chatroom/kiv_chatroom_lib/http/upload_data.h"

#include <algorithm>

#include "kiv_chatroom/kiv_chatroom_lib/http/http_manager.h"
#include "resilix/block_upload.h"

namespace kiv_chatroom {
namespace {

using qz_resilix::BlockSizeOfGear;
using qz_resilix::kTopGear;

constexpr int32_t kSmallFileGear = 4;

// The highest gear whose block the file fills.
int32_t GearForSize(int64_t size) {
  // The floor holds even for a file smaller than that gear's block.
  int32_t gear = kSmallFileGear;
  while (gear < kTopGear && size >= static_cast<int64_t>(BlockSizeOfGear(gear + 1))) ++gear;
  return gear;
}

}  // namespace

UploadData::UploadData() { SetGear(HttpManager::GetInstance()->current_gear()); }

void UploadData::InitGear(bool from_zero) {
  const int32_t gear = from_zero ? 0 : GearForSize(file_size);
  // A file that suits gear 4 still starts at 2 while the manager stands at 2.
  SetGear(std::min(gear, HttpManager::GetInstance()->current_gear()));
}

void UploadData::SetGear(int32_t gear) {
  begin_gear = std::clamp(gear, 0, kTopGear);
  block_size = BlockSizeOfGear(begin_gear);
}

}  // namespace kiv_chatroom
