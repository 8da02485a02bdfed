// Carrying capability values into the records, least form: nothing is carried.
#include "vazazu/scanctl/caps/CapabilityApply.h"

DWORD ApplyCapabilityValue(WORD, WORD) { return kCapabilityNotApplied; }
BOOL ApplyFilterCap(WORD, WORD) { return 0; }
void ApplyCapabilityEffects(WORD) {}
BOOL ApplyAutoDiscardBlankPages(LONG) { return 0; }

CapabilityModuleValues& CapabilityValues() {
    static CapabilityModuleValues values;
    return values;
}
