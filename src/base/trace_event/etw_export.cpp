/*
 * Turns trace events into records of eight strings and writes them to the system's tracer.
 * Construction fills the category table, registers the provider and books its unregistering at
 * exit. Two flags gate a write: one says that the export is on, the other follows the control
 * calls that reach OnControl. Categories are judged apart from this, in AcceptsCategoryGroup; the
 * write path does not look at them again.
 */
#include "base/trace_event/etw_export.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/at_exit.h"
#include "base/no_destructor.h"
#include "base/trace_event/trace_config.h"
#include "base/trace_event/trace_event_record.h"

namespace base::trace_event {
namespace {

using platform::SystemTracing;

constexpr char kProviderGuid[] = "{9B29A72C-36B5-4905-90D2-FDC399B143B7}";
constexpr SystemTracing::EventDescriptor kEvent = {
    .id = 1, .channel = 8, .level = 4, .keyword = 0x8000000000000000};
constexpr int kMaxArguments = 3;

// The entries that answer for every category without one of its own.
constexpr StringPiece kOtherEvents = "__OTHER_EVENTS";
constexpr StringPiece kDisabledOtherEvents = "__DISABLED_OTHER_EVENTS";

constexpr StringPiece kCategories[] = {
    "benchmark",
    "layout",
    "host",
    "draw",
    "device",
    "graphics",
    "input",
    "network",
    "task.scheduler",
    "toplevel",
    "script",
    "disabled-by-default-draw.debug",
    "disabled-by-default-draw.debug.picture",
    "disabled-by-default-toplevel.flow",
    "startup",
    kOtherEvents,
    kDisabledOtherEvents,
};

constexpr std::pair<char, const char*> kPhaseNames[] = {
    {'B', "Begin"},
    {'C', "Phase Counter"},
    {'D', "Phase Delete Object"},
    {'E', "End"},
    {'F', "Async End"},
    {'I', "Instant"},
    {'M', "Phase Metadata"},
    {'N', "Phase Create Object"},
    {'O', "Phase Snapshot Object"},
    {'P', "Phase Sample"},
    {'S', "Async Begin"},
    {'T', "Async Step Into"},
    {'X', "Complete"},
    {'b', "Nestable Async Begin"},
    {'e', "Nestable Async End"},
    {'f', "Phase Flow End"},
    {'n', "Nestable Async Instant"},
    {'p', "Async Step Past"},
    {'s', "Phase Flow Begin"},
    {'t', "Phase Flow Step"},
};

// A phase without an entry is written as its own single character.
std::string PhaseName(char phase) {
  for (const auto& [known, name] : kPhaseNames) {
    if (known == phase) return name;
  }
  return {phase};
}

// Level 0 sets no limit; otherwise it must be at least 4, the event's own. The event's keyword is
// the top bit alone, so the "any" mask must contain that bit and the "all" mask may hold nothing
// else: 0 passes, 1 does not.
bool WantsEvent(const SystemTracing::Control& control) {
  return (control.level == 0 || kEvent.level <= control.level) &&
         (kEvent.keyword & control.match_any_keyword) != 0 &&
         (kEvent.keyword & control.match_all_keyword) == control.match_all_keyword;
}

}  // namespace

EtwExport* EtwExport::GetInstance() {
  // Retired rather than destroyed, because other threads may be in the middle of a hook.
  static NoDestructor<EtwExport> instance;
  return instance->retired_ ? nullptr : instance.get();
}

// One exported category is enough to accept the whole group.
bool EtwExport::AcceptsCategoryGroup(StringPiece group) {
  const EtwExport* const self = GetInstance();
  return self && self->switched_on_ &&
         std::ranges::any_of(CategoriesOf(group),
                             [self](StringPiece category) { return self->IsExported(category); });
}

void EtwExport::AddEvent(char phase, const char* name, const TraceArguments& arguments) {
  const EtwExport* const self = GetIfListenedTo();
  if (!self) return;
  const char* names[kMaxArguments] = {"", "", ""};
  std::string values[kMaxArguments];
  // Arguments after the third are dropped, and unused places stay empty strings, so the record has
  // eight fields whatever the count.
  for (int i = 0; i < std::min(arguments.count, kMaxArguments); ++i) {
    names[i] = arguments.names[i];
    // The name is already set, so a convertable argument shows up with an empty value.
    if (arguments.types[i] == kValueTypeConvertable) continue;
    AppendArgAsJson(arguments.types[i], arguments.values[i], &values[i]);
  }
  // The temporary string from PhaseName lives until the end of this full expression, so its
  // pointer is good for the whole of Write.
  self->Write({name, PhaseName(phase).c_str(), names[0], values[0].c_str(), names[1],
               values[1].c_str(), names[2], values[2].c_str()});
}

void EtwExport::EchoEndEvent(const char* name) {
  if (const EtwExport* const self = GetIfListenedTo()) {
    self->Write({name, "Complete End", "", "", "", "", "", ""});
  }
}

EtwExport::EtwExport() : tracing_(SystemTracing::Get()) {
  // The keys refer to the constants above and so stay valid. Filling in both catch-all entries
  // here is what lets IsExported use at() without failing.
  for (const StringPiece category : kCategories) exported_[category] = false;
  if (tracing_) handle_ = tracing_->EventRegister(kProviderGuid, &OnControl, this);
  AtExitManager::RegisterTask([this] { Retire(); });
}

void EtwExport::ExportForTesting(StringPiece category) {
  exported_.at(category) = true;
  switched_on_ = true;
}

// Control codes other than enable and disable leave the flag as it was.
void EtwExport::OnControl(const SystemTracing::Control& control, void* context) {
  auto* const self = static_cast<EtwExport*>(context);
  if (!self) return;
  if (control.is_enabled == SystemTracing::Control::kDisable) self->event_wanted_ = false;
  if (control.is_enabled == SystemTracing::Control::kEnable) {
    self->event_wanted_ = WantsEvent(control);
  }
}

// Without a system tracer nothing is registered and OnControl is not called through it, so
// event_wanted_ stays false and Write does not reach a null tracing_.
EtwExport* EtwExport::GetIfListenedTo() {
  EtwExport* const self = GetInstance();
  return self && self->switched_on_ && self->event_wanted_ ? self : nullptr;
}

// An entry of its own decides first, even when it is false. Otherwise "disabled-by-default-foo"
// follows kDisabledOtherEvents and "foo" follows kOtherEvents.
bool EtwExport::IsExported(StringPiece category) const {
  if (const auto own = exported_.find(category); own != exported_.end()) return own->second;
  return exported_.at(category.starts_with("disabled-by-default") ? kDisabledOtherEvents
                                                                  : kOtherEvents);
}

void EtwExport::Write(const Record& record) const {
  std::array<SystemTracing::Field, std::tuple_size_v<Record>> fields;
  std::ranges::transform(record, fields.begin(), [](const char* text) {
    if (!text) text = "NULL";
    // The size includes the terminating zero: "Begin" is sent as 6 bytes. A null text has to be
    // replaced first, since strlen cannot take one.
    return SystemTracing::Field{text, static_cast<uint32_t>(std::strlen(text) + 1)};
  });
  tracing_->EventWrite(handle_, kEvent, fields);
}

void EtwExport::Retire() {
  // Set before unregistering, so that later calls already get a null instance. The exchange lets
  // one caller at most unregister the handle, and 0 means there is nothing to unregister.
  retired_ = true;
  if (const uint64_t handle = handle_.exchange(0)) tracing_->EventUnregister(handle);
}

}  // namespace base::trace_event
