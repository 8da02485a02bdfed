/*
 * Keeps one compile-time row of identifiers, version and device-type sets per build name, and a
 * pointer to the row the module runs as. SelectBuild moves that pointer by name and TheBuild
 * returns the row behind it; until a selection succeeds, the first row answers. The helpers above
 * the table fold type lists into bit sets and derive identifiers, while Make and MakeLater supply
 * the values their rows have in common. A selection therefore has to come before the code that
 * asks TheBuild for its sets.
 */
#include "panel/shellext/builds/BuildProfile.h"

#include "panel/shellext/ShellExt.h"
#include "panel/shellext/builds/LaterBuild.h"

#include <cstring>
#include <initializer_list>

namespace shellext {
namespace build_profiles {

// Types({8, 15}) gives 0x8100. TypeBit yields 0 for a type of 32 or more, so such a type would
// drop out of the set without any error.
constexpr uint32_t Types(std::initializer_list<WORD> types) {
    uint32_t set = 0;
    for (WORD t : types) set |= TypeBit(t);
    return set;
}

// Each build's own identifiers: the family byte in the last place.
constexpr plat::CLSID Id(uint32_t kind, BYTE build) {
    // The kind goes into both the first field and the last byte, the build into the byte before
    // it: Id(2, 0x05) begins with 0x4B56D502 and ends in 05, 02. Two builds given the same byte
    // would share all four identifiers.
    return {0x4B56D500u | kind, 0x5058, 0x4E4C, {0x8A, 0x31, 0x70, 0x61, 0x6E, 0x65, build, static_cast<BYTE>(kind)}};
}
struct BuildIds {
    plat::CLSID wia, shell, device;
    plat::GUID library;
};
constexpr BuildIds IdsOf(BYTE build) { return {Id(1, build), Id(2, build), Id(3, build), Id(4, build)}; }

constexpr uint32_t kDulvaTypes = Types({1, 2, 3, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 19, 20});
// Derived by clearing one bit, so a type added to kDulvaTypes reaches these builds too.
constexpr uint32_t kNoTwenty = kDulvaTypes & ~TypeBit(20);
// Differs from kDulvaTypes in having 18 and neither 19 nor 20.
constexpr uint32_t kQuarnTypes = Types({1, 2, 3, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18});
constexpr uint32_t kWide = Types({8, 15, 19, 20});
constexpr uint32_t kWideNoTwenty = Types({8, 15, 19});
constexpr uint32_t kSkip3D = Types({8, 10, 13, 14, 15, 16, 19, 20});
constexpr uint32_t kSkip3DNoTwenty = Types({8, 10, 13, 14, 15, 16, 19});
constexpr uint32_t kPowerSave = Types({14, 15, 16, 19, 20});
constexpr uint32_t kPowerSaveNoTwenty = Types({14, 15, 16, 19});

// constexpr: the table is in place before any module's own start-up code
// picks its build from it.
constexpr BuildProfile Make(const char* name, const char* version, const BuildIds& ids, uint32_t tableTypes, WORD unlisted,
                  int steps, uint32_t wide, uint32_t skip3D, uint32_t powerSave, WORD counterType = 0,
                  WORD plainPower = 0, const LaterBuild* later = nullptr) {
    // The values are positional and must follow the field order of BuildProfile; the neighbouring
    // uint32_t sets would swap without a compile error.
    return {name, version, ids.wia, ids.shell, ids.device, ids.library, tableTypes, unlisted, steps,
            wide, skip3D, powerSave, counterType, plainPower, later};
}

// A later build: its own model table, 20 for an unlisted device, the
// language search of steps 1 and 2.
constexpr BuildProfile MakeLater(const char* name, const char* version, BYTE id, uint32_t wide, uint32_t skip3D,
                       uint32_t powerSave, const LaterBuild& later, WORD plainPower = 0) {
    // The table set is 0 because the models come from the later build's own table. The address of
    // the extern object is a constant expression even though its contents are defined in another
    // source file.
    return Make(name, version, IdsOf(id), 0, 20, 2, wide, skip3D, powerSave, 0, plainPower, &later);
}

// Two positions matter: the first row is the default build, and the empty row must stay last
// because its null name ends the search. quarnpanel goes through Make, since it has a type set as
// well as a later description.
constexpr BuildProfile kBuilds[] = {
    // dulvapanel keeps the identifiers it has always registered.
    {"dulvapanel", "2.8.002.1", CLSID_WiaUIExtension, CLSID_ShellExt, CLSID_DeviceUiClass, LIBID_ZorqEXTLib,
     kDulvaTypes, 21, 3, kWide, kSkip3D, kPowerSave, 0, 0},
    Make("kemlopanel", "2.1.000.12", IdsOf(0x01), kDulvaTypes, 21, 2, kWideNoTwenty, kSkip3D,
         kPowerSave, 10),
    Make("lusadpanel", "2.8.002.1", IdsOf(0x02), kDulvaTypes, 21, 3, kWide, kSkip3D, kPowerSave),
    Make("mirunpanel", "2.8.002.1", IdsOf(0x03), kDulvaTypes, 21, 3, kWide, kSkip3D, kPowerSave),
    Make("nobrapanel", "2.6.000.9", IdsOf(0x04), kDulvaTypes, 21, 2, kWide, kSkip3D, kPowerSave),
    Make("ostivpanel", "2.5.000.14", IdsOf(0x05), kNoTwenty, 20, 2, kWideNoTwenty, kSkip3DNoTwenty,
         kPowerSaveNoTwenty),
    Make("heskopanel", "2.5.000.16", IdsOf(0x06), kNoTwenty, 20, 2, kWideNoTwenty, kSkip3DNoTwenty,
         kPowerSaveNoTwenty),
    Make("peldapanel", "2.6.000.7", IdsOf(0x07), kDulvaTypes, 21, 2, kWide, kSkip3D, kPowerSave),
    Make("quarnpanel", "2.5.000.7", IdsOf(0x08), kQuarnTypes, 20, 2, Types({8, 15}),
         Types({8, 10, 13, 14, 15, 16, 18}), Types({14, 15, 16, 18}), 0, 18, &kLaterQuarn),
    // The reduced builds: the master's module with the Feeder Setting page alone.
    Make("galetpanel", "2.8.001.3", IdsOf(0x09), kDulvaTypes, 21, 3, kWide, kSkip3D, kPowerSave),
    Make("vadricpanel", "2.8.004.2", IdsOf(0x0A), kDulvaTypes, 21, 3, kWide, kSkip3D, kPowerSave),
    Make("wesolpanel", "2.8.005.4", IdsOf(0x0B), kDulvaTypes, 21, 3, kWide, kSkip3D, kPowerSave),
    MakeLater("pirnopanel", "2.5.000.9", 0x0C, Types({8, 15}), Types({8, 10, 13, 14, 15, 16, 18}),
              Types({14, 15, 16, 18}), kLaterPirno),
    MakeLater("raskopanel", "2.6.000.3", 0x0D, Types({8, 15, 16}), Types({8, 10, 13, 14, 15, 16}),
              Types({14, 15, 16}), kLaterRasko),
    MakeLater("resmapanel", "2.6.000.5", 0x0E, Types({8, 15}), Types({8, 10, 13, 14, 15, 16}),
              Types({14, 15, 16}), kLaterResma),
    MakeLater("sotekpanel", "2.7.000.2", 0x0F, Types({8, 15}), Types({8, 10, 13, 14, 15}), Types({14, 15}),
              kLaterSotek),
    MakeLater("trivopanel", "2.7.000.4", 0x10, Types({8, 15}), Types({8, 10, 13, 14, 15}), Types({14, 15}),
              kLaterTrivo),
    MakeLater("jorvapanel", "2.7.000.6", 0x11, Types({8, 15}), Types({8, 10, 13, 14, 15}), Types({14, 15}),
              kLaterJorva),
    MakeLater("ulmarpanel", "2.8.000.1", 0x12, Types({8}), Types({8, 10, 13, 14}), Types({14}), kLaterUlmar),
    {},
};

// Initialised from a constant address, so it is valid even while other start-up code is still
// running.
const BuildProfile* g_current = &kBuilds[0];

}  // namespace build_profiles

// The reference points into the static table and stays valid, but one kept across a SelectBuild
// call still names the earlier build.
const BuildProfile& TheBuild() { return *build_profiles::g_current; }
const BuildProfile* BuildProfiles() { return build_profiles::kBuilds; }

// The match is exact and case-sensitive. A null or unknown name returns false and leaves the
// current selection as it was.
bool SelectBuild(const char* name) {
    if (!name) return false;
    for (const BuildProfile* p = build_profiles::kBuilds; p->name; ++p) {
        if (std::strcmp(p->name, name) == 0) {
            build_profiles::g_current = p;
            return true;
        }
    }
    return false;
}

}  // namespace shellext
