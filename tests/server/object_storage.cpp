#include "tests/server/object_storage.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "tests/server/link_server.h"
#include "tests/server/protocol.h"
#include "tests/support/files.h"

namespace kiv_test {
namespace {

constexpr size_t kPieceSize = 256 * 1024;

std::string PathOfObject(const std::string& object) {
  return std::string("/") + ObjectStorage::kBucket + "/" + object;
}

HttpResponse Refusal(int status, const std::string& reason) {
  return {.status = status, .body = R"({"errMsg": ")" + reason + "\"}"};
}

}  // namespace

// Objects are known by their request paths.
class ObjectStorage::Store {
 public:
  explicit Store(std::string url) : url_(std::move(url)) {}

  std::string FileOf(const std::string& path) const { return folder_ / ToHex(path); }

  Tags IssueToken() {
    std::lock_guard lock(mutex_);
    const std::string number = std::to_string(uploads_.size() + 1);
    const std::string object = "object-" + number;
    const std::string token = "upload-token-" + number;
    uploads_[PathOfObject(object)].token = token;
    return {{token_tag::kObject, object},
            {token_tag::kToken, token},
            {token_tag::kBucket, kBucket},
            {token_tag::kUrl, url_ + PathOfObject(object)}};
  }

  void Intercept(Interceptor interceptor) {
    std::lock_guard lock(mutex_);
    interceptor_ = std::move(interceptor);
  }

  void Serve(HttpExchange& exchange) {
    std::unique_lock lock(mutex_);
    const Interceptor interceptor = interceptor_;
    lock.unlock();
    if (interceptor && interceptor(exchange)) return;

    const HttpRequest& request = exchange.request();
    if (request.method == "GET" && !request.query.contains("uploadContext")) {
      return SendObject(exchange);
    }
    const HttpResponse response = ServeUpload(exchange);
    while (!exchange.ReadBodyPiece().empty()) {
    }
    exchange.Respond(response);
  }

 private:
  struct Upload {
    std::string token;
    std::string context;
    uint64_t offset = 0;
  };

  HttpResponse ServeUpload(HttpExchange& exchange) {
    const HttpRequest& request = exchange.request();
    std::unique_lock lock(mutex_);
    const auto found = uploads_.find(request.path);
    if (found == uploads_.end() || found->second.token != request.Header("x-vlt-token")) {
      return Refusal(403, "wrong token");
    }
    if (request.Query("version") != "1.0") return Refusal(400, "wrong version");

    Upload upload = found->second;
    if (request.method == "POST" && request.Query("offset") == "0") {
      upload.context = "context-" + std::to_string(++context_count_);
      upload.offset = 0;
    } else if (upload.context.empty() || upload.context != request.Query("context")) {
      return Refusal(404, "unknown context");
    }
    if (request.method == "POST") {
      if (request.Query("offset") != std::to_string(upload.offset)) {
        return Refusal(400, "wrong offset");
      }
      lock.unlock();
      if (!ReceiveBlock(exchange, upload)) return Refusal(400, "short block");
      lock.lock();
      found->second = upload;
    }
    return {.body = R"({"context": ")" + upload.context + R"(", "offset": )" +
                    std::to_string(upload.offset) + "}"};
  }

  // A block counts whole or not at all.
  bool ReceiveBlock(HttpExchange& exchange, Upload& upload) const {
    const HttpRequest& request = exchange.request();
    const std::string partial = folder_ / upload.context;
    std::ofstream file(partial, std::ios::binary | std::ios::app);
    std::filesystem::resize_file(partial, upload.offset);
    uint64_t length = 0;
    for (std::string piece; !(piece = exchange.ReadBodyPiece(kPieceSize)).empty();) {
      file << piece;
      length += piece.size();
    }
    file.close();
    if (!file || std::to_string(length) != request.Header("Content-Length")) return false;
    upload.offset += length;
    if (request.Query("complete") == "true") std::filesystem::rename(partial, FileOf(request.path));
    return true;
  }

  void SendObject(HttpExchange& exchange) const {
    const HttpRequest& request = exchange.request();
    std::ifstream file(FileOf(request.path), std::ios::binary);
    if (!file) {
      exchange.Respond(Refusal(404, "no such object"));
    } else if (request.query.contains("imageView")) {
      exchange.Respond({.body = "thumbnail " + request.Query("thumbnail")});
    } else if (request.query.contains("vframe")) {
      exchange.Respond({.body = "cover " + request.Query("resize")});
    } else if (exchange.SendHead(200, std::filesystem::file_size(FileOf(request.path)))) {
      std::string piece(kPieceSize, '\0');
      while (file.read(piece.data(), std::ssize(piece)).gcount() > 0 &&
             exchange.SendBody({piece.data(), static_cast<size_t>(file.gcount())})) {
      }
    }
  }

  const std::string url_;
  const TempDir folder_;
  std::mutex mutex_;
  std::map<std::string, Upload> uploads_;
  int context_count_ = 0;
  Interceptor interceptor_;
};

ObjectStorage::ObjectStorage() { Open(); }

ObjectStorage::ObjectStorage(const Certificate& certificate) : HttpServer(certificate) { Open(); }

void ObjectStorage::Open() {
  store_ = std::make_shared<Store>(Url());
  Script("*", std::bind_front(&Store::Serve, store_));
}

void ObjectStorage::IssueTokensThrough(LinkServer& server) {
  server.On(kMiscService, misc_command::kUploadTokens, [store = store_](const Request& request) {
    Reader body(request.body);
    std::vector<Tags> tokens(body.U32());
    const std::string survival_time = TagText(body.Map(), token_tag::kSurvivalTime);
    for (Tags& token : tokens) {
      token = store->IssueToken();
      if (!survival_time.empty()) token[token_tag::kSurvivalTime] = survival_time;
    }
    request.Reply(kSuccess, Writer().Maps(tokens));
  });
}

Tags ObjectStorage::IssueToken() { return store_->IssueToken(); }

std::string ObjectStorage::WholeUploadUrl(const Tags& token) const {
  return Url(PathOfObject(token.at(token_tag::kObject))) + "?version=1.0&offset=0&complete=true";
}

std::string ObjectStorage::Put(const std::string& object, std::string_view content) {
  WriteFile(store_->FileOf(PathOfObject(object)), content);
  return Url(PathOfObject(object));
}

std::string ObjectStorage::FileOf(const std::string& url) const {
  const size_t path = url.find(PathOfObject(""));
  return store_->FileOf(path == url.npos ? "" : url.substr(path, url.find('?') - path));
}

std::string ObjectStorage::ContentOf(const std::string& url) const { return ReadFile(FileOf(url)); }

void ObjectStorage::Intercept(Interceptor interceptor) {
  store_->Intercept(std::move(interceptor));
}

}  // namespace kiv_test
