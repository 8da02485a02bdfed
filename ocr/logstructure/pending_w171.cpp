// Least forms of the parameter-record routines: no copy is made and the
// copy reports the missing routine; a record that holds nothing needs no
// release.
#include "ocr/logstructure/pending_w171.h"

uint32_t ls_params_copy(const LsParams2*, LsParams2*) { return 0x10000; }
void ls_params_clear(LsParams2*) {}
