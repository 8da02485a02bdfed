// The family's trace-commit library, least form: each committed record (a
// header block and a data block) is appended to one file below the state
// root, ProgramData/Korvane/Tracelane/TrlCommit.bin, as
//   u32 kind, u32 header size, u32 data size, header bytes, data bytes.
// A record whose sizes exceed 64 KiB each is refused.
#pragma once

#include <cstdint>

extern "C" {
// 0 when the record was written whole, else -1.
__attribute__((visibility("default"))) int TrlCommitLog(int kind, const void* header, const void* data,
                                                        uint32_t headerSize, uint32_t dataSize);
}
