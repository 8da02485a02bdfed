// The SCSI command set of the simulated scanner: a table of the commands the
// driver sends (operation code, CDB length, data direction, handler) and the
// frame that runs one command against a loaded device.
#pragma once

#include "simscanner/Device.h"

namespace simscanner {

enum Direction : int { kDirNone = 0, kDirIn = 1, kDirOut = 2 };

struct Command {
    const uint8_t* cdb;
    uint32_t cdbLength;
    int direction;
    uint8_t* data;  // the caller's buffer (in or out)
    uint32_t dataLength;
};

// Runs one command. Returns 0 with the reply filled, 2 when the device is
// disconnected, 3 for arguments that do not fit the command (a parameter
// length beyond the caller's buffer, a data phase the command lacks).
int ExecuteCommand(Device& dev, const Command& cmd, Reply& reply);

// The data direction of a CDB's command (kDirNone for an unknown opcode)
// and its transfer length as the CDB gives it.
int CommandDirection(const uint8_t* cdb, uint32_t* length);
// The image READs this process has begun on any device (counted before a
// slow device's delay), read without the device lock.
uint32_t ImageReadsBegun();

}  // namespace simscanner
