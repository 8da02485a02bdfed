// One command kind as a still-image SCSI pass-through block: the block, its
// status byte and sense buffer, the data the converter gets, and the
// sender's result block of an escape. The block points into this record, so
// it is built in place and never copied.
#pragma once

#include "platform/base/Types.h"
#include "platform/sti/ScsiScan.h"

#include <cstdint>

namespace zimrasti {

struct CommandBlock {
    CommandBlock() = default;
    CommandBlock(const CommandBlock&) = delete;
    CommandBlock& operator=(const CommandBlock&) = delete;

    plat::SCSISCAN_CMD block{};
    uint8_t status = 0;
    uint8_t sense[18] = {};
    uint8_t* data = nullptr;  // the data the converter reads or fills
    uint32_t length = 0;
    uint8_t* result = nullptr;  // an escape's 26-byte result block
    uint8_t list[14] = {};      // a mode parameter list made for the call
    uint8_t one = 0;            // SCAN's window list when none is given
    uint8_t vendor[4] = {0x00, 0xC0, 0x00, 0x00};
};

// Fills `cb` for a command kind and its buffers (A: data in and the escape
// request; B: data out and an escape's out-data). E_INVALIDARG for a refused
// kind (27, 28, above 39), a SEND without its 4-byte head, or an escape
// request that is short, has no result block or a CDB of more than 16 bytes.
HRESULT BuildCommandBlock(uint32_t kind, void* a, uint32_t lengthA, void* b, uint32_t lengthB, CommandBlock& cb);

// The outcome of a run block: S_OK; E_FAIL with the device error code of the
// sense in *lastError; for READ kinds without a sense key, S_OK with *moved
// shortened by the sense's residue; 0x00041B59 otherwise.
HRESULT CommandOutcome(uint32_t kind, const CommandBlock& cb, uint32_t lengthA, uint32_t* moved, DWORD* lastError);

}  // namespace zimrasti
