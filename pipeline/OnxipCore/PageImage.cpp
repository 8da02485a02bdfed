// Image operations on page images: JPEG decoding through OnxipShare and raw
// normalisation, copying and trimming. They run on a page the caller holds
// and take no lock.
#include "pipeline/OnxipCore/Page.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "platform/base/Errors.h"
#include "platform/module/Module.h"
#include "platform/outside/OnxipShare/OnxipShare.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

namespace onxip::core {

namespace {

// OnxipShare's JPEG functions, bound by ordinal from the core's own folder
// on first use and kept for the life of the process.
struct JpegFunctions {
    PFN_ijlInit init = nullptr;
    PFN_ijlFree free = nullptr;
    PFN_ijlRead read = nullptr;
};

// Returns the bound functions, or null when the library or one of its entries is missing. The
// attempt is made once, so after a failure each later call returns null without trying again.
const JpegFunctions* BindJpeg() {
    static JpegFunctions functions;
    static bool bound = false;
    static std::once_flag once;
    std::call_once(once, [] {
        plat::HMODULE lib = plat::LoadLibraryExA("OnxipShare.dll", nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!lib) {
            OnxLog(ONXLOG_ERROR, "%s file=\"%s\" LastError=%d", "Image::ConvertSourceImage", "OnxipShare.dll",
                   static_cast<int>(plat::GetLastError()));
            return;
        }
        functions.init = reinterpret_cast<PFN_ijlInit>(
            plat::GetProcAddress(lib, plat::MAKEINTRESOURCEA(kOnxipShareOrdinalIjlInit)));
        functions.free = reinterpret_cast<PFN_ijlFree>(
            plat::GetProcAddress(lib, plat::MAKEINTRESOURCEA(kOnxipShareOrdinalIjlFree)));
        functions.read = reinterpret_cast<PFN_ijlRead>(
            plat::GetProcAddress(lib, plat::MAKEINTRESOURCEA(kOnxipShareOrdinalIjlRead)));
        // All three entries are needed or none is used. On success the library handle is not
        // released, because the stored pointers lead into it.
        bound = functions.init && functions.free && functions.read;
        if (!bound) plat::FreeLibrary(lib);
    });
    return bound ? &functions : nullptr;
}

// For failures only: a result of 0 would also come out as a JPEG error, so callers test for
// success first.
int32_t MapJpegResult(int32_t result) {
    return (result == plat::IJL_MEMORY_ERROR || result == plat::IJL_EXCEPTION_DETECTED) ? ONXIP_ERR_NO_MEMORY
                                                                                          : ONXIP_ERR_JPEG;
}

}  // namespace

// Size and format fields stay as they were, so a null data pointer, not a zero dataSize, tells
// that the pixels are gone.
void Image::FreeData() {
    OnxipCommonFreeMem(data);
    data = nullptr;
}

// Turns the image in place into raw pixels with packed lines. Format 1 is decoded as JPEG and
// becomes format 0; format 0 just has its line padding removed, so calling this again after a
// success is harmless. Another format is refused.
int32_t Image::ConvertSourceImage() {
    static const char* const kFn = "Image::ConvertSourceImage";
    if (format == 1) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        if (!bytes) {
            OnxLog(ONXLOG_UNEXPECTED, "%s data-is-null", kFn);
            return ONXIP_ERR_IMAGE_FORMAT;
        }
        // Tested before the header bytes are read, so those reads stay inside the buffer.
        if (dataSize <= 15) {
            OnxLog(ONXLOG_ERROR, "%s size-error size=%d", kFn, static_cast<int>(dataSize));
            OnxLogData(ONXLOG_ERROR, data, dataSize, "ConvertSourceImage_Error.jpg");
            return ONXIP_ERR_IMAGE_FORMAT;
        }
        // A JPEG stream begins with the bytes FF D8.
        if (bytes[0] != 0xFF || bytes[1] != 0xD8) {
            OnxLog(ONXLOG_ERROR, "%s header-error header=(0x%02X, 0x%02X)", kFn, bytes[0], bytes[1]);
            OnxLogData(ONXLOG_ERROR, data, dataSize, "ConvertSourceImage_Error.jpg");
            return ONXIP_ERR_IMAGE_FORMAT;
        }
        OnxLogData(ONXLOG_DUMP, data, dataSize, "ConvertSourceImage.jpg");
        const JpegFunctions* jpeg = BindJpeg();
        if (!jpeg) return ONXIP_ERR_LOAD_LIBRARY;

        plat::JPEG_CORE_PROPERTIES props;
        std::memset(&props, 0, sizeof(props));
        int32_t lib = jpeg->init(&props);
        OnxLog(lib ? ONXLOG_ERROR : ONXLOG_TRACE, "%s ijlInit ec=%d", kFn, lib);
        OnxipImageInfo raw{};
        int32_t rc = ONXIP_OK;
        if (lib == 0) {
            props.JPGBytes = static_cast<uint8_t*>(data);
            props.JPGSizeBytes = dataSize;
            // The first read takes just the header: the pixel buffer cannot be allocated until the
            // dimensions and channel count are known.
            lib = jpeg->read(&props, plat::IJL_JBUFF_READPARAMS);
            OnxLog(lib ? ONXLOG_ERROR : ONXLOG_TRACE, "%s ijlRead(1) ec=%d", kFn, lib);
        }
        if (lib == 0) {
            const auto jpegWidth = static_cast<uint32_t>(props.JPGWidth);
            const auto jpegHeight = static_cast<uint32_t>(props.JPGHeight);
            OnxLog(ONXLOG_TRACE, "%s width=%d->%d height=%d->%d", kFn, props.JPGWidth, static_cast<int>(width),
                   props.JPGHeight, static_cast<int>(height));
            raw.size = kOnxipImageInfoSize;
            // A size already set on the image can cut the decoded one but not enlarge it. For a
            // JPEG 1200 wide, a width of 1000 gives 1000, while 0 or 1500 gives 1200. The height
            // works the same way.
            raw.width = (width != 0 && width < jpegWidth) ? width : jpegWidth;
            raw.height = (height != 0 && height < jpegHeight) ? height : jpegHeight;
            raw.alignment = 1;
            raw.dpi = static_cast<uint16_t>(props.jfif_app0_Xdensity);
            if (props.JPGChannels == 1) {
                // The same margin CreateGrayImage gives its images; colour keeps the zero from the
                // initialisation.
                raw.bitsPerPixel = 8;
                raw.margin = 3;
            } else if (props.JPGChannels == 3) {
                raw.bitsPerPixel = 24;
            } else {
                rc = ONXIP_ERR_IMAGE_FORMAT;  // neither grey nor colour
            }
            if (rc == ONXIP_OK) rc = OnxipCommonAllocImage(&raw);
            if (rc == ONXIP_OK) {
                props.DIBBytes = static_cast<uint8_t*>(raw.data);
                props.DIBWidth = static_cast<int32_t>(raw.width);
                props.DIBHeight = static_cast<int32_t>(raw.height);
                props.DIBPadBytes = 0;
                props.DIBChannels = props.JPGChannels;
                // Three-channel data is taken as YCbCr and written as RGB, the byte order
                // GrayFromColor expects.
                props.DIBColor = props.JPGChannels == 1 ? plat::IJL_G : plat::IJL_RGB;
                props.JPGColor = props.JPGChannels == 1 ? plat::IJL_G : plat::IJL_YCBCR;
                lib = jpeg->read(&props, plat::IJL_JBUFF_READWHOLEIMAGE);
                OnxLog(lib ? ONXLOG_ERROR : ONXLOG_TRACE, "%s ijlRead(2) ec=%d", kFn, lib);
            }
        }
        jpeg->free(&props);
        // A decoder failure decides the result, whatever `rc` held before it.
        if (lib != 0) rc = MapJpegResult(lib);
        if (rc != ONXIP_OK) {
            // On failure the JPEG bytes and format 1 stay in place and the partly filled pixel
            // buffer is released; a depth of zero shows that nothing was decoded.
            bitsPerPixel = 0;
            OnxipCommonFreeMem(raw.data);
            // The data is dumped when the JPEG itself is at fault, not when memory ran out.
            if (rc == ONXIP_ERR_IMAGE_FORMAT || rc == ONXIP_ERR_JPEG)
                OnxLogData(ONXLOG_ERROR, data, dataSize, "ConvertSourceImage_Error.jpg");
            return rc;
        }
        // The JPEG buffer can go now and no sooner: the decoder read from it, and the error path
        // above still needs it.
        FreeData();
        format = 0;
        bitsPerPixel = raw.bitsPerPixel;
        alignment = raw.alignment;
        margin = raw.margin;
        dpi = raw.dpi;
        width = raw.width;
        height = raw.height;
        bytesPerLine = raw.bytesPerLine;
        dataSize = raw.dataSize;
        data = raw.data;
        return ONXIP_OK;
    }
    if (format == 0) {
        const uint32_t packed = static_cast<uint32_t>((static_cast<uint64_t>(width) * bitsPerPixel + 7) / 8);
        // A stride of zero stands for lines without padding.
        if (bytesPerLine == 0) bytesPerLine = packed;
        char name[64];
        std::snprintf(name, sizeof(name), "ConvertSourceImage_%ux%u_%u.raw", width, height, bytesPerLine);
        OnxLogData(ONXLOG_DUMP, data, dataSize, name);
        OnxLogImageRaw(ONXLOG_DUMP, height, width, bytesPerLine, bitsPerPixel, dpi, data, "ConvertSourceImage.bmp");
        if (bytesPerLine > packed) {
            auto* base = static_cast<uint8_t*>(data);
            for (uint32_t y = 1; y < height; ++y)
                std::memmove(base + static_cast<size_t>(y) * packed, base + static_cast<size_t>(y) * bytesPerLine,
                             packed);
            bytesPerLine = packed;
        } else if (bytesPerLine < packed) {
            OnxLog(ONXLOG_UNEXPECTED, "%s width=%u bpp=%u bpl=%u boundary=%u", kFn, width, bitsPerPixel, bytesPerLine,
                   alignment);
        }
        alignment = 1;
        return ONXIP_OK;
    }
    return ONXIP_ERR_NO_PARAM;
}

// Makes an independent image with its own pixel buffer, which the caller then owns. On failure the
// result is null, provided the result pointer itself was given.
int32_t Image::Copy(const Image* image, Image** copy) {
    if (!copy) {
        OnxLog(ONXLOG_ERROR, "%s image=NULL", "Image::Copy");
        return ONXIP_ERR_INVALID_ARG;
    }
    *copy = nullptr;
    if (!image) {
        OnxLog(ONXLOG_ERROR, "%s image=NULL", "Image::Copy");
        return ONXIP_ERR_INVALID_ARG;
    }
    Image* made = new (std::nothrow) Image(*image);
    if (!made) return ONXIP_ERR_NO_MEMORY;
    // The copied fields include the original's pixel pointer. It is cleared first so that the copy
    // does not share the buffer if the allocation fails.
    made->data = nullptr;
    // An image without pixels is copied as fields alone and still succeeds.
    if (image->data) {
        if (OnxipCommonAllocMem(&made->data, image->dataSize) != ONXIP_OK || !made->data) {
            delete made;
            return ONXIP_ERR_NO_MEMORY;
        }
        std::memcpy(made->data, image->data, image->dataSize);
    }
    *copy = made;
    return ONXIP_OK;
}

// Trims in place on the right and at the bottom; it does not enlarge. Zero keeps a dimension.
// Height comes before width in the arguments. The buffer is not reallocated and dataSize stays the
// same.
int32_t Image::AdjustSize(Image* image, uint32_t newHeight, uint32_t newWidth) {
    if (newHeight == 0) newHeight = image->height;
    if (newWidth == 0) newWidth = image->width;
    if (newHeight == image->height && newWidth == image->width) return ONXIP_OK;
    if (newHeight > image->height || newWidth > image->width) {
        OnxLog(ONXLOG_ERROR, "%s height=%u->%u width=%u->%u", "Image::AdjustSize", image->height, newHeight,
               image->width, newWidth);
        return ONXIP_ERR_INVALID_ARG;
    }
    const uint32_t align = image->alignment ? image->alignment : 1;
    // Trimming a 24-bit image to 50 pixels with alignment 4 gives 150 packed bytes, 153 after
    // adding 3, and a stride of 152.
    const uint64_t line = (static_cast<uint64_t>(newWidth) * image->bitsPerPixel + 7) / 8 + align - 1;
    auto newStride = static_cast<uint32_t>(line / align * align);
    // Lines never spread beyond the stride they came with.
    if (newStride > image->bytesPerLine) newStride = image->bytesPerLine;
    auto* base = static_cast<uint8_t*>(image->data);
    // Lines need moving only if the stride shrinks. A change of height alone just drops the last
    // lines, and here too the rising order keeps unread lines intact.
    if (base && newStride < image->bytesPerLine) {
        for (uint32_t y = 1; y < newHeight; ++y)
            std::memmove(base + static_cast<size_t>(y) * newStride, base + static_cast<size_t>(y) * image->bytesPerLine,
                         newStride);
    }
    image->width = newWidth;
    image->bytesPerLine = newStride;
    image->height = newHeight;
    return ONXIP_OK;
}

}  // namespace onxip::core
