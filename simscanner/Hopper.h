// The hopper: the sheets waiting to be fed, from a count of generated test
// pages or the image files of a folder (one file per sheet, in name order;
// both sides of a sheet show its file).
#pragma once

#include "simscanner/Device.h"

#include <string>
#include <vector>

namespace simscanner {

// The picture files of a folder in name order (empty when it is no folder).
std::vector<std::string> ListPictureFiles(const std::string& folder);

// The record of the sides drawn as documents since the hopper was last
// loaded: one line each (DescribeSide), in "sheets.txt" beside the state.
std::string DrawnSidesFile(const Device& dev);
// Starts that record afresh (a hopper loaded, a reset).
void ForgetDrawnSides(const Device& dev);

// Feeds the next sheet for the windows listed by SCAN. Returns false with
// the sense to report when the hopper is empty, a condition is raised, a
// listed window was never set, or the sheet's file cannot be read.
bool FeedSheet(Device& dev, const uint8_t* windowIds, uint32_t count, Sense& error);

}  // namespace simscanner
