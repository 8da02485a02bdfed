// Page images the simulated scanner delivers: generated test pages and
// pages from image files, rendered line by line in the format a window
// asks for (line art 1 bit with 1 = black, most significant bit first;
// grey 8 bits with 0 = black; colour 24 bits R, G, B per pixel).
#pragma once

#include "simscanner/Window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Exported so that tests can render and read test pages themselves.
#define SIMSCANNER_PAGE_API __attribute__((visibility("default")))

namespace simscanner {

// An image of one side of a sheet, in the geometry of a window.
class SIMSCANNER_PAGE_API ImageSource {
public:
    explicit ImageSource(const Window& w);
    virtual ~ImageSource() = default;

    const Window& window() const { return window_; }

    // Copies `length` bytes of the image starting at byte `offset` into out
    // (colour pixels blue, green, red, as the device sends them).
    // The caller keeps offset + length within the image size.
    void Read(uint64_t offset, uint8_t* out, uint32_t length);

    // The dropout colour grey and line art are read in, as mode page 0x39
    // codes it for one side: 0x08 green, 0x09 red, 0x0B blue (that colour
    // reads as white: grey is that channel alone); any other value reads
    // every colour by its brightness. Colour reads are not affected.
    void SetDropout(uint8_t code);

protected:
    // Fills one line of pixels, 3 bytes each, PixelsPerLine wide: red, green,
    // blue, or blue, green, red when bgr is set.
    virtual void RenderRgbLine(uint32_t y, uint8_t* rgb, bool bgr) = 0;
    // Lines with the same key are drawn alike, so a line is drawn once and
    // copied for the lines after it that share its key. The default key is
    // the line itself.
    virtual uint64_t LineKey(uint32_t y) const { return y; }
    // Draws line y straight in the window's format (grey and line art read
    // in `channel`, 0-2, or, for -1, by the brightness of all three, as
    // the colour line would give them); false draws it through RenderRgbLine.
    virtual bool RenderWindowLine(uint32_t /*y*/, uint8_t* /*out*/, int /*channel*/) { return false; }

    Window window_;

private:
    void RenderLine(uint32_t y, uint8_t* out);
    void DrawLine(uint32_t y, uint8_t* out);
    std::vector<uint8_t> rgb_;
    int channel_ = -1;  // the channel grey is read from; -1: brightness
    std::vector<uint8_t> line_;
    int64_t cachedLine_ = -1;
    std::vector<uint8_t> drawn_;  // the last line drawn, in the window's format
    uint64_t drawnKey_ = 0;
    bool haveDrawn_ = false;
};

// A generated test page: a white sheet 1/4 inch smaller than the window
// area, centred on it, with the backing (black, or light grey for a model
// with a white backing) in a band 1/8 inch wide around it; a black frame 1/4
// inch inside the edges of the window area (1/20 inch wide), the sheet
// number in large digits at the centre (followed by a "B" on the back side)
// and, for colour windows, a red, a green and a blue square below the
// number. A window no larger than the frame is plain white.
SIMSCANNER_PAGE_API std::shared_ptr<ImageSource> MakeTestPage(const Window& w, uint32_t sheetNumber, bool back,
                                                              bool whiteBacking = false);

// What a received test page says about itself: its sheet number and side.
struct PageLabel {
    bool found = false;
    uint32_t sheet = 0;
    bool back = false;
};

// Reads the sheet number (and the "B" of a back side) drawn by MakeTestPage
// back from a received image: `dark(x, y)` tells whether pixel (x, y), top
// row 0, is black; width and height are the image's size in pixels at the
// resolution given. The digits are looked for where MakeTestPage centres
// them (1/8-inch dots), so the image must be the whole window area, not a
// cut-out or a rotated page. found stays false when no label reads cleanly.
SIMSCANNER_PAGE_API PageLabel ReadPageLabel(uint32_t width, uint32_t height, double xDpi, double yDpi,
                        const std::function<bool(uint32_t x, uint32_t y)>& dark);

// A sheet's picture as its file holds it: the pixel rows are read in their
// own form (1-bit, grey, RGB, BGR or palette) when a line is drawn, never
// expanded, so that a page costs the file's bytes and no more.
struct SheetPicture {
    enum class Form : uint8_t { Bits, Grey, Rgb, Bgr, Palette };
    uint32_t width = 0;
    uint32_t height = 0;
    Form form = Form::Grey;
    uint32_t pixelBytes = 1;  // Rgb 3; Bgr 3 or 4
    std::string bytes;        // the whole file
    size_t top = 0;           // offset of the top row
    int64_t stride = 0;       // from a row to the one below it (negative: stored bottom up)
    uint8_t scale[256] = {};  // a stored sample to 0-255 (the PNM's maxval)
    uint8_t palette[256][3] = {};  // RGB of each index (Palette)

    const uint8_t* Row(uint32_t y) const {
        return reinterpret_cast<const uint8_t*>(bytes.data()) + static_cast<int64_t>(top) + stride * y;
    }
};

// The largest picture file a sheet is read from: a larger one is refused as
// an unreadable sheet.
inline constexpr uint64_t kMaxPictureFileBytes = uint64_t{1} << 30;

// Reads a PNM (P4, P5, P6 with maxval up to 255) or an uncompressed BMP
// (8-bit palette, 24 or 32 bits); false for any other, a damaged file, a side
// over 30000 pixels or a file over kMaxPictureFileBytes.
bool LoadPicture(const std::string& path, SheetPicture& out);

// True for the file names LoadPicture reads (.pnm .pbm .pgm .ppm .bmp).
bool IsPictureFileName(const std::string& name);

// A page from a picture, stretched over the window area.
std::shared_ptr<ImageSource> MakePicturePage(const Window& w, std::shared_ptr<const SheetPicture> picture);

}  // namespace simscanner
