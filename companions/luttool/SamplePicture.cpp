/*
 * Loads a sample picture and brings it into one working form: a 40-byte information header
 * followed by bottom-up 24-bit BGR rows. ReadSamplePicture picks a reader by file extension; the
 * JPEG and TIFF readers build a bitmap file image in memory, so their output passes through the
 * same header checks and BuildWorkingPicture as a bitmap read from disk. An empty image is how
 * those two readers report failure. WorkingPictureSize later reads the dimensions back from the
 * working form. The JPEG functions are bound on first use and shared through g_jpeg.
 */
#include "companions/luttool/SamplePicture.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/ijl/Ijl.h"
#include "platform/module/Module.h"
#include "platform/base/ByteOrder.h"

#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <new>

namespace {

using plat::Get16;
using plat::Get32;
using plat::Put16;
using plat::Put32;

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kHeadersBytes = kFileHeaderBytes + kInfoHeaderBytes;
// Larger pictures than this are no samples (and their sizes could overflow).
constexpr int64_t kMaxPixels = int64_t{1} << 28;

using IjlInitFn = int32_t (*)(plat::JPEG_CORE_PROPERTIES*);
using IjlFreeFn = int32_t (*)(plat::JPEG_CORE_PROPERTIES*);
using IjlReadFn = int32_t (*)(plat::JPEG_CORE_PROPERTIES*, plat::IJLIOTYPE);

// The JPEG binding, kept for the life of the process once complete.
struct JpegBinding {
    // Doubles as the sign that binding is complete: it is set together with the three functions,
    // never before them.
    plat::HMODULE module = nullptr;
    IjlInitFn init = nullptr;
    IjlFreeFn free = nullptr;
    IjlReadFn read = nullptr;
} g_jpeg;

// Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 15 bytes and take 16.
size_t RowStep(int width, int bits) { return ((static_cast<size_t>(width) * bits + 31) / 32) * 4; }

// The two headers of a 24-bit bitmap file image whose rows follow at 54.
void FillHeaders(uint8_t* p, int width, int height, size_t total) {
    p[0] = 'B';
    p[1] = 'M';
    Put32(p + 2, static_cast<uint32_t>(total));
    Put32(p + 6, 0);
    Put32(p + 10, kHeadersBytes);
    uint8_t* info = p + kFileHeaderBytes;
    // Zeroing also sets the compression field to 0, which means uncompressed rows.
    std::memset(info, 0, kInfoHeaderBytes);
    Put32(info, kInfoHeaderBytes);
    Put32(info + 4, static_cast<uint32_t>(width));
    // A negative height survives the cast bit for bit and marks the rows as top-down.
    Put32(info + 8, static_cast<uint32_t>(height));
    Put16(info + 12, 1);
    Put16(info + 14, 24);
}

std::string LowerExtension(const std::string& path) {
    // The base name is taken first so that a dot in a folder name is not mistaken for an
    // extension. The result keeps its dot, and is empty when there is none.
    const std::string base = plat::BaseName(path);
    const size_t dot = base.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : base.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

bool SizeAcceptable(int64_t width, int64_t height) {
    // Zero and negative sides are refused, so a top-down picture must be passed with its absolute
    // height. 16384 by 16384 is exactly the limit and still passes.
    return width > 0 && height > 0 && width * height <= kMaxPixels;
}

}  // namespace

// Success is remembered and the module stays loaded, since g_jpeg points into it. A failure stores
// nothing, so the next call tries again.
bool BindJpegFunctions() {
    if (g_jpeg.module) return true;
    const std::string path = plat::JoinPath(plat::JoinPath(plat::ThisModuleFolder(), "OnxipCore"), "OnxipShare.dll");
    const std::u16string wide = plat::Utf8ToUtf16(path);
    plat::HMODULE module = plat::LoadLibraryW(wide.c_str());
    if (!module) return false;
    auto init = reinterpret_cast<IjlInitFn>(plat::GetProcAddress(module, "ijlInit"));
    auto free = reinterpret_cast<IjlFreeFn>(plat::GetProcAddress(module, "ijlFree"));
    auto read = reinterpret_cast<IjlReadFn>(plat::GetProcAddress(module, "ijlRead"));
    // A library that lacks one of the functions is released again, so that no half-filled binding
    // is ever kept.
    if (!init || !free || !read) {
        plat::FreeLibrary(module);
        return false;
    }
    g_jpeg = {module, init, free, read};
    return true;
}

std::vector<uint8_t> ReadJpegPicture(const std::string& path) {
    std::vector<uint8_t> image;
    if (!BindJpegFunctions()) return image;
    plat::JPEG_CORE_PROPERTIES props{};
    if (g_jpeg.init(&props) != plat::IJL_OK) {
        plat::SetLastError(plat::ERROR_UNSUPPORTED_TYPE);
        return image;
    }
    // Only the pointer is stored, so path must outlive both reads below.
    props.JPGFile = path.c_str();
    // The first read fetches the parameters only, so that channels and size are checked before
    // memory is taken for the pixels. Pictures without exactly three channels, such as grey ones,
    // are refused.
    bool ok = g_jpeg.read(&props, plat::IJL_JFILE_READPARAMS) == plat::IJL_OK && props.JPGChannels == 3 &&
              SizeAcceptable(props.JPGWidth, props.JPGHeight);
    if (ok) {
        const int width = props.JPGWidth, height = props.JPGHeight;
        const size_t step = RowStep(width, 24);
        try {
            image.assign(step * height + kHeadersBytes, 0);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        if (ok) {
            props.DIBWidth = width;
            props.DIBHeight = height;
            props.DIBChannels = 3;
            props.DIBColor = plat::IJL_BGR;
            // The padding after each row, so that the decoder's rows match RowStep: width 5 gives
            // 16 - 15 = 1.
            props.DIBPadBytes = static_cast<int32_t>(step - 3 * static_cast<size_t>(width));
            props.DIBBytes = image.data() + kHeadersBytes;
            const int32_t r = g_jpeg.read(&props, plat::IJL_JFILE_READWHOLEIMAGE);
            ok = r == 0 || r == 2 || r == -5;
            // The negative height declares the decoded rows top-down; BuildWorkingPicture then
            // reverses them.
            if (ok) FillHeaders(image.data(), width, -height, image.size());
        }
    }
    g_jpeg.free(&props);
    // Drops the buffer of a failed decode, as the caller would otherwise see a non-empty image.
    if (!ok) image.clear();
    return image;
}

std::vector<uint8_t> ReadTiffPicture(const std::string& path) {
    std::vector<uint8_t> image;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) {
        plat::SetLastError(plat::ERROR_UNSUPPORTED_TYPE);
        return image;
    }
    uint16_t photometric = 0, compression = 0;
    uint32_t width = 0, length = 0;
    // The photometric tag has no default, so its presence is checked separately. Width and length
    // start at 0, and a file without them fails the size check.
    const bool hasPhotometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) == 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetFieldDefaulted(tif, TIFFTAG_IMAGELENGTH, &length);
    const bool photometricOk = hasPhotometric && (photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_YCBCR);
    const bool compressionOk = compression == COMPRESSION_NONE || compression == COMPRESSION_LZW ||
                               compression == COMPRESSION_OJPEG || compression == COMPRESSION_JPEG ||
                               compression == COMPRESSION_PACKBITS;
    if (!photometricOk || !compressionOk || !SizeAcceptable(width, length)) {
        TIFFClose(tif);
        plat::SetLastError(plat::ERROR_UNSUPPORTED_TYPE);
        return image;
    }
    std::vector<uint32_t> raster;
    try {
        // The raster takes 4 bytes per pixel beside the 3 of the image, so both are held at once
        // until the copy is done.
        raster.resize(static_cast<size_t>(width) * length);
        image.assign(RowStep(width, 24) * length + kHeadersBytes, 0);
    } catch (const std::bad_alloc&) {
        // The handle is a plain pointer that nothing closes by itself, so the exception must not
        // leave this function.
        TIFFClose(tif);
        image.clear();
        return image;
    }
    // With the bottom-left orientation the first raster row is the lowest one, which fits the
    // positive height given to FillHeaders and lets the rows be copied in order.
    TIFFReadRGBAImageOriented(tif, width, length, raster.data(), ORIENTATION_BOTLEFT, 0);
    TIFFClose(tif);
    FillHeaders(image.data(), static_cast<int>(width), static_cast<int>(length), image.size());
    const size_t step = RowStep(width, 24);
    for (uint32_t row = 0; row < length; ++row) {
        const uint32_t* s = raster.data() + static_cast<size_t>(row) * width;
        uint8_t* d = image.data() + kHeadersBytes + row * step;
        for (uint32_t x = 0; x < width; ++x, d += 3) {
            // The raster packs a pixel into one 32-bit value; the macros pick out the channels,
            // stored here in bitmap order blue, green, red. Alpha is dropped.
            d[0] = static_cast<uint8_t>(TIFFGetB(s[x]));
            d[1] = static_cast<uint8_t>(TIFFGetG(s[x]));
            d[2] = static_cast<uint8_t>(TIFFGetR(s[x]));
        }
    }
    return image;
}

// info must point to a full 40-byte header and rows to the first stored row. On false, working
// keeps its old content; running out of memory is thrown to the caller.
bool BuildWorkingPicture(const uint8_t* info, const uint8_t* rows, size_t rowBytes, std::vector<uint8_t>* working) {
    const int32_t width = Get32(info + 4);
    const int32_t height = Get32(info + 8);
    const int bits = Get16(info + 14);
    if (bits != 16 && bits != 24 && bits != 32) return false;
    // Widened before negation, because the lowest 32-bit height has no positive 32-bit
    // counterpart.
    const int64_t absHeight = height < 0 ? -int64_t{height} : int64_t{height};
    if (!SizeAcceptable(width, absHeight)) return false;
    const size_t srcStep = RowStep(width, bits);
    // The header's size is held against the bytes really present, so a cut-off file is refused
    // before the loop could read past its end. Extra bytes are ignored.
    if (srcStep * absHeight > rowBytes) return false;
    const size_t step = RowStep(width, 24);
    std::vector<uint8_t> out(kInfoHeaderBytes + step * absHeight, 0);
    Put32(out.data(), kInfoHeaderBytes);
    Put32(out.data() + 4, static_cast<uint32_t>(width));
    Put32(out.data() + 8, static_cast<uint32_t>(absHeight));
    Put16(out.data() + 12, 1);
    Put16(out.data() + 14, 24);
    for (int64_t row = 0; row < absHeight; ++row) {
        // Bottom-up rows: the first source row of a top-down picture is the
        // last row here.
        const uint8_t* s = rows + srcStep * (height < 0 ? absHeight - 1 - row : row);
        uint8_t* d = out.data() + kInfoHeaderBytes + step * row;
        for (int x = 0; x < width; ++x, d += 3) {
            if (bits == 24) {
                std::memcpy(d, s + 3 * x, 3);
            } else if (bits == 32) {
                // The first three of the four bytes are already blue, green, red; the fourth is
                // skipped.
                std::memcpy(d, s + 4 * x, 3);
            } else {
                const uint16_t v = Get16(s + 2 * x);
                const int b = v & 0x1F, g = (v >> 5) & 0x1F, r = (v >> 10) & 0x1F;
                // Five bits are widened to eight by repeating the top bits, so that 31 becomes 255
                // and not 248, and 16 becomes 132. The highest bit of the 16-bit value is ignored.
                d[0] = static_cast<uint8_t>(b << 3 | b >> 2);
                d[1] = static_cast<uint8_t>(g << 3 | g >> 2);
                d[2] = static_cast<uint8_t>(r << 3 | r >> 2);
            }
        }
    }
    working->swap(out);
    return true;
}

bool WorkingPictureSize(const std::vector<uint8_t>& working, int* width, int* height, int* step) {
    // The length is tested first because an empty vector has no header to read. The outputs may be
    // written even when the result is false, so they count only on true.
    if (working.size() < kInfoHeaderBytes || Get16(working.data() + 14) != 24) return false;
    *width = Get32(working.data() + 4);
    *height = Get32(working.data() + 8);
    *step = static_cast<int>(RowStep(*width, 24));
    return *width > 0 && *height > 0 && working.size() >= kInfoHeaderBytes + static_cast<size_t>(*step) * *height;
}

SamplePictureResult ReadSamplePicture(const std::string& path, std::vector<uint8_t>* working) {
    try {
        std::ifstream in(path, std::ios::binary);
        // Opening the file first tells a missing or unreadable file from an unsupported one. The
        // TIFF and JPEG readers open it again by path.
        if (!in) return SamplePictureResult::NotOpened;
        const std::string ext = LowerExtension(path);
        std::vector<uint8_t> image;
        if (ext == ".tiff" || ext == ".tif") {
            in.close();
            image = ReadTiffPicture(path);
        } else if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe" || ext == ".jfif") {
            in.close();
            image = ReadJpegPicture(path);
        } else {
            in.seekg(0, std::ios::end);
            const std::streamoff size = in.tellg();
            // tellg gives -1 when the position cannot be found, which must not reach the resize as
            // a huge size.
            if (size < 0) return SamplePictureResult::Failed;
            in.seekg(0);
            image.resize(static_cast<size_t>(size));
            if (size > 0 && !in.read(reinterpret_cast<char*>(image.data()), size)) return SamplePictureResult::Failed;
        }
        // The length test comes first because the others read inside the 54 header bytes. It also
        // catches the empty image of a failed TIFF or JPEG read, even one that ran out of memory,
        // which is thus reported as Unsupported. Offset 28 holds the bits per pixel, so palette
        // bitmaps stop here.
        if (image.size() < kHeadersBytes || image[0] != 'B' || image[1] != 'M' || image[14] != kInfoHeaderBytes ||
            Get16(image.data() + 28) < 16) {
            return SamplePictureResult::Unsupported;
        }
        // The rows are taken right after the information header.
        if (!BuildWorkingPicture(image.data() + kFileHeaderBytes, image.data() + kHeadersBytes,
                                 image.size() - kHeadersBytes, working)) {
            return SamplePictureResult::Unsupported;
        }
        return SamplePictureResult::Loaded;
    } catch (const std::bad_alloc&) {
        return SamplePictureResult::Failed;
    }
}
