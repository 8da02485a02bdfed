// A test double of the simulated scanner's C API, built as simscanner.so in
// the tests' own folder and loaded by path before the device layers look for
// it by name. Tests script its answers through SimDoubleState.
#pragma once

#include <cstdint>

struct SimDoubleState {
    int deviceCount = 1;
    bool oneName = false;         // every device is "Korvane SimScan" (else "Korvane SimScan <index>")
    bool disconnected = false;    // SimScannerExecute answers 2
    int busyCount = 0;            // answer BUSY this many times
    // One-shot overrides of the next SimScannerExecute (-1 = none).
    int nextReturn = -1;
    int nextStatus = -1;
    int64_t nextTransferred = -1;
    uint8_t nextSense[32] = {};
    uint32_t nextSenseLength = 0;
    int escapeReturn = 0;         // what SimScannerEscape returns
    // What the last calls received.
    int executeCount = 0;
    uint8_t lastCdb[16] = {};
    uint32_t lastCdbLength = 0;
    int lastDirection = -1;
    uint32_t lastDataLength = 0;
    uint8_t lastOut[256] = {};    // first bytes of data sent to the device
    int escapeCount = 0;
    uint32_t lastEscapeCode = 0;
    uint32_t lastEscapeInLength = 0;
    uint32_t lastEscapeOutLength = 0;
    uint8_t lastEscapeIn[64] = {};
    int rawWrites = 0;
    int rawReads = 0;
    int opens = 0;  // devices created (SimScannerOpen)
};

extern "C" __attribute__((visibility("default"))) SimDoubleState* SimDoubleControl();
