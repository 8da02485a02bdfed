// Small text rules shared by the profile and registry code. Internal.
#pragma once

#include "platform/base/Types.h"

#include <string>
#include <string_view>

namespace plat::config {

// Equality of names without regard to ASCII case, as Windows compares
// profile and registry names in code page 932: the trail byte of a
// double-byte character is compared as it stands, never case-folded.
bool NamesEqual(std::string_view a, std::string_view b);

// Blanks (space, tab, vertical tab, form feed) removed at both ends / the end.
std::string_view TrimBlanks(std::string_view s);
std::string_view TrimTrailingBlanks(std::string_view s);

// Windows' profile-integer rule on a value text (see GetPrivateProfileInt).
UINT ParseProfileInt(std::string_view text);

// The name with ASCII letters upper-cased, CP932 trail bytes left alone: the
// sort and lookup key of registry names.
std::string FoldName(std::string_view name);

}  // namespace plat::config
