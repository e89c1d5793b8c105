/*
 * Runs the benchmark's room operations through the object interface. The constructor initialises
 * the SDK and prepares the enter parameters and listener that the rooms share. Enter, Send, Upload
 * and Download each pass their call to answered_.Await, and the success callback adds to that same
 * tally, whichever room it belongs to. Incoming messages go to `received` instead, and failure
 * callbacks end the process.
 */
#include <kiv/v2/chatroom.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "bench/clients.h"

namespace kiv_bench {
namespace {

// _Exit skips destructors and exit handlers, so this can run on a callback thread while other
// threads are busy.
[[noreturn]] void GiveUp(const v2::V2KIVError& error) {
  std::fprintf(stderr, "bench: the object interface answered %u\n", error.code);
  std::_Exit(EXIT_FAILURE);
}

// One instance for each room.
class V2Client final : public Client {
 public:
  explicit V2Client(const ClientSettings& settings) {
    v2::V2KIVInitOption option;
    option.appkey = "bench";
    option.appDataPath = settings.data_folder.c_str();
    option.basicOption.sdkLogLevel = settings.log_level;
    option.basicOption.useHttps = false;
    auto& server = option.privateServerOption.emplace();
    server.asymmetricEncryptionKeyA = settings.server.key_modulus().c_str();
    server.asymmetricEncryptionKeyB = "10001";
    server.defaultVltUploadAddress = settings.server.storage_url().c_str();
    if (const auto error = v2::chatroomSdk().init(option)) GiveUp(*error);

    params_.accountId = kAccount;
    params_.token = "secret";
    params_.linkProvider = [address = settings.server.link_address()](auto&&...) {
      return kstd::vector<kstd::string>{address.c_str()};
    };
    // Counts messages, not calls: a batch of 3 adds 3.
    listener_.onReceiveMessages = [this](const auto& messages) { received.Add(messages.size()); };
  }

  void Enter(uint64_t room) override {
    auto& instance = instances_[room] = v2::chatroomSdk().newInstance();
    // Added before the enter call, so the listener is in place when the first message arrives.
    instance->getChatroomService()->addChatroomListener(listener_);
    answered_.Await(
        1, [&] { instance->enter(std::to_string(room).c_str(), params_, Answered(), GiveUp); });
  }

  // The room must have been entered: operator[] would insert a null pointer for an unknown one.
  void Send(uint64_t room, const std::string& text) override {
    answered_.Await(1, [&] {
      instances_[room]->getChatroomService()->sendMessage(
          *v2::messageCreator().createTextMessage(text.c_str()), {}, Answered(), GiveUp, {});
    });
  }

  std::string Upload(uint64_t room, const std::string& path) override {
    std::string url;
    answered_.Await(1, [&] {
      instances_[room]->getStorageService()->uploadFile({"bench", {path.c_str()}},
                                                        [&](const kstd::string& address) {
                                                          // Set before Add, since `url` is a local that the
                                                          // waiting thread returns.
                                                          url = address.c_str();
                                                          answered_.Add();
                                                        },
                                                        GiveUp, {});
    });
    return url;
  }

  void Download(uint64_t room, const std::string& url, const std::string& path) override {
    answered_.Await(1, [&] {
      instances_[room]->getStorageService()->downloadFile(url.c_str(), path.c_str(), Answered(),
                                                          GiveUp, {});
    });
  }

  void Leave(uint64_t room) override {
    // The extracted node is a temporary that keeps the instance alive until destroyInstance has
    // returned.
    v2::chatroomSdk().destroyInstance(instances_.extract(room).mapped()->getInstanceId());
  }

 private:
  struct Counter {
    Tally* tally;
    // Accepts and ignores whatever arguments come, so one type fits success callbacks of different
    // signatures.
    void operator()(const auto&...) const { tally->Add(); }
  };
  Counter Answered() { return {&answered_}; }

  v2::V2KIVChatroomEnterParams params_;
  v2::V2KIVChatroomListener listener_;
  std::map<uint64_t, kstd::shared_ptr<v2::V2KIVChatroomClient>> instances_;
  Tally answered_;
};

}  // namespace

std::unique_ptr<Client> MakeV2Client(const ClientSettings& settings) {
  return std::make_unique<V2Client>(settings);
}

}  // namespace kiv_bench
