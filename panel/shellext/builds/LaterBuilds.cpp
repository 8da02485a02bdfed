// The later model builds' own sizes and device-type sets.
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/builds/LaterBuild.h"

#include <initializer_list>

namespace shellext {
namespace later_builds {

// Types({13, 14}) gives 0x6000, the form InSet tests.
constexpr uint32_t Types(std::initializer_list<WORD> types) {
    uint32_t set = 0;
    for (WORD t : types) set |= TypeBit(t);
    return set;
}

// Used for both the newer types and the ink types of two builds, so a type added here changes
// both.
constexpr uint32_t kQuarnNewer = Types({13, 14, 15, 16, 18});
constexpr uint32_t kRaskoNewer = Types({13, 14, 15, 16});
constexpr uint32_t kSotekNewer = Types({13, 14, 15});
constexpr uint32_t kUlmarNewer = Types({13, 14});

}  // namespace later_builds

// The header's extern declaration gives these const objects external linkage, which the profile
// table needs to take their addresses. In each description the diagnostic buffer is 16 bytes
// larger than the setting image, here 527 against 511, so the two sizes have to change together.
const LaterBuild kLaterQuarn = {LaterFamily::kQuarn, "quarnpanel", 8, 527, 511, later_builds::kQuarnNewer,
                                later_builds::kQuarnNewer, later_builds::Types({1, 2, 6, 7, 9, 12, 13, 14, 15, 16, 18}), 18, true};
// Same sizes and sets as kLaterQuarn; only the family and the model table differ.
const LaterBuild kLaterPirno = {LaterFamily::kPirno, "pirnopanel", 8, 527, 511, later_builds::kQuarnNewer,
                                later_builds::kQuarnNewer, later_builds::Types({1, 2, 6, 7, 9, 12, 13, 14, 15, 16, 18}), 18, true};
// Type 16 is a newer type here but is left out of the ink set, unlike in kLaterResma. The buffer
// and image are also one byte larger, and the kinds run to 12.
const LaterBuild kLaterRasko = {LaterFamily::kRasko, "raskopanel", 12, 528, 512, later_builds::kRaskoNewer,
                                later_builds::Types({13, 14, 15}), later_builds::Types({1, 2, 6, 7, 9, 12, 13, 14, 15, 16}), 16, true};
const LaterBuild kLaterResma = {LaterFamily::kResma, "resmapanel", 8, 527, 511, later_builds::kRaskoNewer,
                                later_builds::kRaskoNewer, later_builds::Types({1, 2, 6, 7, 9, 12, 13, 14, 15, 16}), 16, true};
const LaterBuild kLaterSotek = {LaterFamily::kSotek, "sotekpanel", 8, 527, 511, later_builds::kSotekNewer,
                                later_builds::kSotekNewer, later_builds::Types({1, 2, 6, 7, 9, 12, 13, 14, 15}), 15, true};
// Shares the kSotek operations but names its own model table, so the family must not be used to
// find the table.
const LaterBuild kLaterTrivo = {LaterFamily::kSotek, "trivopanel", 8, 527, 511, later_builds::kSotekNewer,
                                later_builds::kSotekNewer, later_builds::Types({1, 2, 6, 7, 9, 12, 13, 14, 15}), 15, true};
const LaterBuild kLaterJorva = {LaterFamily::kSotek, "jorvapanel", 8, 527, 511, later_builds::kSotekNewer,
                                later_builds::kSotekNewer, later_builds::Types({1, 2, 6, 7, 9, 12, 13, 14, 15}), 15, true};
// The 16-byte difference holds here too, 256 against 240.
const LaterBuild kLaterUlmar = {LaterFamily::kUlmar, "ulmarpanel", 5, 256, 240, later_builds::kUlmarNewer,
                                later_builds::kUlmarNewer, later_builds::Types({1, 2, 6, 7, 9, 12, 13, 14}), 14, false};

// Follows the current selection and is null for a profile without a later description, so callers
// have to test it.
const LaterBuild* TheLaterBuild() { return TheBuild().later; }

}  // namespace shellext
