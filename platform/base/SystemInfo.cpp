#include "platform/base/SystemInfo.h"

#include <unistd.h>

namespace plat {

OsVersion GetOsVersion() { return {10, 0}; }

bool IsProcessAdministrator() { return ::geteuid() == 0; }

}  // namespace plat
