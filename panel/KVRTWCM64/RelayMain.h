// The body of the x64 relay program: it opens the named objects of its
// client (suffix = the client's process id), opens the scanner's device
// path and runs each request the client puts into the mappings with the
// 64-bit form of the still-image SCSI pass-through control.
#pragma once

#include "panel/KVRTWCM64/RelayRecord.h"

#include <string>

namespace relay {

// The program's exit code: 0 after APP_END or a failed mapping of a
// request, 1 when its setup failed, a wait failed or the client is gone.
int RelayMain(const std::string& suffix);

// Runs one request on the open device; the outcome goes into the record's
// status fields. Returns the result of the control call (0 on failure).
int RunRelayedSrb(void* device, RelaySrb& srb, uint8_t* data, uint32_t length);

}  // namespace relay
