// wiaprobe: keeps the WIA service answering (see WiaProbe.h).
#include "tools/wiaprobe/WiaProbe.h"

#include "platform/base/Paths.h"
#include "platform/base/SystemInfo.h"
#include "platform/module/VersionInfo.h"

KORVANE_MODULE_VERSION("1.0.0.0");

int main() {
    const plat::OsVersion os = plat::GetOsVersion();
    return wiaprobe::RunWiaProbe({plat::ProgramFolder(), os.major, os.minor});
}
