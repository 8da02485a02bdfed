// The readers of objects that come in parts and chunks: flash logs and flash
// dumps (kind 1 SCF, kind 2 ACF), shading data, and the network unit's log
// archive. Each writes its own files into the folder of the run log path and
// returns 1 written, 0 nothing there (or ASPI and bridge mode), -2 no work
// memory, -3 send failed, -4 network-unit error, -10 scanner not usable, -13
// receive failed; the phase byte tells where it stopped.
#pragma once

#include <cstdint>

namespace fwlogtool {

// kindPhase: the kind (1 or 2) on entry, the phase (1-5) on return; parts:
// the number of parts written, set when every part was read.
int COM_GetFlashLog(const char* name, const char* logPath, std::uint8_t* parts, std::uint8_t* kindPhase, int index);
int COM_GetFlashDump(const char* name, const char* logPath, std::uint8_t* parts, std::uint8_t* kindPhase, int index);
// phase: 1 length, 2 data.
int COM_GetShading(const char* name, const char* logPath, std::uint8_t* phase, int index);
// phase: 1 start, 2 command mode, 3 log command, 4 file read, 5 chunk too
// large, 6 too many chunks, 7 normal mode, 8 end.
int COM_GetLinuxLog(const char* name, const char* logPath, std::uint8_t* phase, int index);

// The pauses of the network-unit waits (100, 60 and 10 ms); tests shorten
// them.
void SetNetWaitPauses(unsigned firstMs, unsigned repeatMs, unsigned resetMs);

}  // namespace fwlogtool
