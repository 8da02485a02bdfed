/*
 * Looks up the current model afresh on each call and keeps no copy, so a current model must exist.
 */
#include "modelsupport/tamorcap/swparam/ModelFields.h"

#include "modelsupport/tamorcap/caps/ScannerTable.h"

namespace tamorcap::model {

WORD FamilyCode() { return CurrentModel()->FamilyCode; }

DWORD DropoutFlags() { return CurrentModel()->DropoutFlags; }

WORD DescriptorFormat() { return CurrentModel()->DescriptorFormat; }

}  // namespace tamorcap::model
