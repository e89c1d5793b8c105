#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tests/server/http_server.h"
#include "tests/server/wire.h"

namespace kiv_test {

class LinkServer;

namespace token_tag {
inline constexpr uint32_t kObject = 1;
inline constexpr uint32_t kToken = 2;
inline constexpr uint32_t kBucket = 3;
inline constexpr uint32_t kSurvivalTime = 7;
inline constexpr uint32_t kScene = 8;
inline constexpr uint32_t kUrl = 9;
}  // namespace token_tag

// Plays the object storage: it takes files in blocks, strictly by token, context and offset, and
// serves them. Objects stream to and from files in a temporary folder, so they may be of any size.
//
//   ObjectStorage storage;
//   storage.IssueTokensThrough(chat_service);
//   option.privateServerOption->defaultVltUploadAddress = storage.Url();
//   option.basicOption.useHttps = false;
//
// In place of a thumbnail or a cover it serves the text "thumbnail WxH" or "cover WxH".
class ObjectStorage : public HttpServer {
 public:
  static constexpr char kBucket[] = "bucket";

  ObjectStorage();
  // Speaks HTTPS.
  explicit ObjectStorage(const Certificate& certificate);

  // Makes the link server answer requests for upload tokens with this storage's.
  void IssueTokensThrough(LinkServer& server);
  // The token of a new object, with the address that it will have.
  Tags IssueToken();
  // Where a whole file can go in one request, for a client other than the library:
  //   curl -X POST -T FILE -H 'Expect:' -H 'x-vlt-token: TOKEN' URL
  std::string WholeUploadUrl(const Tags& token) const;

  // Stores an object and answers its address.
  std::string Put(const std::string& object, std::string_view content);
  // The file that holds the object at `url`. It exists once the upload is complete.
  std::string FileOf(const std::string& url) const;
  std::string ContentOf(const std::string& url) const;

  // Sees each request first, before its body is read. True means that it has dealt with it. An
  // empty one ends that.
  using Interceptor = std::function<bool(HttpExchange&)>;
  void Intercept(Interceptor interceptor);

 private:
  class Store;

  void Open();

  // Shared with the handlers, whose threads end after this class's members have gone.
  std::shared_ptr<Store> store_;
};

}  // namespace kiv_test
