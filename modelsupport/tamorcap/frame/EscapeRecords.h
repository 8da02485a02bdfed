// The record forms of SC_Escape that carry pointers, laid out as plain
// structs of this build (a pointer at its natural alignment), as scanctl
// declares them. The other forms are byte blocks read at fixed offsets.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

namespace tamorcap {

// Length form: a length (codes 12, 23 and 0x1200/0x1201 read its low 16 or
// 8 bits) and the data buffer; codes whose record is "a pointer at 4" use
// `data` alone.
struct EscapeLengthForm {
    DWORD length;
    void* data;
};

// Pattern form (code 17).
struct EscapePatternForm {
    WORD kind;
    WORD variant;
    WORD mode;
    int32_t* index;
    BYTE* table;
};

// Qualified SEND form (code 0x2A82).
struct EscapeQualifiedForm {
    BYTE qualifier;
    DWORD length;
    void* data;
};

}  // namespace tamorcap
