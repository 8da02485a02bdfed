// Sample pictures of the dropout dialog: Windows bitmap, JPEG and TIFF files
// read into an in-memory bitmap file image, checked, and turned into the
// dialog's 24-bit working picture (a 40-byte information header followed by
// bottom-up rows padded to 4 bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What reading a sample picture came to.
enum class SamplePictureResult {
    Loaded,       // the working picture was built
    NotOpened,    // the file does not open: ignored without a message
    Unsupported,  // a format or content the dialog does not take: text 4
    Failed,       // reading failed on the way (out of memory): no message
};

// Reads path by its extension (".tif"/".tiff" through libtiff,
// ".jpg"/".jpeg"/".jpe"/".jfif" through the JPEG functions of OnxipShare,
// anything else as a bitmap file as it stands), checks the image ("BM", a
// 40-byte information header, 16 bits per pixel or more, rows inside the
// file) and builds the 24-bit working picture into *working.
SamplePictureResult ReadSamplePicture(const std::string& path, std::vector<uint8_t>* working);

// A JPEG file as a 24-bit top-down bitmap file image; empty when it cannot
// be read (a failed ijlInit sets the last error to ERROR_UNSUPPORTED_TYPE).
std::vector<uint8_t> ReadJpegPicture(const std::string& path);
// A TIFF file (RGB or YCbCr; none, LZW, JPEG or PackBits compression) as a
// 24-bit bottom-up bitmap file image; empty with the last error
// ERROR_UNSUPPORTED_TYPE when it cannot be read.
std::vector<uint8_t> ReadTiffPicture(const std::string& path);
// Binds ijlInit, ijlFree and ijlRead of OnxipShare from the OnxipCore
// folder beside this library; true when all three are there. A failed bind
// is tried again on the next call.
bool BindJpegFunctions();

// Builds the 24-bit working picture from an information header and the
// pixel rows after it (rowBytes of them): 16-bit pixels as 5-5-5 with blue
// in the low bits, 32-bit pixels by their first three bytes, top-down rows
// turned bottom-up. False when the header's size does not fit the rows.
bool BuildWorkingPicture(const uint8_t* info, const uint8_t* rows, size_t rowBytes, std::vector<uint8_t>* working);

// The working picture's width, height (positive) and row step; false when
// it is no 24-bit picture.
bool WorkingPictureSize(const std::vector<uint8_t>& working, int* width, int* height, int* step);
