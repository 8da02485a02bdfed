// The software image-processing option: turns an 8-bit grey page into a
// 1-bit page in a worker thread per job, fed in batches of rows through one
// parameter record that the caller owns.
#pragma once

#include <cstddef>
#include <cstdint>

// The exchange record of a job. Settings, batch positions and the status
// pass through it; the two events and the row positions are pointer-sized
// here (the record stays inside one process), every other field is 32 bits.
struct MondrelParam {
    uint32_t wnd;  // caller's window; parent of the dialogs
    uint32_t gma;  // gamma set number
    uint32_t flt;  // filter code in bits 16-31
    uint32_t thr;  // method in bits 28-31, its settings in bits 0-27
    uint32_t nrs;  // noise removal and smoothing / propagation steps
    uint32_t zmx;  // bits 0-15 source width W (also the row distance), 16-31 reduced width
    uint32_t zmy;  // bits 0-15 source height H, 16-31 reduced height
    uint32_t cpx;  // bits 16-31 clip left, 0-15 clip width
    uint32_t cpy;  // bits 16-31 clip top, 0-15 clip height
    uint32_t bwx;  // out: bits 16-31 output rows, 0-15 bytes per output row
    const uint8_t* spt;  // first source row of the next batch
    uint8_t* dpt;        // where the first output row of the next batch goes
    uint32_t ctl;  // command word from the caller, status word from the worker
    void* evt;     // out: go event (the caller sets it)
    void* pgm;     // out: answer event (the worker sets it)
    uint32_t aux;  // dialog options; the job does not read it
};

// Bits of MondrelParam::ctl.
inline constexpr uint32_t kMondrelRestart = 0x80000000u;
inline constexpr uint32_t kMondrelBusy = 0x40000000u;
inline constexpr uint32_t kMondrelEnd = 0x20000000u;     // caller: end the job; worker: page complete
inline constexpr uint32_t kMondrelRefused = 0x10000000u;
inline constexpr uint32_t kMondrelSourceUp = 0x00080000u;  // source rows at -W bytes
inline constexpr uint32_t kMondrelOutputUp = 0x00040000u;  // output rows at minus the row size
inline constexpr uint32_t kMondrelRowMask = 0x0000FFFFu;

#define MONDREL_API extern "C" __attribute__((visibility("default")))

// Starts one job on the record: creates the go and answer events, starts the
// worker and waits for its first answer. Returns the worker thread's handle,
// or -1 when an event or the thread cannot be made, the settings are
// refused or ctl already holds the end command (no thread and no event are
// then left).
MONDREL_API intptr_t Mondrel(MondrelParam* param);
