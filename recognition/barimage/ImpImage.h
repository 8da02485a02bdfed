// The raster record IMP_IMAGE and the image class CImpImage of barimage.
//
// Pixels: rows top to bottom, row y at data + xbyte * y, xbyte a multiple of
// 4. 1-bit rows are packed from the most significant bit with 1 = black;
// 8-bit pixels are one byte with 0 = black; 24-bit pixels are three bytes
// red, green, blue. A blank image is white (0 for 1-bit, 255 otherwise).
//
// Several images may show one pixel buffer through a shared holder; an
// operation that changes pixels first gives its image a private copy of a
// shared buffer (copy on write). Failures raise CImpException.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Types.h"
#include "recognition/barimage/BarimageApi.h"

namespace plat {
struct BITMAPINFOHEADER;
}

// A raster description; it carries no bit count, whoever passes it states one.
struct IMP_IMAGE {
    unsigned char* data;  // first byte of row 0
    LONG xsize;           // width in pixels
    LONG ysize;           // height in rows
    LONG xbyte;           // bytes from one row to the next
    LONG xdpi;
    LONG ydpi;
};

class BARIMAGE_API CImpImage : public IMP_IMAGE {
public:
    // One per pixel buffer, shared by every image that shows it.
    struct ImageFolder {
        unsigned char* buffer;
        LONG count;  // images that show the buffer
        LONG hold;   // nonzero: the library never frees buffer (the caller owns it)
    };

    LONG bitcnt;                 // 1, 8 or 24 (1 for an empty image)
    UINT jpeg_write_factor;      // stored and returned only
    UINT jpeg_read_factor;       // stored and returned only
    ImageFolder* folder;         // null for an image without pixels

    // Byte tables: set bits of b; length of the first run of equal bits of b
    // from the most significant bit (zeros in the high nibble, ones in the low).
    static const unsigned char BIT_NUMBER[256];
    static const unsigned char TBL_FSTBLK[256];

    // An empty image: no pixels, record fields 0, bitcnt 1.
    CImpImage();
    CImpImage(const CImpImage& other);
    CImpImage(const IMP_IMAGE& image, int bitcnt);
    CImpImage(LONG xsize, LONG ysize, LONG xdpi, LONG ydpi, int bitcnt);
    // Releases the image's reference to its buffer. A class that overrides
    // the allocator pair calls Delete() in its own destructor, so that its own
    // ImageFree frees a buffer it allocated.
    virtual ~CImpImage();

    // Shows caller memory without copying it; the library never frees it.
    // Raises IMP_E_PARAM when the record is invalid for the bit count.
    CImpImage& Set(const IMP_IMAGE& image, int bitcnt);
    // Shares another image's buffer (same allocator) or copies its pixels.
    // Raises IMP_E_PARAM when the other image has no pixels.
    CImpImage& Set(const CImpImage& other);
    CImpImage& Set(unsigned char* data, LONG xsize, LONG ysize, LONG xbyte, LONG xdpi, LONG ydpi, int bitcnt);
    CImpImage& operator=(const CImpImage& other);
    // The record taken as a 1-bit image.
    CImpImage& operator=(const IMP_IMAGE& image);
    // Shows the pixels of a packed DIB in place (rows in memory order).
    CImpImage& operator=(const plat::BITMAPINFOHEADER& header);

    // A blank (white) image made with the object's allocator. Raises
    // IMP_E_PARAM for invalid geometry and IMP_E_NOMEMORY when storage is short;
    // the image keeps its old pixels then.
    CImpImage& Create(LONG xsize, LONG ysize, LONG xdpi, LONG ydpi, int bitcnt);
    // Releases the pixels and returns to the empty state.
    CImpImage& Delete();
    // Sets the hold flag of the current buffer (nothing without pixels).
    CImpImage& Hold(int hold);
    // 1 when other is this object or shows the same buffer holder.
    int Eq(const CImpImage& other) const;
    // A blank image of the same size and resolution; bitcnt <= 0: the image's own.
    CImpImage Dup(int bitcnt) const;

    unsigned char* lp(int y) const { return data + static_cast<ptrdiff_t>(y) * xbyte; }
    int bpp() const { return bitcnt; }

    // 0, or IMP_E_PARAM when rect is not inside the image or inverted; out
    // receives rect, or the whole image for a null rect.
    static LONG checkRect(const IMP_IMAGE* image, const RECT* rect, RECT* out);
    static int valid_bitcnt(int bitcnt);

    static int mm2dot(double mm, LONG dpi);
    static int mm_to_dot(double mm, LONG dpi);
    static double mm2dot2(double mm, LONG dpi);
    static double dot2mm(int dots, LONG dpi);
    static double dot_to_mm(int dots, LONG dpi);
    // With the mean resolution (xdpi + ydpi + 1) / 2; dot2mm raises
    // IMP_E_PARAM when it is not positive.
    int mm2dot(double mm) const;
    double dot2mm(int dots) const;

    static LONG RGB2Y(int r, int g, int b);
    static void L2RGB(unsigned char* r, unsigned char* g, unsigned char* b, LONG value);

    void SetJpegReadSamplingFactor(UINT factor) { jpeg_read_factor = factor; }
    UINT GetJpegReadSamplingFactor() const { return jpeg_read_factor; }
    void SetJpegWriteSamplingFactor(UINT factor) { jpeg_write_factor = factor; }
    UINT GetJpegWriteSamplingFactor() const { return jpeg_write_factor; }

    // ---- Reduction and resizing: the result replaces the image's buffer
    // (other images that shared it keep theirs).

    // Shrinks by factor 2 (1, 8 and 24 bits), 4 or 8 (1 bit) with the rule
    // and margin of the bit count; the resolutions are divided too. Raises
    // IMP_E_PARAM without pixels or for a factor without a rule.
    CImpImage& Reduce(int factor, LONG rule, LONG margin);
    // Scales to width x height (doubling and integer reduction by their own
    // rules, bilinear otherwise); the resolutions stay. Raises IMP_E_PARAM
    // for a size below 1 or without pixels.
    CImpImage& Resize(int width, int height);
    CImpImage& Magnify(int n);

private:
    friend class CRunlen32;
    friend class CRunlen;

    // Gives image a private copy of its pixels when its buffer is shared.
    static void StandAlone(CImpImage* image);

    // Raw storage of xbyte * ysize bytes, or null; neither zeroed nor filled.
    virtual void* ImageAlloc(unsigned xbyte, unsigned ysize);
    virtual void ImageFree(void* memory);
    // Identifies the allocator pair: images share a buffer only when equal.
    virtual void* ImageAllocFunc() const;

    void init_member();
    void Attach(ImageFolder* holder, unsigned char* memory, int hold);
    void Release();
};
