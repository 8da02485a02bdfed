// The access password of the TWAIN log collector: a setting in the registry
// store, HKEY_LOCAL_MACHINE\SOFTWARE\Korvane\twlogtool "AccessPasswordHash",
// holding the SHA-256 of the password as 64 lower-case hexadecimal digits
// (so the password is not kept in the clear). Without the value the shipped
// password applies. An administrator changes it by writing another hash.
#pragma once

#include <string>

namespace twlogtool {

inline constexpr char kPasswordKey[] = "SOFTWARE\\Korvane\\twlogtool";
inline constexpr char kPasswordValue[] = "AccessPasswordHash";

// The hash text of a password (its bytes as entered).
std::string PasswordHash(const std::string& password);

// True when the whole entered text is the access password (case-sensitive).
bool IsAccessPassword(const std::string& entered);

}  // namespace twlogtool
