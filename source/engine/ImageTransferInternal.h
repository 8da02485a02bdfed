// Helpers shared by the native, memory and file transfers.
#pragma once

#include "source/caps/StreamModel.h"
#include "source/engine/ImageTransfer.h"

#include <atomic>
#include <cstdint>

class CScanEngine;
typedef struct tiff TIFF;

namespace xfer {

// Reads the current one-value of a capability as 32 bits.
bool ReadCap(CTWAINDS_Vondra* ds, TW_UINT16 capId, uint32_t* value);

// The capability context of a queued image (its side, the capability set of
// its stream, the colour mode of its pixel type) while it lives. The context
// is the source's, which the engine's threads look capabilities up in: it
// holds the capability lookup lock meanwhile.
class ImageCapContext {
public:
    ImageCapContext(CTWAINDS_Vondra* ds, const _VD_IMAGEDATAVIP& record, TW_INT16 pixelType);
    ~ImageCapContext();
    ImageCapContext(const ImageCapContext&) = delete;
    ImageCapContext& operator=(const ImageCapContext&) = delete;

private:
    CTWAINDS_Vondra* ds_;
    INDIVIDUAL_MODE individual_;
    CAPSET_MODE capset_;
    COLOR_MODE color_;
};

void InvertBytes(void* data, uint32_t length);
uint32_t RowBytes(const TW_IMAGEINFO& info);
uint32_t PaddedRowBytes(const TW_IMAGEINFO& info);
uint32_t TiffImageBytes(const TW_IMAGEINFO& info);
// libtiff's messages are kept off the console; a failed output buffer sets
// the process-wide out-of-memory mark.
void InstallTiffHandlers();
bool TiffOutOfMemory();
// The tags of one page (code: TWAIN compression); false for an unknown code.
bool SetTiffTags(TIFF* tif, const TW_IMAGEINFO& info, TW_UINT16 code, uint32_t resolution, uint32_t flavor,
                 uint8_t kind, bool appended);
// The 40-byte BITMAPINFOHEADER and the palette at p.
void WriteDibHeader(uint8_t* p, uint32_t width, uint32_t length, uint32_t bpp, uint32_t imageSize, uint32_t entries,
                    uint32_t xDpi, uint32_t yDpi, uint32_t flavor);
int EncodeImageJpeg(CTWAINDS_Vondra* ds, const void* pixels, const TW_IMAGEINFO& info, uint32_t dataLength,
                    uint32_t resolution, TW_HANDLE* handle, uint32_t* size, uint8_t* kind);
void BeginTransfer(CTWAINDS_Vondra* ds, CScanEngine& engine);
TW_UINT16 CancelledTransfer(CTWAINDS_Vondra* ds, TransferSession& session, CScanEngine& engine);
// A transfer asked for when the run has ended without a page to give (all
// its pages were discarded as blank): the batch ends as a cancelled
// transfer does, without an error, and the source asks to be closed.
TW_UINT16 NoPageLeft(CTWAINDS_Vondra* ds, TransferSession& session);
void FailRecord(CScanEngine& engine, _VD_IMAGEDATAVIP* record);
TW_UINT16 StartMemoryImage(CTWAINDS_Vondra* ds, CScanEngine& engine, TransferSession& session, TW_IMAGEMEMXFER* x);

}  // namespace xfer
