#include "panel/shellext32/Build32.h"

#include "panel/shellext32/ModelTables32.h"

#include <cstring>

namespace shellext32 {
namespace {

constexpr plat::GUID Guid32(uint32_t build, uint8_t item) {
    return {0x4B563200 | build, 0x5058, 0x4E4C, {0x8A, 0x32, 0x78, 0x38, 0x36, 0x00, static_cast<uint8_t>(build), item}};
}

// The 1.x line: each build has its own class and library ids; the device
// user-interface class is that of its scanner family.
const Build32 kBuilds32[] = {
    {"xantupanel", "1.17.009.0", Guid32(1, 1), Guid32(1, 2), Guid32(1, 3), Guid32(1, 4), false, true, false, 12, false,
     &XantuModelTable},
    {"yorbelpanel", "1.0.0.12", Guid32(2, 1), Guid32(2, 2), Guid32(2, 3), Guid32(2, 4), true, true, false, 5, true,
     &YorbelModelTable},
    {"vemorpanel", "1.1.001.1", Guid32(3, 1), Guid32(3, 2), Guid32(3, 3), Guid32(3, 4), false, false, true, 0, false,
     &NoModelTable},
};

const Build32* g_build32 = &kBuilds32[0];

}  // namespace

const Build32& TheBuild32() { return *g_build32; }

bool SelectBuild32(const char* name) {
    for (const Build32& b : kBuilds32)
        if (name && std::strcmp(b.name, name) == 0) {
            g_build32 = &b;
            return true;
        }
    return false;
}

}  // namespace shellext32
