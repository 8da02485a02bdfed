/*
 * Holds one row of page settings per build: which device types get which entry, the model name
 * lists, the dump size and the mini driver paths. Master fills a complete row, and every other
 * builder starts from a copy of it and overwrites only what differs, so a change in Master reaches
 * each row that does not override that field. PagesOf finds a row by build name, and ThePages does
 * so for the running build.
 */
#include "panel/shellext/builds/BuildPages.h"

#include "panel/shellext/builds/BuildProfile.h"

#include <cstring>
#include <initializer_list>

namespace shellext {
namespace build_pages {

// Joins the TypeBit of each listed type into one 32-bit set; an empty list gives 0, a set that
// holds no type.
constexpr uint32_t Types(std::initializer_list<WORD> types) {
    uint32_t set = 0;
    for (WORD t : types) set |= TypeBit(t);
    return set;
}
constexpr uint32_t kAllTypes = 0xFFFFFFFFu;
constexpr uint32_t kOffset = Types({13, 14, 15, 16, 17, 19, 20});
// The same set without type 20, for the rows that leave that type out.
constexpr uint32_t kOffsetNoTwenty = Types({13, 14, 15, 16, 17, 19});
// Type 18 stands here in place of 19 and 20.
constexpr uint32_t kOffsetQuarn = Types({13, 14, 15, 16, 17, 18});

// The model names behind FlatbedFlag and SingleSideFlag.
const char* const kMasterFlatbed[] = {"Ganter 2", "Hobrin 3", "Ostiv 62", "Pelda 70", "Nobra 40", "Lusad 50", "Kemlo 90"};
const char* const kNobraFlatbed[] = {"Ganter 2", "Hobrin 3", "Pelda 70", "Nobra 40"};
// The nobra build's list without its own model.
const char* const kOstivFlatbed[] = {"Ganter 2", "Hobrin 3", "Pelda 70"};
// The Kemlo model's name and its sibling's, eight characters each.
const char* const kKemloFamily[] = {"Kemlo 75", "Sarvo 20"};
const char* const kKemloFlatbed[] = {"Ganter 2", "Hobrin 3", "Kemlo 90", "Kemlo 75", "Sarvo 20"};

template <size_t N>
constexpr int Count(const char* const (&)[N]) {
    // The size comes from the array itself, so adding a name to a list also corrects its count.
    return static_cast<int>(N);
}

// The master's rows; the builds start from them.
BuildPages Master(const char* build) {
    // The empty braces give a field no builder sets its default or zero instead of a random value.
    BuildPages p{};
    p.build = build;
    p.deviceSet = DeviceSetVariant::kMaster;
    p.flatbedPrefixes = kMasterFlatbed;
    p.flatbedCount = Count(kMasterFlatbed);
    p.magnificationTypes = Types({8});
    p.offsetTypes = kOffset;
    p.multifeedTypes = Types({19, 20});
    // The complement of the multifeed set just above: types 19 and 20 are out, everything else is
    // in. A builder that changes one of the two sets has to consider the other as well.
    p.logTypes = ~Types({19, 20});
    p.powerSwitchTypes = Types({19, 20});
    p.powerModeTypes = Types({8});
    p.firmwareRevisionTypes = Types({16, 17, 20});
    p.initialUseSerialTypes = Types({13, 14, 16, 17, 19, 20});
    p.initialUseOnlyTypes = Types({6, 9, 15});
    p.useLutTypes = Types({8, 13, 14, 16, 17, 19, 20});
    p.edgeEmphasisTypes = Types({6, 9, 15});
    p.endorserFirmwareTypes = Types({15, 16, 20});
    p.scsiUsbTypes = kOffset;
    p.connectedTypes = Types({16, 17, 19, 20});
    p.dumpSize = 2308;
    p.portNameTypes = Types({13, 14, 16, 17, 19, 20});
    p.scsiMiniDriver = "%s/dulva-x64.dll";
    p.usbMiniDriver = "%s/dulvau-x64.dll";
    p.classDriverPortTypes = kOffset;
    return p;
}

BuildPages Kemlo() {
    BuildPages p = Master("kemlopanel");
    p.deviceSet = DeviceSetVariant::kKemlo;
    p.flatbedPrefixes = kKemloFlatbed;
    p.flatbedCount = Count(kKemloFlatbed);
    // Master sets no such list; the pointer and its count must be set together.
    p.singleSideEight = kKemloFamily;
    p.singleSideEightCount = Count(kKemloFamily);
    p.multifeedTypes = Types({19});
    // Type 20 leaves the multifeed set here and so comes back into the log set.
    p.logTypes = ~Types({19});
    p.firmwareRevisionTypes = Types({16, 17});
    p.initialUseSerialTypes = Types({13, 14, 16, 17, 19});
    p.useLutTypes = Types({8, 13, 14, 16, 17, 19});
    p.endorserFirmwareTypes = Types({15, 16});
    p.scsiUsbTypes = Types({13, 14, 15, 16, 17});
    p.connectedTypes = Types({16, 17});
    p.kemloProfile = true;
    p.dumpSize = 2312;
    p.scsiMiniDriver = "%s/KVRSCMUSD-x64.DLL";
    p.usbMiniDriver = "%s/kemlou-x64.dll";
    return p;
}

// Differs from the master's row only in the build name and the two mini driver paths.
BuildPages Lusad(const char* build) {
    BuildPages p = Master(build);
    p.scsiMiniDriver = "%s/KVRSCMUSD-x64.DLL";
    p.usbMiniDriver = "%s/lusadu-x64.dll";
    return p;
}

BuildPages Nobra(const char* build, DeviceSetVariant variant) {
    BuildPages p = Master(build);
    p.deviceSet = variant;
    p.flatbedPrefixes = kNobraFlatbed;
    p.flatbedCount = Count(kNobraFlatbed);
    // One builder serves two rows. This variant empties the multifeed and power switch sets but
    // keeps the master's log set, which still leaves out types 19 and 20.
    if (variant == DeviceSetVariant::kPelda) {
        p.multifeedTypes = 0;
        p.powerSwitchTypes = 0;
    }
    return p;
}

BuildPages Ostiv(const char* build) {
    BuildPages p = Master(build);
    p.deviceSet = DeviceSetVariant::kOstiv;
    p.flatbedPrefixes = kOstivFlatbed;
    p.flatbedCount = Count(kOstivFlatbed);
    p.offsetTypes = kOffsetNoTwenty;
    p.multifeedTypes = Types({19});
    p.logTypes = ~Types({19});
    p.powerSwitchTypes = Types({19});
    // Two rows share this builder, and the name decides between them. For this one, type 19 joins
    // the firmware revision and endorser firmware sets.
    const bool hesko = std::strcmp(build, "heskopanel") == 0;
    p.firmwareRevisionTypes = hesko ? Types({16, 17, 19}) : Types({16, 17});
    p.initialUseSerialTypes = Types({13, 14, 16, 17, 19});
    p.useLutTypes = Types({8, 13, 14, 16, 17, 19});
    p.endorserFirmwareTypes = hesko ? Types({15, 16, 19}) : Types({15, 16});
    p.scsiUsbTypes = kOffsetNoTwenty;
    p.connectedTypes = Types({16, 17, 19});
    // The row that skips this block keeps the master's port name types, driver paths and class
    // driver types, type 20 included.
    if (!hesko) {
        p.portNameTypes = Types({13, 14, 16, 17, 19});
        p.scsiMiniDriver = "%s/ostiv-x64.dll";
        p.usbMiniDriver = "%s/ostivu-x64.dll";
        p.classDriverPortTypes = kOffsetNoTwenty;
    }
    return p;
}

BuildPages Quarn() {
    BuildPages p = Master("quarnpanel");
    p.deviceSet = DeviceSetVariant::kQuarn;
    p.offsetTypes = kOffsetQuarn;
    p.multifeedTypes = 0;
    // With no multifeed type left, the log set takes in every type.
    p.logTypes = kAllTypes;
    p.powerSwitchTypes = 0;
    // The master has only type 8 here; this row takes all types.
    p.powerModeTypes = kAllTypes;
    p.firmwareRevisionTypes = Types({16, 17});
    p.initialUseSerialTypes = Types({13, 14, 16, 17});
    p.initialUseOnlyTypes = Types({6, 9, 15, 18});
    p.serialNoTypes = Types({18});
    p.useLutTypes = Types({8, 13, 14, 16, 17});
    p.edgeEmphasisTypes = Types({6, 9, 15, 18});
    p.endorserFirmwareTypes = Types({15, 16});
    p.scsiUsbTypes = kOffsetQuarn;
    p.connectedTypes = Types({16, 17});
    p.quarnIpcType = 18;
    p.portNameTypes = Types({13, 14, 16, 17});
    p.scsiMiniDriver = "%s/KVRSCMUSD-x64.DLL";
    p.usbMiniDriver = "%s/KVRFEUSB-x64.DLL";
    // Types 15 and 18 come with a pair of driver paths of their own, next to the row's general
    // pair.
    p.ownFifteenTypes = Types({15, 18});
    p.ownFifteenScsi = "%s/quarn-x64.dll";
    p.ownFifteenUsb = "%s/quarnu-x64.dll";
    p.classDriverPortTypes = kOffsetQuarn;
    return p;
}

// Keeps the master's rows and sets two switches: feederPageOnly makes AddPages leave the device
// pages out, and wia2 sends Initialize to InitializeWia2.
BuildPages Reduced(const char* build, bool wia2) {
    BuildPages p = Master(build);
    p.feederPageOnly = true;
    p.wia2 = wia2;
    return p;
}

// The first row is also the fallback of PagesOf, so its place matters. The rows are built by
// ordinary function calls, so initialisers of other static objects should not count on them being
// ready.
const BuildPages kPages[] = {
    Master("dulvapanel"),
    Kemlo(),
    Lusad("lusadpanel"),
    Master("mirunpanel"),
    Nobra("nobrapanel", DeviceSetVariant::kNobra),
    Ostiv("ostivpanel"),
    Ostiv("heskopanel"),
    Nobra("peldapanel", DeviceSetVariant::kPelda),
    Quarn(),
    Reduced("galetpanel", false),
    Reduced("vadricpanel", true),
    Reduced("wesolpanel", true),
};

}  // namespace build_pages

const BuildPages& PagesOf(const char* build) {
    if (build)
        for (const BuildPages& p : build_pages::kPages)
            if (std::strcmp(p.build, build) == 0) return p;
    // A null or unknown name gets the first row, so callers always have a valid reference, and it
    // lasts as long as the table.
    return build_pages::kPages[0];
}

const BuildPages& ThePages() { return PagesOf(TheBuild().name); }

}  // namespace shellext
