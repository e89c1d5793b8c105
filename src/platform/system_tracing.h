#pragma once

#include <cstdint>
#include <span>

namespace platform {

// A system-wide event tracer, with which a process registers as a provider of events. This system
// has none, so nothing is registered or written unless a test supplies one.
class SystemTracing {
 public:
  struct EventDescriptor {
    uint16_t id;
    uint8_t version;
    uint8_t channel;
    uint8_t level;
    uint8_t opcode;
    uint16_t task;
    uint64_t keyword;
  };

  struct Field {
    const void* data;
    uint32_t size;
  };

  // What a listener asks of a provider.
  struct Control {
    static constexpr uint32_t kDisable = 0;
    static constexpr uint32_t kEnable = 1;

    uint32_t is_enabled;
    uint8_t level;  // The most verbose that is wanted; 0 for all.
    uint64_t match_any_keyword;
    uint64_t match_all_keyword;
  };

  // Called on a thread of the tracer's.
  using EnableCallback = void (*)(const Control& control, void* context);

  // Null when there is none.
  static SystemTracing* Get();
  static void SetForTesting(SystemTracing* tracing);

  // Answers the provider's handle, or 0 on failure.
  virtual uint64_t EventRegister(const char* provider_guid, EnableCallback callback,
                                 void* context) = 0;
  virtual void EventWrite(uint64_t handle, const EventDescriptor& descriptor,
                          std::span<const Field> fields) = 0;
  virtual void EventUnregister(uint64_t handle) = 0;

 protected:
  virtual ~SystemTracing() = default;
};

}  // namespace platform
