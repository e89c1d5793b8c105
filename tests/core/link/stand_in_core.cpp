/*
 * Gives tests a small core around one link service and writes down what that service reports.
 * Create starts the thread, builds the service and makes the core its callback target; from then
 * on reports land in the `events` and `packets` queues, where tests wait for them. Incoming frames
 * pass through StandInCore first, which serves the link service before recording them. Releasing
 * the pointer from Create takes the wiring apart again.
 */
#include "tests/core/link/stand_in_core.h"

#include <stdexcept>

#include "core_basics/global_config.h"
#include "core_basics/private_server_setting.h"
#include "extension/thread/thread_manager.h"

namespace kiv_test {

using base::core::DualStackRacingRecord;
using base::core::LinkFrame;

namespace {

// Code 3 with a timeout and no message gives "3 timeout"; code 2 with the message "packet error"
// gives "2 packet error". No space is left at the end when there is no message.
std::string Outcome(uint32_t code, bool timeout, const std::string& message) {
  return std::to_string(code) + (timeout ? " timeout" : "") + (message.empty() ? "" : " ") +
         message;
}

}  // namespace

void RecordingCallback::OnLinkAttempt(const std::string&, const std::string& connected_address,
                                      uint16_t, int32_t, uint32_t, uint32_t error, bool timeout,
                                      const std::string& message) {
  events.Push("attempt [" + connected_address + "] " + Outcome(error, timeout, message));
}

void RecordingCallback::OnConnect(uint32_t code) { events.Push("connect " + std::to_string(code)); }

void RecordingCallback::OnDisconnect(uint32_t code, const std::string& message, bool timeout) {
  events.Push("disconnect " + Outcome(code, timeout, message));
}

void RecordingCallback::OnReceivePacket(const kbase::Unpack& bytes) {
  Packet packet = Decode(Reader(bytes.bytes()).Text());
  // The throw comes before the push, so a poison packet never shows up in `packets`.
  if (packet.command == kPoisonCommand) throw std::runtime_error("poison");
  packets.Push(std::move(packet));
}

bool RecordingCallback::IsHeartbeatAllowed() {
  // The answer is read before the count goes up, so a test that waits for the count and then flips
  // the flag cannot change an answer already counted.
  const bool allowed = allow_heartbeats;
  ++heartbeat_questions;
  return allowed;
}

void RecordingCallback::OnPingTimeout(const std::string&, uint16_t, uint32_t max_attempts,
                                      uint32_t attempt) {
  events.Push("ping " + std::to_string(attempt) + "/" + std::to_string(max_attempts));
}

std::shared_ptr<StandInCore> StandInCore::Create(const base::core::LinkConfig& config,
                                                 uint32_t connection_type) {
  const auto core = std::make_shared<StandInCore>();
  // The thread runs before the service exists, because posting a task needs its task runner.
  core->thread_.Start();
  core->link_ = base::core::MakeLinkService(core, kLinkService, config);
  core->link_->SetSocketEventFunction(nullptr, connection_type);
  core->link_->SetCallbackTarget(core);
  // The returned pointer counts its own copies, apart from the inner one that its deleter holds.
  // References to the core inside the link service therefore cannot put off the teardown. The
  // thread stops first, so that none of its tasks runs during the two steps after it.
  return {core.get(), [core](StandInCore*) {
            core->thread_.Stop();
            core->link_->ClearCallbackTarget();
            core->link_->Uninit();
          }};
}

void StandInCore::Connect(const std::string& host, uint16_t port, uint64_t timeout_ms) {
  link_->Connect(base::core::kIPv4, host, port, timeout_ms, "");
}

bool StandInCore::Send(uint8_t service, uint8_t command, std::string_view body) {
  LinkFrame frame(service, command);
  return link_->SendToSocket(frame, kbase::Rawmable(body));
}

Request StandInCore::LogIn(LinkServer& server, std::string_view body) {
  Connect("0.0.0.0", server.port());
  // A connect yields two entries, the attempt and then the result, so `events` must be empty
  // beforehand or an old entry would be taken for one of them. The login goes out only after
  // "connect 0".
  if (events.Take(2).back() != "connect 0" || !Send(kLoginService, kLoginCommand, body)) {
    throw std::runtime_error("The link did not come up");
  }
  return server.Expect(kLoginService, kLoginCommand);
}

bool StandInCore::PostTask(std::function<void()> task) {
  if (!run_tasks_at_once) return PostDelayedTask(std::move(task), 0);
  // The task runs on the caller's thread here, not on the core thread. Delayed tasks ignore the
  // flag.
  task();
  return true;
}

bool StandInCore::PostDelayedTask(std::function<void()> task, int64_t delay_ms) {
  return kbase::PostDelayedTaskToRunner(thread_.task_runner(), FROM_HERE, std::move(task),
                                        base::TimeDelta::FromMilliseconds(delay_ms));
}

void StandInCore::SetDualStackRacingRecords(const std::vector<DualStackRacingRecord>& records,
                                            uint64_t timestamp) {
  race_ = std::pair(records, timestamp);
}

uint64_t StandInCore::GetDualStackRacingRecords(std::vector<DualStackRacingRecord>& records) const {
  uint64_t timestamp = 0;
  // Both halves come from a single load, so the records and the timestamp belong to the same race.
  std::tie(records, timestamp) = race_.load();
  return timestamp;
}

void StandInCore::OnReceivePacket(const kbase::Unpack& packet) {
  // The header is read off a copy, so the recorder below still gets the packet from its first
  // byte.
  const kbase::Unpack body = packet;
  LinkFrame frame;
  frame.unmarshal(body);
  // The link service goes first, so once a test sees the packet in the queue, the service has
  // already handled it.
  if (frame.service_id == kLinkService) link_->OnPacket(frame, body);
  RecordingCallback::OnReceivePacket(packet);
}

void UseCiphers(KeyScheme scheme, Cipher cipher) {
  const auto config = base::core::GlobalConfig::GetInstance();
  config->asymmetricEncryptionAlgorithm = static_cast<int32_t>(scheme);
  config->symmetricEncryptionAlgorithm = static_cast<int32_t>(cipher);
  // The key parts must belong to the scheme set above, or the client would encrypt for a key that
  // the server does not use.
  base::core::PrivateServerSetting::GetInstance()->Update([scheme](auto& values) {
    values.key1 = ServerKey::Default(scheme).part_a();
    values.key2 = ServerKey::Default(scheme).part_b();
  });
}

}  // namespace kiv_test
