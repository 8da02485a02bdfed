#include "modelsupport/tamorcap/swparam/ModelFields.h"

#include <cstring>

#include "modelsupport/tamorcap/caps/ScannerTable.h"

namespace tamorcap::model {

WORD FamilyCode() { return CurrentModel()->FamilyCode; }

// DropoutFlags lies at byte 170 and DescriptorFormat at byte 260 of the
// model table's layout; the record names them as plain byte runs for now.
DWORD DropoutFlags() {
    DWORD v;
    std::memcpy(&v, CurrentModel()->Bytes138 + (170 - 138), sizeof v);
    return v;
}

WORD DescriptorFormat() {
    WORD v;
    std::memcpy(&v, CurrentModel()->Bytes240 + (260 - 240), sizeof v);
    return v;
}

}  // namespace tamorcap::model
