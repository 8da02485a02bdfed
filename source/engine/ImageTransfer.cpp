// Native and memory transfer: the frame of the transfer calls, the DIB of a
// queued image, uncompressed strips, compressed strips through an in-memory
// TIFF written with libtiff, and JPEG strips through the JPEG page encoder.
#include "source/engine/ImageTransfer.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityLookupLock.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/ImageTransferInternal.h"
#include "source/engine/JpegPageEncoder.h"
#include "source/engine/ScanEngine.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace xfer {

namespace {

// Held for the whole of EncodeStripToMemoryTiff, from opening the TIFF until its strip has been
// located.
std::mutex g_memoryTiffLock;  // one memory-TIFF encoding at a time
// Atomic because libtiff's error handler is process-wide, so it can be called on one thread while
// TiffOutOfMemory reads the flag on another.
std::atomic<bool> g_tiffOutOfMemory{false};

// Searches the format string itself, before the arguments are filled in, so the va_list is never
// needed. A null format is ignored.
void TiffError(const char*, const char* format, va_list) {
    if (format && std::strstr(format, "No space for output buffer")) g_tiffOutOfMemory = true;
}
// An empty handler takes the place of libtiff's default one, so warnings produce no output at all.
void TiffWarning(const char*, const char*, va_list) {}

}  // namespace

// Called at the start of each memory encoding. The once_flag lets the process-wide handlers be set
// a single time, even when several threads arrive together.
void InstallTiffHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(&TiffError);
        TIFFSetWarningHandler(&TiffWarning);
    });
}

bool TiffOutOfMemory() { return g_tiffOutOfMemory; }

// Returns false for a null source without touching the value, so callers that ignore the result
// must initialise their variable first.
bool ReadCap(CTWAINDS_Vondra* ds, TW_UINT16 capId, uint32_t* value) {
    return ds && ds->getCurrentCapValue(capId, CALLMODE_SOURCE, value);
}

// The capability context of a queued image: its side, the capability set of
// its stream and the colour mode of its pixel type; restored on leaving.
ImageCapContext::ImageCapContext(CTWAINDS_Vondra* ds, const _VD_IMAGEDATAVIP& record, TW_INT16 pixelType)
    : ds_(ds) {
    // Taken before the current modes are read and held until the destructor, so saving, switching,
    // the caller's lookups and restoring all happen under one lock. Keep the object's scope short.
    CapabilityLookupLock().lock();
    individual_ = ds->getIndividualMode();
    capset_ = ds->getCapsetMode();
    color_ = ds->getColorMode();
    // The index is negative when the record carries no page side; the individual mode then stays
    // as it is. A side value of 1 selects the front, any other value the back.
    const int at = FindExtImageInfo(TWEI_PAGESIDE, record.extInfo);
    if (at >= 0) ds->setIndividualMode(record.extInfo->Info[at].Item == 1 ? INDIVIDUAL_FRONT : INDIVIDUAL_BACK);
    const MULTIIMAGE_MODE multi = ds->getMultiImageMode();
    if (multi == 1 || multi == 2 || multi == 7) {
        TW_UINT16 count = 0;
        TW_UINT16 streams[32] = {};
        // The stream list depends on the individual mode, so the side has to be switched before
        // this call.
        ds->getScanStreams(ds->getIndividualMode() == INDIVIDUAL_FRONT ? 0 : 1, &count, streams);
        // Two bounds are needed: the index must lie within the reported count and also within the
        // local array of 32. Outside them the capability set is left alone.
        if (record.imageIndex < count && record.imageIndex < 32) {
            const TW_UINT16 id = streams[record.imageIndex];
            // The stream id picks the set: 0 to 2 give mode 0, 0x8000 to 0x8002 mode 1 and 0x8100
            // to 0x8102 mode 2. For example, 0x8101 selects CAPSET_MODE_2, while 0x8003 changes
            // nothing.
            if (id <= 2) ds->setCapsetMode(CAPSET_MODE_0);
            else if (id >= 0x8000 && id <= 0x8002) ds->setCapsetMode(CAPSET_MODE_1);
            else if (id >= 0x8100 && id <= 0x8102) ds->setCapsetMode(CAPSET_MODE_2);
        }
    }
    ds->setColorMode(pixelType == TWPT_BW ? COLOR_MODE_BW : pixelType == TWPT_GRAY ? COLOR_MODE_GRAY : COLOR_MODE_RGB);
}

// Puts the three modes back before giving up the lock, so the next holder finds the values that
// were there before this object was made.
ImageCapContext::~ImageCapContext() {
    ds_->setColorMode(color_);
    ds_->setCapsetMode(capset_);
    ds_->setIndividualMode(individual_);
    CapabilityLookupLock().unlock();
}

// Flips every bit in place. A second call restores the original, so a caller working on a record's
// own pixels must run it exactly once per image.
void InvertBytes(void* data, uint32_t length) {
    // The whole image is inverted: its last byte holds pixels too.
    auto* p = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; i < length; ++i) p[i] = static_cast<uint8_t>(~p[i]);
}

// Bytes of one row as the pixels are stored in a record, rounded up to whole bytes. A 1-bit row of
// 1000 pixels takes (1000 + 7) / 8 = 125 bytes.
uint32_t RowBytes(const TW_IMAGEINFO& info) {
    return (static_cast<uint32_t>(info.ImageWidth) * static_cast<uint32_t>(info.BitsPerPixel) + 7) / 8;
}
// The same row rounded up to a multiple of four bytes, as a DIB needs it. The 1000-pixel bitonal
// row gives 1031 / 32 = 32 words, so 128 bytes; ten 24-bit pixels give 271 / 32 = 8 words, so 32
// bytes instead of 30.
uint32_t PaddedRowBytes(const TW_IMAGEINFO& info) {
    return (static_cast<uint32_t>(info.ImageWidth) * static_cast<uint32_t>(info.BitsPerPixel) + 31) / 32 * 4;
}

// The bytes of an image's pixels as the TIFF writers count them.
uint32_t TiffImageBytes(const TW_IMAGEINFO& info) {
    const uint32_t w = static_cast<uint32_t>(info.ImageWidth), h = static_cast<uint32_t>(info.ImageLength);
    // Adding 0.999 before the cast rounds up to whole bytes: width 16 gives 2.999 and so 2 bytes,
    // width 17 gives 3.124 and so 3. The smallest remainder is 0.125, which is enough to reach the
    // next integer.
    if (info.PixelType == TWPT_BW) return h * static_cast<uint32_t>(w * 0.125 + 0.999);
    if (info.PixelType == TWPT_GRAY) return w * h;
    return w * h * 3;
}

// Describes the image to libtiff before any pixel is written. Returns false for a compression code
// without a case here; the general tags are set by then, so the caller has to drop the TIFF.
bool SetTiffTags(TIFF* tif, const TW_IMAGEINFO& info, TW_UINT16 code, uint32_t resolution, uint32_t flavor,
                 uint8_t kind, bool appended) {
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(info.ImageWidth));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(info.ImageLength));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(info.BitsPerSample[0]));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(info.SamplesPerPixel));
    // One strip holds the whole image, which is why the encoder writes strip 0 and afterwards
    // reads only the first offset and byte count.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(info.ImageLength));
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(resolution));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(resolution));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_SOFTWARE, "LibTiff Version 4.0.3");
    const auto plain = [&](uint16_t compression) {
        if (info.PixelType == TWPT_RGB) {
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        } else {
            // Flavor 1 means that 0 is white. Grey and bitonal images both take their photometric
            // from it, while RGB ignores it.
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, flavor == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
        }
        TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    };
    switch (code) {
    case TWCP_NONE: plain(COMPRESSION_NONE); return true;
    case TWCP_PACKBITS: plain(COMPRESSION_PACKBITS); return true;
    case TWCP_LZW: plain(COMPRESSION_LZW); return true;
    // The four CCITT cases fix the photometric to 0 for white whatever the flavor is.
    // EncodeStripToMemoryTiff therefore has to bring the pixels into that form before writing.
    case TWCP_GROUP31D:
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLE);
        return true;
    case TWCP_GROUP31DEOL:
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
        // The Group 3 options belong to the codec, so libtiff accepts this tag only once the
        // compression has been set. FILLBITS pads each end-of-line code to finish on a byte
        // boundary.
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_FILLBITS);
        return true;
    case TWCP_GROUP32D:
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
        return true;
    case TWCP_GROUP4:
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        return true;
    case TWCP_JPEG:
        // The strip is a whole JPEG stream written raw.
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        if (info.PixelType == TWPT_GRAY) {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        } else {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            // Also a codec tag that must follow the compression. It tells libtiff that the
            // application side handles RGB while the stream itself is YCbCr.
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            // Turns the sampling kind into horizontal and vertical factors: 411 gives 2 by 2, 422
            // gives 2 by 1, and anything else 1 by 1. They must match the factors the JPEG stream
            // was encoded with.
            const uint16_t h = kind == kJpegSampling411 || kind == kJpegSampling422 ? 2 : 1;
            const uint16_t v = kind == kJpegSampling411 ? 2 : 1;
            TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, h, v);
        }
        if (appended) TIFFSetField(tif, TIFFTAG_JPEGPROC, JPEGPROC_BASELINE);
        return true;
    default: return false;
    }
}

}  // namespace xfer

using namespace xfer;

// ---- the in-memory TIFF ----

struct MemoryTiffSink {
    uint32_t unused = 0;
    uint8_t* data = nullptr;  // the block; after encoding the strip's first byte
    uint32_t size = 0;        // after encoding the strip's byte count
    // Also serves as the length of the written file: the block grows exactly to the end of the
    // furthest write, with no spare room.
    uint32_t allocated = 0;
    uint32_t position = 0;
    uint8_t* block = nullptr;  // the block's first byte (the TIFF header)
};

// The write callback for libtiff. It copies to the current position and enlarges the block when
// the write reaches its end. Returning -1 reports the failure to libtiff, and the old block then
// stays owned by the sink.
static tsize_t MemoryTiffWrite(thandle_t handle, tdata_t bytes, tsize_t count) {
    auto* sink = static_cast<MemoryTiffSink*>(handle);
    const uint64_t end = static_cast<uint64_t>(sink->position) + static_cast<uint64_t>(count);
    // Size and position are 32-bit fields, so a write that would end beyond 4 GiB is turned down
    // before any cast can wrap.
    if (end > 0xFFFFFFFFu) return -1;
    if (end >= sink->allocated) {
        auto* grown = static_cast<uint8_t*>(std::realloc(sink->block, end ? end : 1));
        if (!grown) return -1;
        // A seek may have moved past the old end. Zeroing from there to the new end gives the gap
        // defined content before the data is copied in.
        std::memset(grown + sink->allocated, 0, end - sink->allocated);
        sink->block = sink->data = grown;
        sink->allocated = static_cast<uint32_t>(end);
    }
    std::memcpy(sink->block + sink->position, bytes, static_cast<size_t>(count));
    sink->position = static_cast<uint32_t>(end);
    return count;
}
// Moves the position without growing the block; the next write does that. Seeking to the end
// relies on the allocated size being the file length, because libtiff places appended strip data
// there.
static toff_t MemoryTiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* sink = static_cast<MemoryTiffSink*>(handle);
    if (whence == SEEK_CUR) sink->position += static_cast<uint32_t>(offset);
    else if (whence == SEEK_END) sink->position = sink->allocated + static_cast<uint32_t>(offset);
    else sink->position = static_cast<uint32_t>(offset);
    return sink->position;
}
static toff_t MemoryTiffSize(thandle_t) { return 0; }
static tsize_t MemoryTiffRead(thandle_t, tdata_t, tsize_t) { return 0; }
// Closing frees nothing, since the encoder still needs the sink and its block after TIFFClose.
// DeleteMemoryTiffSink releases both.
static int MemoryTiffClose(thandle_t) { return 0; }
// Zero tells libtiff that the file cannot be mapped, so it works through the other callbacks.
static int MemoryTiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
static void MemoryTiffUnmap(thandle_t, tdata_t, toff_t) {}

// Frees through the block pointer, not through data, which points into the middle of the block
// after a successful encoding. Null is accepted, so cleanup code can call it for images that never
// had a sink.
void DeleteMemoryTiffSink(MemoryTiffSink* sink) {
    if (!sink) return;
    std::free(sink->block);
    delete sink;
}

// Encodes the whole image as one TIFF strip and hands out that strip without the file around it.
// On success the caller owns the sink and the strip pointer lives inside it, so the sink must
// outlast every use of the strip. On failure everything is freed, the condition code is set and
// the output arguments are untouched. The unnamed length is not used; the byte count comes from
// the image info.
int EncodeStripToMemoryTiff(const void* data, const TW_IMAGEINFO& info, uint32_t, TW_UINT16 code,
                            uint32_t resolution, uint32_t flavor, MemoryTiffSink** sinkOut, const uint8_t** strip,
                            uint32_t* stripSize) {
    InstallTiffHandlers();
    std::lock_guard<std::mutex> guard(g_memoryTiffLock);
    const uint32_t bytes = TiffImageBytes(info);
    auto* sink = new (std::nothrow) MemoryTiffSink;
    if (!sink) {
        CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
        return 1;
    }
    // Opening for writing already sends the TIFF header through the write callback, so the sink
    // has to exist before this call. The file name is just a label; no file is created.
    TIFF* tif = TIFFClientOpen("dummy.tif", "w", sink, &MemoryTiffRead, &MemoryTiffWrite, &MemoryTiffSeek,
                               &MemoryTiffClose, &MemoryTiffSize, &MemoryTiffMap, &MemoryTiffUnmap);
    if (!tif) {
        DeleteMemoryTiffSink(sink);
        CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
        return 1;
    }
    // CCITT data has 0 for white: a chocolate image is inverted on a copy
    // (the vanilla case was inverted by the caller).
    const void* source = data;
    std::unique_ptr<uint8_t[]> inverted;
    if (code >= TWCP_GROUP31D && code <= TWCP_GROUP4 && flavor == TWPF_CHOCOLATE) {
        inverted.reset(new (std::nothrow) uint8_t[bytes]);
        if (!inverted) {
            TIFFClose(tif);
            DeleteMemoryTiffSink(sink);
            CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
            return 1;
        }
        std::memcpy(inverted.get(), data, bytes);
        InvertBytes(inverted.get(), bytes);
        source = inverted.get();
    }
    if (!SetTiffTags(tif, info, code, resolution, flavor, 0, false)) {
        TIFFClose(tif);
        DeleteMemoryTiffSink(sink);
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
        return 1;
    }
    // libtiff compresses the source here, so the inverted copy has to live until this call
    // returns.
    const tmsize_t written = TIFFWriteEncodedStrip(tif, 0, const_cast<void*>(source), bytes);
    uint64_t* counts = nullptr;
    uint64_t* offsets = nullptr;
    const bool got = TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) && TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets) &&
                     counts && offsets;
    // The arrays belong to the TIFF handle, so the two values are copied out before it is closed.
    const uint64_t count = got ? counts[0] : 0, offset = got ? offsets[0] : 0;
    // Closing writes the directory and may move the block by reallocation. Pointers into the block
    // can be formed only afterwards.
    TIFFClose(tif);
    // The strip must lie wholly within the block, otherwise the pointer and size handed out would
    // run past its end.
    if (written < 0 || !got || offset + count > sink->allocated) {
        DeleteMemoryTiffSink(sink);
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
        return 1;
    }
    sink->data = sink->block + offset;
    sink->size = static_cast<uint32_t>(count);
    *sinkOut = sink;
    *strip = sink->data;
    *stripSize = sink->size;
    return 0;
}

// ---- JPEG settings ----

static uint32_t QualityLevel(uint32_t quality) {
    if (quality <= 40) return 1;
    if (quality <= 50) return 2;
    if (quality <= 60) return 3;
    if (quality <= 70) return 4;
    if (quality <= 80) return 5;
    if (quality <= 90) return 6;
    return 7;
}

// Chooses level, sampling kind and the force flag that EncodeImageJpeg passes on to
// GetJpegQuantTables. Output mode 2 takes everything from the scan thread parameters; the other
// modes read the quality and table capabilities and fail with a condition code if either cannot be
// read.
bool GetOutputJpegSettings(CTWAINDS_Vondra* ds, uint32_t* level, uint8_t* kind, int* force) {
    const ScanThreadParams params = GetScanThreadParams();
    *force = 0;
    // This mode reads no capability, so it cannot fail. A negative quality is raised to 0 before
    // the unsigned cast, which would otherwise turn it into a huge number and select level 7.
    if (params.outputJpegMode == 2) {
        *level = QualityLevel(static_cast<uint32_t>(std::max(0, params.outputJpegQuality)));
        *kind = params.outputJpegSubSampling == 1   ? kJpegSampling422
                : params.outputJpegSubSampling == 2 ? kJpegSampling411
                                                    : kJpegSampling444;
        return true;
    }
    uint32_t quality = 0, qtable = 0;
    if (!ReadCap(ds, ICAP_JPEGQUALITY, &quality) || !ReadCap(ds, ICAP_EXT_QTABLE, &qtable)) {
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
        return false;
    }
    *level = QualityLevel(quality);
    *kind = kJpegSampling444;
    if (params.outputJpegMode == 1) {
        // With table 0 the scanner id decides. Scanners outside both id groups keep the level from
        // the quality, the 444 kind and a force flag of 0.
        if (qtable == 0) {
            const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
            if ((id >= 12 && id <= 17) || id == 20) {
                // Both tables are indexed by the level from QualityLevel, and the kind is looked
                // up first because the next assignment replaces that level. A quality of 75 gives
                // level 5, hence kind 129 and new level 4.
                static const uint8_t kinds[8] = {130, 130, 130, 130, 130, 129, 129, 129};
                static const uint32_t levels[8] = {0, 1, 2, 4, 5, 4, 6, 7};
                *kind = kinds[*level];
                *level = levels[*level];
            } else if (id == 19 || id == 64 || id == 65) {
                *kind = kJpegSampling422;
                *force = 1;
            }
        } else {
            *kind = qtable == 1 ? kJpegSampling422 : qtable == 3 ? kJpegSampling411 : kJpegSampling444;
        }
    } else {
        *kind = qtable <= 1 ? kJpegSampling422 : qtable == 3 ? kJpegSampling411 : kJpegSampling444;
        *force = 1;
    }
    return true;
}

// Estimates the first buffer from the raw size. A rate from 1 to 300 is a percentage, tripled for
// grey because a grey pixel has a third of the bytes of an RGB one. At rate 20, 1,000,000 bytes
// give about 600,000 for grey and 200,000 otherwise. Any other rate falls back to three quarters
// or one quarter.
uint32_t FirstJpegBufferSize(uint32_t dataLength, TW_INT16 pixelType, int rate) {
    if (rate >= 1 && rate <= 300) {
        const float factor = pixelType == TWPT_GRAY ? static_cast<float>(rate * 3) / 100.0f : static_cast<float>(rate) / 100.0f;
        return static_cast<uint32_t>(static_cast<double>(dataLength) * factor);
    }
    return static_cast<uint32_t>(dataLength * (pixelType == TWPT_GRAY ? 0.75 : 0.25));
}

// Encodes a whole image into a DSM buffer, growing it while the encoder
// finds it too small (up to four times the data). 0 with the stream, or the
// encoder's result (condition code set, the buffer freed).
int xfer::EncodeImageJpeg(CTWAINDS_Vondra* ds, const void* pixels, const TW_IMAGEINFO& info, uint32_t dataLength,
                          uint32_t resolution, TW_HANDLE* handle, uint32_t* size, uint8_t* kindOut) {
    uint32_t level = 0;
    uint8_t kind = 0;
    int force = 0;
    *handle = nullptr;
    if (!GetOutputJpegSettings(ds, &level, &kind, &force)) return 1;
    const uint8_t* luminance = nullptr;
    const uint8_t* chrominance = nullptr;
    uint32_t lumLength = 0, chromLength = 0;
    if (level < 1 || level > 7 || !GetJpegQuantTables(level, &luminance, &lumLength, &chrominance, &chromLength, kind, force)) {
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
        return 1;
    }
    if (kindOut) *kindOut = kind;
    // At least 1024 bytes are requested, so a tiny image or a low rate does not begin with a
    // uselessly small buffer.
    uint32_t capacity = std::max<uint32_t>(FirstJpegBufferSize(dataLength, info.PixelType, GetScanThreadParams().outputJpegInitialRate), 1024);
    const uint64_t limit = static_cast<uint64_t>(dataLength) * 4;
    int result = -1;
    // Each round starts with a fresh block, as nothing from a failed attempt is reused. With
    // 1,000,000 bytes of RGB data and no rate set, the sizes run 250,000, 350,000 and so on up to
    // 3,950,000, where one more step would pass the limit of 4,000,000.
    for (;;) {
        TW_HANDLE h = _DSM_Alloc(capacity);
        auto* out = h ? static_cast<uint8_t*>(_DSM_LockMemory(h)) : nullptr;
        if (!out) {
            if (h) _DSM_Free(h);
            ds->displayErrMsg(3, 8, 0xA0D36, 0xC0000BB8);
            CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
            return 1;
        }
        // Goes in as the room available and comes back as the length of the stream, so it must be
        // reset for each attempt.
        uint32_t produced = capacity;
        result = EncodeJpeg(static_cast<uint32_t>(info.ImageWidth), static_cast<uint32_t>(info.ImageLength),
                            static_cast<uint32_t>(info.BitsPerPixel), 50, resolution, resolution,
                            static_cast<const uint8_t*>(pixels), out, &produced, nullptr, kind, luminance, chrominance,
                            nullptr);
        // The block is handed over unlocked; the caller locks it again to read it and is
        // responsible for freeing it.
        if (result == 0) {
            _DSM_UnlockMemory(h);
            *handle = h;
            *size = produced;
            return 0;
        }
        _DSM_UnlockMemory(h);
        _DSM_Free(h);
        const uint32_t step = std::max<uint32_t>(static_cast<uint32_t>(dataLength * 0.1), 1024);
        // Only the results -28 and -1 lead to a larger buffer. Any other result ends the loop at
        // once, since more room would not help.
        if ((result != -28 && result != -1) || static_cast<uint64_t>(capacity) + step >= limit) break;
        capacity += step;
    }
    if (result == -5) {
        ds->displayErrMsg(5, -5, 0xA0D68, 0xC0001389);
        CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
    } else {
        ds->displayErrMsg(5, result, 0xA0D71, 0xC0001388);
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
    }
    return result ? result : 1;
}

// ---- DIB ----

int BuildDibImage(CTWAINDS_Vondra* ds, const _VD_IMAGEDATAVIP& record, TW_HANDLE* handle) {
    *handle = nullptr;
    const TW_IMAGEINFO info = record.imageInfo;
    const uint32_t width = static_cast<uint32_t>(info.ImageWidth), length = static_cast<uint32_t>(info.ImageLength);
    const uint32_t bpp = static_cast<uint32_t>(info.BitsPerPixel);
    const uint32_t rowBytes = RowBytes(info), stride = PaddedRowBytes(info);
    // Palette entries: two for bitonal, 256 for 8-bit grey and none for other depths.
    const uint32_t entries = bpp == 1 ? 2 : bpp == 8 ? 256 : 0;
    // The product is formed in 64 bits so that large dimensions cannot wrap and slip past the
    // test. Beyond this point every source row is known to lie within the record's data.
    if (!record.pixels || static_cast<uint64_t>(rowBytes) * length > record.dataSize) {
        CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
        return 1;
    }
    uint32_t flavor = 0;
    if (entries == 2 && !ReadCap(ds, ICAP_PIXELFLAVOR, &flavor)) {
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
        return 1;
    }
    // Header, palette and padded rows together. A bitonal image of 1000 by 100 needs 40 + 8 + 128
    // * 100 = 12,848 bytes. A total above 32 bits is handled like a failed allocation, which also
    // keeps the 32-bit image size below from wrapping.
    const uint64_t total = 40ull + 4ull * entries + static_cast<uint64_t>(stride) * length;
    TW_HANDLE h = total <= 0xFFFFFFFFu ? _DSM_Alloc(static_cast<TW_UINT32>(total)) : nullptr;
    auto* p = h ? static_cast<uint8_t*>(_DSM_LockMemory(h)) : nullptr;
    if (!p) {
        if (h) _DSM_Free(h);
        CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
        return 1;
    }
    WriteDibHeader(p, width, length, bpp, stride * length, entries, record.resolution, record.resolution, flavor);
    uint8_t* pixels = p + 40 + 4 * entries;
    const auto* src = static_cast<const uint8_t*>(record.pixels);
    for (uint32_t y = 0; y < length; ++y) {
        // Output row 0 takes the last source row, because the header announces bottom-up rows.
        // Source rows are packed while output rows are padded, so the two advance by different
        // widths.
        const uint8_t* from = src + static_cast<size_t>(length - 1 - y) * rowBytes;
        uint8_t* to = pixels + static_cast<size_t>(y) * stride;
        if (info.PixelType == TWPT_RGB) {
            // Records hold red, green, blue; a 24-bit DIB wants blue, green, red, so the outer two
            // bytes change places.
            for (uint32_t x = 0; x < width; ++x, from += 3, to += 3) {
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
            }
        } else {
            std::memcpy(to, from, rowBytes);
        }
    }
    _DSM_UnlockMemory(h);
    *handle = h;
    return 0;
}

// Fills the 40-byte header and the palette behind it; the caller must provide 40 + 4 * entries
// bytes. Fields are written byte by byte, lowest first, so the result depends neither on structure
// packing nor on the alignment of the target.
void xfer::WriteDibHeader(uint8_t* p, uint32_t width, uint32_t length, uint32_t bpp, uint32_t imageSize,
                          uint32_t entries, uint32_t xDpi, uint32_t yDpi, uint32_t flavor) {
    const auto put32 = [](uint8_t* at, uint32_t v) {
        for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
    };
    const auto put16 = [](uint8_t* at, uint16_t v) {
        at[0] = static_cast<uint8_t>(v);
        at[1] = static_cast<uint8_t>(v >> 8);
    };
    constexpr float kInchesPerMetre = 39.37f;
    std::memset(p, 0, 40);
    put32(p, 40);
    put32(p + 4, width);
    put32(p + 8, length);  // positive: bottom-up rows
    put16(p + 12, 1);
    put16(p + 14, static_cast<uint16_t>(bpp));
    put32(p + 16, 0);
    put32(p + 20, imageSize);
    // DIB resolution is in pixels per metre, rounded to the nearest whole number: 200 dpi becomes
    // 7874 and 300 dpi becomes 11811.
    put32(p + 24, static_cast<uint32_t>(static_cast<int>(static_cast<float>(xDpi) * kInchesPerMetre + 0.5f)));
    put32(p + 28, static_cast<uint32_t>(static_cast<int>(static_cast<float>(yDpi) * kInchesPerMetre + 0.5f)));
    put32(p + 32, entries);
    put32(p + 36, entries);
    uint8_t* palette = p + 40;
    if (entries == 2) {
        // Entry 0 is white for vanilla and black for chocolate, and entry 1 is the opposite, so
        // the palette agrees with pixels that the caller inverted for vanilla.
        const uint8_t first = flavor == TWPF_VANILLA ? 255 : 0;
        palette[0] = palette[1] = palette[2] = first;
        palette[3] = 0;
        palette[4] = palette[5] = palette[6] = static_cast<uint8_t>(255 - first);
        palette[7] = 0;
    } else if (entries == 256) {
        // A plain grey ramp: the index is its own brightness, so 8-bit pixels are copied
        // unchanged.
        for (uint32_t i = 0; i < 256; ++i) {
            palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = static_cast<uint8_t>(i);
            palette[4 * i + 3] = 0;
        }
    }
}

// ---- the transfer frame ----

// Steps shared by the three transfer calls before a record is taken.
void xfer::BeginTransfer(CTWAINDS_Vondra* ds, CScanEngine& engine) {
    ds->displayIndicator();
    ds->activateIndicator();
    engine.SignalTransferRequested();
    uint32_t pause = 0;
    // A transfer request ends a pause. The capability goes back to 0 and the engine's flag is
    // cleared before the next page is signalled, all ahead of the caller's wait for a page.
    if (ReadCap(ds, CAP_EXT_PAUSESTATE, &pause) && pause == 1) {
        if (CTWAINContainer* c = ds->findCapability(CAP_EXT_PAUSESTATE, false, CALLMODE_SOURCE))
            if (auto* ints = dynamic_cast<CTWAINContainerInt*>(c)) ints->SetCurrent(TW_UINT32{0});
        engine.pauseRequested = false;
        engine.SignalNextPage();
    }
}

// The cancel step: the record stays queued and the source asks to be closed.
TW_UINT16 xfer::CancelledTransfer(CTWAINDS_Vondra* ds, TransferSession& session, CScanEngine& engine) {
    // Both cancel sources are cleared here, otherwise the next transfer call would see the old
    // request and be cancelled again.
    ds->setCancelFlg(false);
    session.scanModeCancelled = false;
    engine.cancelRequested = true;
    session.closeRequested = true;
    SetScanctlCloseRequest(true);
    ds->DoCloseDSRequestEvent();
    CTWAINDS_Vondra::setConditionCode(TWCC_SUCCESS);
    return TWRC_CANCEL;
}

// The run is over and nothing came out. The application gets the same answer as for a cancel, but
// no cancel request is put to the engine.
TW_UINT16 xfer::NoPageLeft(CTWAINDS_Vondra* ds, TransferSession& session) {
    session.closeRequested = true;
    ds->DoCloseDSRequestEvent();
    CTWAINDS_Vondra::setConditionCode(TWCC_SUCCESS);
    return TWRC_CANCEL;
}

// Marks the record before cancelling the rest of the batch. A null record is allowed and just
// cancels.
void xfer::FailRecord(CScanEngine& engine, _VD_IMAGEDATAVIP* record) {
    if (record) engine.MarkImageFailed(record);
    engine.CancelAll();
}

// Delivers one whole image as a DIB handle that the application then owns. The steps are a
// sequence check, the wait for a page, the queue's error check, the inversion of vanilla data, the
// DIB itself and then the bookkeeping. Each failure after the wait sets transferFailed.
TW_UINT16 TransferNativeImage(CTWAINDS_Vondra* ds, TransferSession& session, TW_HANDLE* handle) {
    CScanEngine* engine = ds ? ds->getScanEngine() : nullptr;
    if (!engine) {
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
        return TWRC_FAILURE;
    }
    // A second native call is refused while transferring is set; TransferSession::EndTransfer
    // clears it.
    if (ds->getState() != DS_STATE_XFER_READY || session.transferring) {
        if (GetMessageLevel() == 2) ds->displayErrMsg(9, 0xC00003F4, 0xA0174, 0xC00003F4);
        CTWAINDS_Vondra::setConditionCode(TWCC_SEQERROR);
        return TWRC_FAILURE;
    }
    BeginTransfer(ds, *engine);
    _VD_IMAGEDATAVIP* record = nullptr;
    const int waited = engine->WaitOutputPage(&record, DAT_IMAGENATIVEXFER);
    if (record) ds->countUpIndicator(record);
    // Cancel is tested before the missing page and the wait result, so that a cancelled wait is
    // reported as a cancel and not as low memory.
    if (ds->getCancelFlg() || session.scanModeCancelled) return CancelledTransfer(ds, session, *engine);
    if (!record && engine->RunEndedWithoutOutput()) return NoPageLeft(ds, session);
    if (waited != 0 || !record) {
        ds->displayErrMsg(3, 1, 0xA01A9, 0xC0000BB8);
        CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
        session.transferFailed = true;
        return TWRC_FAILURE;
    }
    if (const TW_UINT16 rc = ds->checkQueueErrCode(record)) {
        session.transferFailed = true;
        return rc;
    }
    // The native image itself.
    if (!handle) {
        CTWAINDS_Vondra::setConditionCode(TWCC_BADVALUE);
        session.transferFailed = true;
        return TWRC_FAILURE;
    }
    if (record->imageInfo.PixelType == TWPT_BW) {
        uint32_t flavor = 0;
        if (!ReadCap(ds, ICAP_PIXELFLAVOR, &flavor)) {
            CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
            session.transferFailed = true;
            return TWRC_FAILURE;
        }
        // The inversion changes the record's own pixels, so it has to come before BuildDibImage
        // copies them.
        if (flavor == TWPF_VANILLA && record->pixels) InvertBytes(record->pixels, record->dataSize);
    }
    if (BuildDibImage(ds, *record, handle) != 0) {
        ds->displayErrMsg(3, 8, 0xA1018, 0xC0000BB8);
        // Replaces whatever condition BuildDibImage set, so the application sees low memory for
        // each of its failures.
        CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
        FailRecord(*engine, record);
        session.transferFailed = true;
        return TWRC_FAILURE;
    }
    engine->ReleaseImageData(record);
    engine->AdvanceEndorserCounters(record);
    // Only a positive count is reduced. TWAIN uses -1 for an unlimited number of images, and that
    // value must stay as it is.
    if (session.xferCount > 0) --session.xferCount;
    session.transferring = true;
    engine->transferActive = true;
    return TWRC_XFERDONE;
}

// ---- memory strips ----

namespace {

// A call whose buffer cannot take the strip: refused, the image and the
// batch stay as they were, so that the next call with a fitting buffer goes on.
TW_UINT16 StripRefused() {
    CTWAINDS_Vondra::setConditionCode(TWCC_BADVALUE);
    return TWRC_FAILURE;
}

// Whether the application's buffer can be written at all: a known kind, an
// address, a length, no more than the block holds, and a handle that locks.
bool UsableMemory(const TW_MEMORY& m) {
    if (!(m.Flags & (TWMF_POINTER | TWMF_HANDLE)) || !m.TheMem || m.Length == 0) return false;
    if (!DsmBlockHolds(m.TheMem, m.Length)) return false;
    // A buffer with both flags set counts as a pointer, as it does in StripDestination and
    // StripDone. The three must agree, or a lock would go unmatched.
    if (m.Flags & TWMF_POINTER) return true;
    auto handle = static_cast<TW_HANDLE>(m.TheMem);
    // Locks the handle merely to see whether that works and unlocks it at once; the real lock is
    // taken later by StripDestination.
    if (!_DSM_LockMemory(handle)) return false;
    _DSM_UnlockMemory(handle);
    return true;
}

// Abandons the current image. The record is marked while the cursor still names it, then the
// compressed data is released and the cursor emptied, so the next call does not continue this
// image.
TW_UINT16 StripFailed(CScanEngine& engine, MemoryXferCursor& cursor, TW_UINT16 condition) {
    CTWAINDS_Vondra::setConditionCode(static_cast<short>(condition));
    FailRecord(engine, cursor.record);
    DeleteMemoryTiffSink(cursor.tiffSink);
    cursor.tiffSink = nullptr;
    if (cursor.compressedHandle) _DSM_Free(cursor.compressedHandle);
    cursor = MemoryXferCursor{};
    return TWRC_FAILURE;
}

// The destination of a strip: TWMF_POINTER or a locked TWMF_HANDLE.
uint8_t* StripDestination(const TW_IMAGEMEMXFER& x) {
    if (x.Memory.Flags & TWMF_POINTER) return static_cast<uint8_t*>(x.Memory.TheMem);
    if (x.Memory.Flags & TWMF_HANDLE) return static_cast<uint8_t*>(_DSM_LockMemory(static_cast<TW_HANDLE>(x.Memory.TheMem)));
    return nullptr;
}
// The counterpart of StripDestination: only a handle was locked, so only a handle is unlocked.
void StripDone(const TW_IMAGEMEMXFER& x) {
    if (!(x.Memory.Flags & TWMF_POINTER) && (x.Memory.Flags & TWMF_HANDLE))
        _DSM_UnlockMemory(static_cast<TW_HANDLE>(x.Memory.TheMem));
}

// Copies as many whole rows as the buffer takes and moves the cursor on. It serves the first strip
// as well as the later ones. The tests on buffer and destination come before any change to the
// cursor, so a refused call can be repeated.
TW_UINT16 RawStrip(CScanEngine& engine, TransferSession& session, TW_IMAGEMEMXFER* x) {
    MemoryXferCursor& c = session.cursor;
    const uint32_t rowBytes = RowBytes(c.imageInfo), stride = PaddedRowBytes(c.imageInfo);
    const uint32_t length = static_cast<uint32_t>(c.imageInfo.ImageLength);
    if (x->Memory.Length < stride) return StripRefused();
    if (!c.imageData) return StripFailed(engine, c, TWCC_BADVALUE);
    uint8_t* to = StripDestination(*x);
    if (!to) return StripRefused();
    // With a stride of 128 and a buffer of 10,000 bytes, 78 rows fit. An image of 100 rows then
    // goes out as 78 rows and, in the next call, the remaining 22.
    const uint32_t rows = std::min(x->Memory.Length / stride, length - c.nextRow);
    const auto* from = static_cast<const uint8_t*>(c.imageData) + static_cast<size_t>(c.nextRow) * rowBytes;
    for (uint32_t r = 0; r < rows; ++r) std::memcpy(to + static_cast<size_t>(r) * stride, from + static_cast<size_t>(r) * rowBytes, rowBytes);
    x->Compression = TWCP_NONE;
    x->BytesPerRow = stride;
    x->Columns = static_cast<TW_UINT32>(c.imageInfo.ImageWidth);
    x->Rows = rows;
    x->XOffset = 0;
    x->YOffset = c.nextRow;
    x->BytesWritten = rows * stride;
    c.nextRow += rows;
    TW_UINT16 rc = TWRC_SUCCESS;
    if (c.nextRow >= length) {
        // The last row is out: the record is noted as uncompressed, its data is given back and the
        // cursor's pointer to it is dropped, because it must not be used any more.
        c.record->imageInfo.Compression = TWCP_NONE;
        engine.ReleaseImageData(c.record);
        c.nextRow = 0;
        c.imageData = nullptr;
        rc = TWRC_XFERDONE;
    }
    StripDone(*x);
    session.transferring = true;
    return rc;
}

// Hands out the next piece of a compressed image.
TW_UINT16 CompressedPiece(CScanEngine& engine, TransferSession& session, TW_IMAGEMEMXFER* x) {
    MemoryXferCursor& c = session.cursor;
    uint8_t* to = c.compressed ? StripDestination(*x) : nullptr;
    if (!to || x->Memory.Length == 0) return StripFailed(engine, c, TWCC_BADVALUE);
    // A stream of 150,000 bytes with a buffer of 65,536 goes out in pieces of 65,536, 65,536 and
    // 18,928 bytes. The last one returns TWRC_XFERDONE.
    const uint32_t n = std::min<uint32_t>(c.bytesRemaining, TW_UINT32{x->Memory.Length});
    std::memcpy(to, c.compressed + c.nextByte, n);
    x->Compression = c.code;
    x->BytesPerRow = 0;
    // All bits set is TWAIN's "don't care" value. A piece of a compressed stream may end in the
    // middle of a row, so rows and offsets have no meaning here.
    x->Columns = x->Rows = x->XOffset = x->YOffset = 0xFFFFFFFFu;
    x->BytesWritten = n;
    c.nextByte += n;
    c.bytesRemaining = c.compressedSize - c.nextByte;
    TW_UINT16 rc = TWRC_SUCCESS;
    if (c.nextByte >= c.compressedSize) {
        // The stream belongs either to the TIFF sink or to the locked DSM handle. Both are
        // released, and the record's data too, before the cursor that names them is wiped.
        DeleteMemoryTiffSink(c.tiffSink);
        if (c.compressedHandle) {
            _DSM_UnlockMemory(c.compressedHandle);
            _DSM_Free(c.compressedHandle);
        }
        engine.ReleaseImageData(c.record);
        c = MemoryXferCursor{};
        rc = TWRC_XFERDONE;
    }
    StripDone(*x);
    session.transferring = true;
    return rc;
}

}  // namespace

// Delivers one strip per call and keeps its place in the session's cursor. The first call for an
// image waits for a page and picks the writer; the following ones carry on with the same image
// until TWRC_XFERDONE.
TW_UINT16 TransferMemoryStrip(CTWAINDS_Vondra* ds, TransferSession& session, TW_IMAGEMEMXFER* x) {
    CScanEngine* engine = ds ? ds->getScanEngine() : nullptr;
    if (!engine) {
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
        return TWRC_FAILURE;
    }
    // Unlike a native transfer, an image may take many calls, so the call is also accepted while a
    // transfer is already running.
    if (ds->getState() != DS_STATE_XFER_READY && !session.transferring) {
        if (GetMessageLevel() == 2) ds->displayErrMsg(9, 0xC00003F8, 0xA00E5, 0xC00003F8);
        CTWAINDS_Vondra::setConditionCode(TWCC_SEQERROR);
        return TWRC_FAILURE;
    }
    // Tested before BeginTransfer and the wait, so an unusable buffer neither signals the engine
    // nor takes a page from it.
    if (!x || !UsableMemory(x->Memory)) return StripRefused();
    BeginTransfer(ds, *engine);
    MemoryXferCursor& c = session.cursor;
    TW_UINT16 rc;
    // The last compressed piece empties the cursor, so the record is remembered here for the
    // endorser counters below.
    _VD_IMAGEDATAVIP* current = c.record;
    if (c.UnderWay()) {
        // A non-zero byte position shows that a compressed stream is being handed out; otherwise
        // the image goes out in raw rows.
        rc = c.nextByte ? CompressedPiece(*engine, session, x) : RawStrip(*engine, session, x);
    } else {
        _VD_IMAGEDATAVIP* record = nullptr;
        const int waited = engine->WaitOutputPage(&record, DAT_IMAGEMEMXFER);
        if (record) ds->countUpIndicator(record);
        if (ds->getCancelFlg() || session.scanModeCancelled) return CancelledTransfer(ds, session, *engine);
        if (!record && engine->RunEndedWithoutOutput()) return NoPageLeft(ds, session);
        if (waited != 0 || !record) {
            ds->displayErrMsg(3, 1, 0xA0122, 0xC0000BB8);
            CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
            session.transferFailed = true;
            return TWRC_FAILURE;
        }
        if (const TW_UINT16 q = ds->checkQueueErrCode(record)) {
            session.transferFailed = true;
            return q;
        }
        // Starts from an empty cursor so that no position or buffer of an earlier image remains.
        // The image info is a copy, but imageData still points into the record.
        c = MemoryXferCursor{};
        c.record = record;
        c.imageData = record->pixels;
        c.dataLength = record->dataSize;
        c.imageInfo = record->imageInfo;
        c.resolution = record->resolution;
        current = record;
        rc = StartMemoryImage(ds, *engine, session, x);
    }
    // Counting happens once per image, on its last strip; strips in between return TWRC_SUCCESS
    // and change no counter.
    if (rc == TWRC_XFERDONE) {
        engine->AdvanceEndorserCounters(current);
        if (session.xferCount > 0) --session.xferCount;
        engine->transferActive = true;
    } else if (rc == TWRC_FAILURE) {
        session.transferFailed = true;
    }
    return rc;
}

// The first strip of an image: the writer by the compression of the image's
// own stream (checkOutputFormatForMemory).
TW_UINT16 xfer::StartMemoryImage(CTWAINDS_Vondra* ds, CScanEngine& engine, TransferSession& session,
                                 TW_IMAGEMEMXFER* x) {
    MemoryXferCursor& c = session.cursor;
    const TW_INT16 pixelType = c.imageInfo.PixelType;
    uint32_t flavor = 0, compression = 0;
    {
        // The block ends the context, and with it the lookup lock, before the slow encoding
        // begins.
        ImageCapContext context(ds, *c.record, pixelType);
        if (pixelType == TWPT_BW) {
            if (!ReadCap(ds, ICAP_PIXELFLAVOR, &flavor)) {
                CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
                return TWRC_FAILURE;
            }
        } else {
            // A failed read is accepted for grey and colour, where the flavor stays at its initial
            // 0. For bitonal images it decides about inversion, so there it must succeed.
            ReadCap(ds, ICAP_PIXELFLAVOR, &flavor);
        }
        if (!ReadCap(ds, ICAP_COMPRESSION, &compression)) {
            CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
            return TWRC_FAILURE;
        }
    }
    // LZW, value 7, is the highest code with a writer here. The limit also makes the narrowing to
    // 16 bits below lossless.
    if (compression > TWCP_LZW) return TWRC_FAILURE;
    const bool bitonal = pixelType == TWPT_BW;
    TW_UINT16 code = static_cast<TW_UINT16>(compression);
    // The CCITT methods work on bitonal pixels only and JPEG does not take them. Such pairs go out
    // uncompressed: Group 4 on an RGB page becomes TWCP_NONE.
    if ((code >= TWCP_GROUP31D && code <= TWCP_GROUP4 && !bitonal) || (code == TWCP_JPEG && bitonal)) code = TWCP_NONE;
    // This test has to precede the inversion. If the call were refused afterwards, the retry would
    // invert the same pixels again and deliver a negative.
    if (code == TWCP_NONE && x->Memory.Length < PaddedRowBytes(c.imageInfo)) {
        // Refused before the image is touched: the next call takes it afresh.
        c = MemoryXferCursor{};
        return StripRefused();
    }
    if (bitonal && flavor == TWPF_VANILLA && c.imageData) InvertBytes(c.imageData, c.dataLength);
    if (code == TWCP_NONE) return RawStrip(engine, session, x);
    if (!c.imageData) return StripFailed(engine, c, TWCC_BADVALUE);
    if (code == TWCP_JPEG) {
        TW_HANDLE h = nullptr;
        uint32_t size = 0;
        if (EncodeImageJpeg(ds, c.imageData, c.imageInfo, c.dataLength, c.resolution, &h, &size, nullptr) != 0) {
            // EncodeImageJpeg has already set the condition code, so the record is failed
            // directly; StripFailed would overwrite that code.
            FailRecord(engine, c.record);
            c = MemoryXferCursor{};
            return TWRC_FAILURE;
        }
        // The block stays locked for as long as pieces are handed out. The last CompressedPiece or
        // EndTransfer unlocks it.
        c.compressed = static_cast<const uint8_t*>(_DSM_LockMemory(h));
        if (!c.compressed) {
            // The cursor does not own the handle yet, so StripFailed would not free it.
            _DSM_Free(h);
            return StripFailed(engine, c, TWCC_LOWMEMORY);
        }
        c.compressedHandle = h;
        c.compressedSize = c.bytesRemaining = size;
    } else {
        const uint8_t* strip = nullptr;
        uint32_t size = 0;
        // The sink goes straight into the cursor, which owns it from then on and keeps the strip's
        // memory alive between calls.
        if (EncodeStripToMemoryTiff(c.imageData, c.imageInfo, c.dataLength, code, c.resolution, flavor, &c.tiffSink,
                                    &strip, &size) != 0) {
            const uint32_t where = code == TWCP_PACKBITS ? 0xA0EEE : code == TWCP_LZW ? 0xA0F83 : 0xA0E5A;
            ds->displayErrMsg(6, static_cast<int>(0xC0000FA1), static_cast<int>(where), 0xC0000FA1);
            FailRecord(engine, c.record);
            c = MemoryXferCursor{};
            return TWRC_FAILURE;
        }
        c.compressed = strip;
        c.compressedSize = c.bytesRemaining = size;
    }
    c.code = code;
    c.record->imageInfo.Compression = code;
    c.nextByte = 0;
    // nextByte is 0 until the first piece; the piece itself moves it on.
    return CompressedPiece(engine, session, x);
}

// Ends the transfer at any point, even between two strips: undelivered compressed data is freed,
// the cursor emptied and the session opened for another transfer. It can be called repeatedly,
// since the cleared cursor leaves nothing to free.
void TransferSession::EndTransfer() {
    DeleteMemoryTiffSink(cursor.tiffSink);
    if (cursor.compressedHandle) {
        _DSM_UnlockMemory(cursor.compressedHandle);
        _DSM_Free(cursor.compressedHandle);
    }
    cursor = MemoryXferCursor{};
    transferring = false;
}
