// The transfer side of the scan engine: a finished image of the output
// queue handed to the application as a DIB (native transfer), as memory
// strips (raw, PackBits, LZW, CCITT Group 3/4 or JPEG) or as a file (BMP,
// TIFF single or multi-page, JPEG). The data source's DG_IMAGE handlers call
// these with the transfer state they keep between calls.
#pragma once

#include "platform/twain/Twain.h"
#include "source/core/TwsourceApi.h"
#include "source/engine/EngineRecords.h"

#include <cstdint>
#include <string>

class CTWAINDS_Vondra;
struct MemoryTiffSink;

// The memory-transfer cursor: the image under way between strip calls.
struct MemoryXferCursor {
    TW_HANDLE compressedHandle = nullptr;  // DSM memory of a JPEG stream
    const uint8_t* compressed = nullptr;   // first byte of the compressed image
    void* imageData = nullptr;             // the record's pixels
    uint32_t nextByte = 0;                 // next compressed byte; 0 between images
    uint32_t bytesRemaining = 0;
    uint32_t compressedSize = 0;
    uint32_t dataLength = 0;
    TW_IMAGEINFO imageInfo{};
    uint32_t nextRow = 0;                  // next uncompressed row; 0 between images
    MemoryTiffSink* tiffSink = nullptr;    // compressed strips other than JPEG
    uint32_t resolution = 0;
    TW_UINT16 code = 0;                    // compression of the image's strips
    _VD_IMAGEDATAVIP* record = nullptr;    // the queued record (stays queued until the end of the transfer)

    bool UnderWay() const { return nextByte != 0 || nextRow != 0; }
};

// What the data source keeps between transfer calls of one session.
struct TransferSession {
    MemoryXferCursor cursor;
    bool transferFailed = false;    // the last transfer did not deliver its image
    bool closeRequested = false;    // the source asks the application to close it
    bool scanModeCancelled = false; // the user cancelled the scan-mode dialog
    bool transferring = false;      // TWAIN state 7: an image was delivered
    int32_t xferCount = -1;         // CAP_XFERCOUNT left; -1 all
    std::string fileName;           // DAT_SETUPFILEXFER
    TW_UINT16 fileFormat = 0xFFFF;  // 0xFFFF: ICAP_IMAGEFILEFORMAT applies
    // MSG_ENDXFER: the cursor goes idle (its buffers freed) and state 7 ends.
    TWSOURCE_API void EndTransfer();
};

// DG_IMAGE/DAT_IMAGENATIVEXFER/MSG_GET: TWRC_XFERDONE with a DIB in DSM
// memory that belongs to the application, TWRC_CANCEL or TWRC_FAILURE.
TWSOURCE_API TW_UINT16 TransferNativeImage(CTWAINDS_Vondra* ds, TransferSession& session, TW_HANDLE* handle);
// DG_IMAGE/DAT_IMAGEMEMXFER/MSG_GET: TWRC_SUCCESS (a strip, more follow),
// TWRC_XFERDONE (the last strip), TWRC_CANCEL or TWRC_FAILURE.
TWSOURCE_API TW_UINT16 TransferMemoryStrip(CTWAINDS_Vondra* ds, TransferSession& session, TW_IMAGEMEMXFER* xfer);
// DG_IMAGE/DAT_IMAGEFILEXFER/MSG_GET (caller kind 1 the application, 2 the
// preview): the file is written whole under its name or not at all.
TWSOURCE_API TW_UINT16 TransferImageFile(CTWAINDS_Vondra* ds, TransferSession& session, int callerKind);

// A JPEG stream as one page of a TIFF file in the older JPEG layout
// (compression 6, the stream as the page's only strip), appended to the file
// when it exists; the file is replaced whole or left as it was. 0, or 1 with
// condition 1 (the file cannot be made, the stream lacks its frame or
// tables) or 5 (a write failed).
TWSOURCE_API int WriteOldJpegTiff(const uint8_t* jpeg, uint32_t length, const std::string& fileName);

// An assisted-scan image written as a BMP file named fileName (the file of
// internal_setupfilexfer): TWRC_XFERDONE, or TWRC_FAILURE with the condition
// code (2 no image data, shown; 5 the file could not be written, the record
// then marked failed and the scan cancelled).
TWSOURCE_API TW_UINT16 saveImageFileAsBMPForAssistImage(CTWAINDS_Vondra* ds, const std::string& fileName,
                                                        _VD_ASSISTIMAGEIP* record);
TWSOURCE_API TW_UINT16 saveImageFileAsBMPNoMemoryForAssistImage(CTWAINDS_Vondra* ds, const std::string& fileName,
                                                                _VD_ASSISTIMAGEIP* record);

// The DIB of a queued image in DSM memory (bottom-up rows padded to 32
// bits, palettes for 1 and 8 bits). 0, or 1 with the condition code set.
TWSOURCE_API int BuildDibImage(CTWAINDS_Vondra* ds, const _VD_IMAGEDATAVIP& record, TW_HANDLE* handle);

// The compressed strip of a whole image through an in-memory TIFF: code is
// the TWAIN compression (1 PackBits, 2-5 CCITT, 7 LZW); flavor the current
// ICAP_PIXELFLAVOR. 0 with the sink's strip filled, or 1 with the condition
// code set. The caller frees the sink with DeleteMemoryTiffSink.
TWSOURCE_API int EncodeStripToMemoryTiff(const void* data, const TW_IMAGEINFO& info, uint32_t dataLength,
                                         TW_UINT16 code, uint32_t resolution, uint32_t flavor,
                                         MemoryTiffSink** sink, const uint8_t** strip, uint32_t* stripSize);
TWSOURCE_API void DeleteMemoryTiffSink(MemoryTiffSink* sink);

// The JPEG quality level and sampling kind of the output settings
// (OutputJpegMode of vdwReadThreadParam.ini, the capabilities). false with
// condition 1 when a capability is missing.
TWSOURCE_API bool GetOutputJpegSettings(CTWAINDS_Vondra* ds, uint32_t* level, uint8_t* kind, int* force);
// The first output buffer size of a JPEG encoding of an image.
TWSOURCE_API uint32_t FirstJpegBufferSize(uint32_t dataLength, TW_INT16 pixelType, int initialRate);
