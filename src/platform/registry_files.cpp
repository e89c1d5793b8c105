/*
 * Presents two registry keys whose values come from Linux files: the BIOS key from one small file
 * per value, the TCP/IP key from lines of the resolver's file. ReadRegistryValue finds the row in
 * kValues, asks RegistryKeySource for the path and reads the file afresh on each call.
 * RegistryKeyExists and RegistrySubkeys call each other, which ends because the two full keys are
 * answered without asking for subkeys.
 */
#include "platform/registry_files.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "platform/system_file.h"

namespace platform {
namespace {

constexpr char kKeySeparator = '\\';
constexpr std::string_view kBlanks = " \t\r\n";

struct Value {
  std::string_view key;
  std::string_view name;
  std::string_view source;  // A file in the BIOS folder, or a keyword of the resolver's file.
};

constexpr Value kValues[] = {
    {kBiosKey, "BaseBoardManufacturer", "board_vendor"},
    {kBiosKey, "SystemManufacturer", "sys_vendor"},
    {kBiosKey, "SystemProductName", "product_name"},
    {kTcpipKey, "SearchList", "search"},
    {kTcpipKey, "Domain", "domain"},
    {kTcpipKey, "NameServer", "nameserver"},
    {kTcpipKey, "Dots", "options"},
};

std::mutex g_root_mutex;

// Never destroyed, so it can still be used while the process exits. Callers hold g_root_mutex.
std::string& Root() {
  static auto* const root = new std::string;
  return *root;
}

bool SameName(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  return std::ranges::equal(a, b, {}, lower, lower);
}

// Skips leading blanks, then cuts one word off the line. The result is empty once no word is left,
// which ends the loop in ResolverValue.
std::string_view TakeWord(std::string_view& line) {
  line.remove_prefix(std::min(line.find_first_not_of(kBlanks), line.size()));
  const std::string_view word = line.substr(0, line.find_first_of(kBlanks));
  line.remove_prefix(word.size());
  return word;
}

// The lines "search a b" and "search c d" give "c,d", and "options rotate ndots:2" gives "2".
// Without a usable word the answer is nullopt, not an empty string.
std::optional<std::string> ResolverValue(std::string_view text, std::string_view keyword) {
  constexpr std::string_view kDotsOption = "ndots:";
  std::string list;
  while (!text.empty()) {
    std::string_view line = TakeLine(text);
    line = line.substr(0, line.find_first_of("#;"));
    if (TakeWord(line) != keyword) continue;
    // Servers and options add up; of the other lines the last one holds.
    if (keyword == "search" || keyword == "domain") list.clear();
    for (auto word = TakeWord(line); !word.empty(); word = TakeWord(line)) {
      if (keyword != "options") {
        list.append(list.empty() ? "" : ",").append(word);
      } else if (word.starts_with(kDotsOption)) {
        list = word.substr(kDotsOption.size());
      }
    }
  }
  if (list.empty()) return std::nullopt;
  return list;
}

}  // namespace

bool RegistryKeyExists(std::string_view key) {
  if (SameName(key, kBiosKey)) return access(RegistryKeySource(key).c_str(), F_OK) == 0;
  return SameName(key, kTcpipKey) || !RegistrySubkeys(key).empty();
}

std::vector<std::string> RegistrySubkeys(std::string_view key) {
  // For the key "SYSTEM" the prefix ends in a separator, and the name below it is
  // "CurrentControlSet". The separator keeps "SYS" from matching, and makes a full key longer than
  // its own entry, so nothing is found below it.
  const std::string prefix = key.empty() ? std::string() : std::string(key) + kKeySeparator;
  std::vector<std::string> names;
  for (const std::string_view leaf : {kBiosKey, kTcpipKey}) {
    if (!SameName(leaf.substr(0, prefix.size()), prefix) || !RegistryKeyExists(leaf)) continue;
    const std::string_view below = leaf.substr(prefix.size());
    names.emplace_back(below.substr(0, below.find(kKeySeparator)));
  }
  return names;
}

std::optional<std::string> ReadRegistryValue(std::string_view key, std::string_view name) {
  const Value* value = std::ranges::find_if(kValues, [&](const Value& candidate) {
    return SameName(candidate.key, key) && SameName(candidate.name, name);
  });
  if (value == std::end(kValues)) return std::nullopt;
  std::string path = RegistryKeySource(key);
  if (value->key == kTcpipKey)
    return ResolverValue(ReadSystemFile(path).value_or(""), value->source);

  auto text = ReadSystemFile(path.append("/").append(value->source));
  // In a text of blanks alone the search gives npos, and npos + 1 is 0, so all of it is erased.
  if (text) text->erase(text->find_last_not_of(kBlanks) + 1);
  return text;
}

// Takes the mutex, which is not recursive, so it must not be called with the lock held.
std::string RegistryKeySource(std::string_view key) {
  std::lock_guard lock(g_root_mutex);
  if (SameName(key, kBiosKey)) return Root() + "/sys/class/dmi/id";
  if (SameName(key, kTcpipKey)) return Root() + "/etc/resolv.conf";
  return {};
}

void SetRegistryRootForTesting(std::string folder) {
  std::lock_guard lock(g_root_mutex);
  Root() = std::move(folder);
}

}  // namespace platform
