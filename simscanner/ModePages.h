// MODE SELECT(6) and MODE SENSE(6) of the vendor pages 0x29-0x3E. The
// device keeps the last parameter list selected for each page and answers
// MODE SENSE (block descriptors off) with it.
#pragma once

#include "simscanner/Device.h"

namespace simscanner {

// Gives every page its header (page code and length) and zero values.
void InitModePages(DeviceState& st);

// Checks and stores a MODE SELECT parameter list: the page must be one of
// the vendor pages with its fixed parameter length.
bool ModeSelect(Device& dev, const uint8_t* data, uint32_t length, Sense& error);

// Builds the MODE SENSE answer for a page; false for an unknown page.
// The answer is the stored parameter list with byte 0 = its length - 1.
bool ModeSense(const Device& dev, uint8_t page, uint8_t* answer, uint32_t& answerLength, Sense& error);

// The fixed parameter length of a page, 0 for a page the device lacks.
uint32_t ModePageLength(uint8_t page);

}  // namespace simscanner
