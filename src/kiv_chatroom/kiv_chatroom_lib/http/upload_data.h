#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace kiv_chatroom {

struct UploadCompletedCallbackParam;

// Sizes are in bytes, and speeds in bytes a second.
struct UploadProgressCallbackParam {
  int64_t uploaded = 0;
  int64_t total = 0;
  std::string id;
};

struct UploadSpeedCallbackParam {
  int64_t speed = 0;
  std::string id;
};

// About the reply to one block.
struct UploadTransferInfoCallbackParam {
  int64_t download_speed = 0;
  int64_t download_size = 0;
  std::string id;
};

// What HttpManager is to upload, and how.
struct UploadData {
  static constexpr uint32_t kNotSet = UINT32_MAX;
  static constexpr uint32_t kDefaultRetryTimes = 2;

  // Starts at the manager's current gear.
  UploadData();

  // Chooses the lowest gear, or one that suits `file_size`; never one above the manager's.
  void InitGear(bool from_zero);
  // Sets `begin_gear`, held within the table, and its `block_size`.
  void SetGear(int32_t gear);
  void ResetRetryTimes() { max_retry_times = kDefaultRetryTimes; }

  // With a `context`, goes on from the offset that `context_url` tells.
  bool resume = false;
  std::string bucket;
  std::string object;
  std::string context;       // The storage's name for the upload, from its first reply.
  std::string header_token;  // Sent only as far as `headers` holds it too.
  std::string file_path;
  std::string id;   // Comes back in every callback.
  std::string url;  // Of the blocks, with a query.
  std::string context_url;
  std::string custom_config;  // A JSON object that may set "timeout", "low_limit" and "low_time".
  std::map<std::string, std::string> headers;
  std::string md5;           // Computed when empty.
  std::string content_type;  // When empty, that of `file_ext`, or else of the path's extension.
  std::string file_ext;
  std::string result_url;  // Only carried through.
  int64_t file_size = 0;
  uint32_t timeout = 30000;  // Milliseconds for each request.
  // A request is given up after `low_time` seconds below `low_limit` bytes a second.
  uint32_t low_limit = kNotSet;
  uint32_t low_time = kNotSet;
  uint32_t max_retry_times = kDefaultRetryTimes;  // For the caller: the manager never retries.
  uint64_t final_offset = 0;                      // At the end, the bytes that were confirmed.
  bool auto_gear = true;  // Shifts up after each block, and down after a failure.
  int32_t begin_gear = 0;
  uint64_t block_size = 0;

  // Each may be empty. They run on the HTTP thread; an upload that ends before its first request
  // completes on the manager's own.
  std::function<void(const UploadProgressCallbackParam&)> progress_callback;
  std::function<void(const UploadCompletedCallbackParam&)> completed_callback;
  std::function<void(const UploadSpeedCallbackParam&)> speed_callback;
  std::function<void(const UploadTransferInfoCallbackParam&)> transfer_info_callback;
};

struct UploadCompletedCallbackParam {
  int32_t http_code = 0;  // The last status, the code of a broken transfer, or 0.
  // Of the last block that was sent. The whole file is stored only if it is not also `cancelled`.
  bool success = false;
  bool cancelled = false;
  std::string body;
  UploadData data;
};

}  // namespace kiv_chatroom
