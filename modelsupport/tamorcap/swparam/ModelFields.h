// The fields of the current-model record that the parameter sets and the
// colour reader read. One place, so the record's layout is named once.
#pragma once

#include "platform/base/Types.h"

namespace tamorcap::model {

WORD FamilyCode();        // FamilyCode
DWORD DropoutFlags();     // DropoutFlags
WORD DescriptorFormat();  // DescriptorFormat

}  // namespace tamorcap::model
