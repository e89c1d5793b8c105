#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The files that stand behind the registry keys that the library reads.
namespace platform {

// Its values "BaseBoardManufacturer", "SystemManufacturer" and "SystemProductName" are files of
// /sys/class/dmi/id, a folder that many virtual machines lack.
inline constexpr std::string_view kBiosKey = R"(HARDWARE\DESCRIPTION\System\BIOS)";

// Its values "SearchList", "Domain" and "NameServer" (lists joined with commas) and "Dots" are
// lines of /etc/resolv.conf. The key exists also while that file does not.
inline constexpr std::string_view kTcpipKey =
    R"(SYSTEM\CurrentControlSet\Services\Tcpip\Parameters)";

// Keys and value names match in either case. The keys above those two exist, and have no values.
bool RegistryKeyExists(std::string_view key);

// The names of the keys directly below. The empty key is the root.
std::vector<std::string> RegistrySubkeys(std::string_view key);

std::optional<std::string> ReadRegistryValue(std::string_view key, std::string_view name);

// The file or folder behind a key; empty if it has none.
std::string RegistryKeySource(std::string_view key);

// Looks for the files below `folder` in place of "/". Empty restores that.
void SetRegistryRootForTesting(std::string folder);

}  // namespace platform
