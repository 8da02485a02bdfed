// What differs between the builds of the operation-panel shell extension:
// identifiers, version, the device types of the model table, the type of
// an unlisted device, the language-module search and the device-type sets
// of the scanner commands. The module runs as one build; a build's own
// module selects itself when it loads.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/Com.h"

namespace shellext {

struct ModelTableRow;
struct LaterBuild;

struct BuildProfile {
    const char* name;
    const char* version;
    plat::CLSID wiaUiExtension;
    plat::CLSID shellExt;
    plat::CLSID deviceUiClass;
    plat::GUID typeLibrary;
    uint32_t tableTypes;       // bit t: the model table has rows of device type t
    WORD unlistedType;         // the device type of a device without a row (21 or 20)
    int languageSteps;         // steps of the language-module search (2 or 3)
    uint32_t wideLengthTypes;  // a 16-bit parameter-list length
    uint32_t skipMode3DTypes;  // the lamp-timer mode page is not sent
    uint32_t powerSaveTypes;   // the power-saving mode page is sent
    WORD vendorCounterType;    // the counter goes into the vendor block: 0 always, else only this type
    WORD plainPowerByteType;   // 0, or the type whose power-saving byte is the value itself
    const LaterBuild* later = nullptr;  // a later model build's own tables and operations
};

// The bit of a device type in the profile's sets.
constexpr uint32_t TypeBit(WORD type) { return type < 32 ? 1u << type : 0u; }
constexpr bool InSet(uint32_t set, WORD type) { return (set & TypeBit(type)) != 0; }

// The build the module runs as (dulvapanel unless another was selected).
const BuildProfile& TheBuild();
// Makes the named build the module's: false for an unknown name.
bool SelectBuild(const char* name);
// The builds, ending with a profile whose name is null.
const BuildProfile* BuildProfiles();

}  // namespace shellext
