// Parameter-record routines that the meta-structure editing calls; their
// full forms come with the parameter records.
#pragma once

#include "ocr/base/MetaLogicalStructure.h"

#include <cstdint>

// Deep copy of a parameter record into dst. 0, 0x10000 for a null
// destination, 0x10001 out of memory.
uint32_t ls_params_copy(const LsParams2* from, LsParams2* to);
// Frees everything a parameter record owns and clears it; the record stays.
void ls_params_clear(LsParams2* params);
