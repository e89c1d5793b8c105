// Two users talk, and use the room's queue, through the object interface.
//
//   v2_chat HOST:PORT MODULUS      the link server, and the modulus of its RSA key in hexadecimal

#include <kiv/v2/chatroom.h>

#include <cstdio>
#include <cstdlib>
#include <semaphore>

namespace {

using Client = kstd::shared_ptr<v2::V2KIVChatroomClient>;

// Callbacks run on their instance's callback thread; this lets the main thread wait for them.
std::counting_semaphore<> step_done(0);

// Takes failed requests as well as a failed init. Ending the process also ends the main thread's
// wait on step_done, which no success callback would release.
[[noreturn]] void GiveUp(const v2::V2KIVError& error) {
  std::fprintf(stderr, "failed with %u: %s\n", error.code, error.desc.c_str());
  std::_Exit(EXIT_FAILURE);
}

// Returns once the login has succeeded. The callbacks keep the bare `account` and `address`
// pointers, so both texts must outlive the client; main passes literals and argv.
Client Enter(const char* account, const char* address) {
  Client client = v2::chatroomSdk().newInstance();

  v2::V2KIVChatroomListener listener;
  listener.onReceiveMessages = [account](const kstd::vector<v2::V2KIVChatroomMessage>& messages) {
    for (const auto& message : messages) {
      // Skipped messages must not release step_done, or a later acquire would return before its
      // own step was done.
      if (message.messageType != v2::V2KIV_MESSAGE_TYPE_TEXT) continue;
      std::printf("%s hears %s: %s\n", account, message.senderId.c_str(), message.text.c_str());
      step_done.release();
    }
  };
  client->getChatroomService()->addChatroomListener(listener);

  v2::V2KIVChatroomEnterParams params;
  params.accountId = account;
  params.token = "secret";
  params.linkProvider = [address](const kstd::string& /*room*/, const kstd::string& /*account*/) {
    return kstd::vector<kstd::string>{address};
  };
  const auto entered = [account](const v2::V2KIVChatroomEnterResult& result) {
    std::printf("%s is in \"%s\"\n", account, result.chatroom.roomName.c_str());
    step_done.release();
  };
  client->enter("7", params, entered, GiveUp);
  step_done.acquire();
  return client;
}

// Returns when the other user has heard it.
void Say(const Client& client, const char* text) {
  // The success callback is left empty because the permit comes from the receiver's listener, not
  // from the server's answer to the sender.
  client->getChatroomService()->sendMessage(*v2::messageCreator().createTextMessage(text), {}, {},
                                            GiveUp, {});
  step_done.acquire();
}

// Returns when the host's listener has seen the guest's offer, so the listener is added first.
// Here it prints "the queue gains dave: would like to speak".
void AskToSpeak(const Client& guest, const Client& host) {
  v2::V2KIVChatroomQueueListener listener;
  listener.onChatroomQueueOffered = [](const v2::V2KIVChatroomQueueElement& element) {
    std::printf("the queue gains %s: %s\n", element.key.c_str(), element.value.c_str());
    step_done.release();
  };
  host->getChatroomQueueService()->addQueueListener(listener);

  v2::V2KIVChatroomQueueOfferParams offer;
  offer.elementKey = "dave";
  offer.elementValue = "would like to speak";
  guest->getChatroomQueueService()->queueOffer(offer, {}, GiveUp);
  step_done.acquire();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s HOST:PORT MODULUS\n", argv[0]);
    return EXIT_FAILURE;
  }

  v2::V2KIVInitOption option;
  option.appkey = "demo";
  option.appDataPath = "kiv_demo_v2";
  auto& server = option.privateServerOption.emplace();
  server.asymmetricEncryptionKeyA = argv[2];
  server.asymmetricEncryptionKeyB = "10001";
  if (const auto error = v2::chatroomSdk().init(option)) GiveUp(*error);

  // Both users are in the room before the first message. Two entries, two messages and one offer
  // make five acquires, each matched by one release, so step_done is back at zero between steps.
  const Client carol = Enter("carol", argv[1]);
  const Client dave = Enter("dave", argv[1]);
  Say(carol, "Hello, Dave!");
  Say(dave, "Hello, Carol!");
  AskToSpeak(dave, carol);

  v2::chatroomSdk().uninit();
  return EXIT_SUCCESS;
}
