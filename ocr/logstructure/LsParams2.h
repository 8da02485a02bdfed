// The second generation's parameter records: made with their defaults,
// copied deeply and released. A definition keeps one record and each of its
// nodes, strings and data records one more, copied from what the caller of
// the definition-building exports supplies.
#pragma once

#include "ocr/base/MetaLogicalStructure.h"

#include <cstdint>

// Fills a record with the seven blocks and their defaults, in the order
// mode, fix, text, chars, geometry, match, spare. 0, 0x10000 for null,
// 0x10001 as soon as an allocation fails (blocks made so far stay attached:
// release the record's contents with ls_params_clear).
uint32_t ls_make_params2(LsParams2* params);
// Fills `to` with a deep copy of `from`: every block, string buffer and
// string group, and the node-list arrays of the match block (the nodes they
// name are shared). A list whose count is 0 stays null. 0, 0x10000 for a
// null destination, 0x10001 when out of memory. `to` is overwritten: clear
// it first when it holds blocks.
uint32_t ls_params_copy(const LsParams2* from, LsParams2* to);
// Releases the blocks of a record and everything they own, and sets the
// seven pointers to null; the record itself stays. Null accepted.
void ls_params_clear(LsParams2* params);
// Releases a record made with the tracked allocator: its contents, then the
// record. Null accepted.
void ls_params_free(LsParams2* params);
