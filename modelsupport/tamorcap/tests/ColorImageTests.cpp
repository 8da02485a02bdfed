// Colour assembly: device triplets split into planes and interleaved again
// in the configured order from each plane's line offset, in memory and in
// mapped temporary files, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "modelsupport/tamorcap/image/ColorKernels.h"
#include "modelsupport/tamorcap/image/ColorOffset.h"
#include "modelsupport/tamorcap/image/ImageReader.h"
#include "modelsupport/tamorcap/image/RawColorImage.h"
#include "platform/base/Paths.h"

namespace {

namespace fs = std::filesystem;

// Device pixel (x, y): a distinct value per byte.
BYTE DeviceByte(uint32_t x, uint32_t y, int k) { return static_cast<BYTE>(x * 3 + y * 29 + k * 101); }

// Lays the page out as the device sends it: three bytes per pixel, row after row, without padding.
// At width 37, pixel (1, 2) starts at byte 3 * (2 * 37 + 1) = 225.
std::vector<BYTE> DevicePage(uint32_t width, uint32_t height) {
    std::vector<BYTE> page(3ull * width * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k) page[3ull * (y * width + x) + k] = DeviceByte(x, y, k);
    return page;
}

// Gives the image its geometry, which the tests do before Allocate. Sizes are per plane, one byte
// per pixel, so a line is `width` bytes although the pixel has 24 bits. It is a template so that
// the simplex and duplex classes can share it.
template <typename Image>
void Size(Image& image, uint32_t width, uint32_t height) {
    image.SetPlaneSize(width * height);
    image.SetPlaneLineBytes(width);
    image.SetPlaneLineCount(height);
    image.SetBitsPerPixel(24);
    image.SetLineBytes(static_cast<int32_t>(width));
}

// Reads in requests of the given size until the image reports the end, and joins the pieces. A
// negative result gives an empty vector, which fails the caller's size check. The guard stops
// after 10000 reads, so an end that is never reported fails the test instead of hanging it.
std::vector<BYTE> ReadAll(CRawColorImage& image, uint32_t request) {
    std::vector<BYTE> out;
    std::vector<BYTE> buf(request);
    uint32_t end = 0;
    for (int guard = 0; guard < 10000 && end == 0; ++guard) {
        const int32_t n = image.ReadImage(buf.data(), request, &end);
        if (n < 0) return {};
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    }
    return out;
}

// Planes of an output order code, first to third (0 = A, 1 = B, 2 = C).
// The split stores device byte 2 in A, 1 in B, 0 in C.
const int kPlanes[7][3] = {{0, 1, 2}, {0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

// One combination of output order, line offsets and storage; the fields also make up the test's
// name.
struct AssemblyCase {
    uint32_t outputOrder;
    uint32_t offsetOrder;  // colour order of the line offsets
    int32_t gap;           // sensor line gap at 300 dpi (feeder variant)
    bool files;
};

class ColorAssembly : public ::testing::TestWithParam<AssemblyCase> {};

TEST_P(ColorAssembly, EveryPixelComesFromItsPlaneAndLine) {
    const AssemblyCase t = GetParam();
    const uint32_t width = 37, height = 40;
    CColorImage_Duplex_Tovren3C image;
    Size(image, width, height);
    auto* offset = new CColorOffs_Tovren3C_ADF;
    offset->Setup(t.offsetOrder, 300, t.gap, 0);
    image.SetColorOffset(offset);
    if (t.files) {
        // Must come before MakeTempFiles, which makes no files while the image is in memory mode.
        image.inMemory = 0;
        ASSERT_TRUE(image.MakeTempFiles(nullptr));
    }
    ASSERT_NE(image.Allocate(t.files ? 1 : 0), nullptr);
    image.Reset();
    image.ApplyColorOffsets();
    image.SetOutputOrder(t.outputOrder);

    // The device page arrives in chunks that end inside lines and pixels.
    const std::vector<BYTE> page = DevicePage(width, height);
    size_t pos = 0;
    for (uint32_t chunk = 100; pos < page.size(); chunk += 57) {
        // Rounded down to whole pixels, because StoreChunk drops the rest of a part pixel. The
        // first chunks are 99 and 156 bytes against a line of 111, so they end inside lines.
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(chunk / 3 * 3, page.size() - pos));
        image.SelectFrontSide();
        image.StoreChunk(page.data() + pos, n, 0);
        pos += n;
    }
    image.MarkAllEnded(false);

    int32_t base, off[3];
    // Asks the offset object for the values the image works with, so the expectation follows each
    // case's gap and order.
    offset->GetReadOffsets(&base, &off[0], &off[1], &off[2], nullptr);
    // 3000 bytes hold 27 lines of 111 and one pixel more, so a full page of 4440 bytes needs
    // several reads and the joins fall inside a line.
    const std::vector<BYTE> out = ReadAll(image, 3 * 1000);
    // The last `base` lines of the page give no output, as the shifted planes have no data left
    // for them.
    const uint32_t lines = height - static_cast<uint32_t>(base);
    ASSERT_EQ(out.size(), 3ull * width * lines);
    for (uint32_t y = 0; y < lines; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            for (int k = 0; k < 3; ++k) {
                const int plane = kPlanes[t.outputOrder <= 6 ? t.outputOrder : 0][k];
                const BYTE want = DeviceByte(x, y + static_cast<uint32_t>(off[plane]), 2 - plane);
                ASSERT_EQ(out[3ull * (y * width + x) + k], want) << "pixel " << x << "," << y << " byte " << k;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OrdersAndOffsets, ColorAssembly,
                         ::testing::Values(AssemblyCase{1, 1, 0, false},   // default: bytes 0 and 2 exchanged
                                           AssemblyCase{6, 1, 0, false},   // device order unchanged
                                           AssemblyCase{2, 1, 0, false}, AssemblyCase{3, 1, 0, false},
                                           AssemblyCase{4, 1, 0, false}, AssemblyCase{5, 1, 0, false},
                                           AssemblyCase{1, 1, 2, false},   // A 0, B 2, C 4 lines later
                                           AssemblyCase{6, 6, 3, false},   // C 0, B 3, A 6
                                           AssemblyCase{5, 2, 1, true},    // through mapped files
                                           AssemblyCase{1, 1, 0, true}),
                         [](const ::testing::TestParamInfo<AssemblyCase>& info) {
                             const AssemblyCase& c = info.param;
                             // GoogleTest needs unique names of letters, digits and underscores.
                             // The storage suffix is needed because two cases differ in nothing
                             // else: out1_offs1_gap0_memory and out1_offs1_gap0_files.
                             return "out" + std::to_string(c.outputOrder) + "_offs" + std::to_string(c.offsetOrder) +
                                    "_gap" + std::to_string(c.gap) + (c.files ? "_files" : "_memory");
                         });

TEST(ColorImage, ReadOfAWholeSmallPageComesInOnePiece) {
    CRawColorImage image;
    Size(image, 100, 10);
    ASSERT_NE(image.Allocate(0), nullptr);
    const std::vector<BYTE> page = DevicePage(100, 10);
    image.StoreChunk(page.data(), static_cast<uint32_t>(page.size()), 0);
    image.MarkAllEnded(false);
    std::vector<BYTE> out(3000);
    uint32_t end = 0;
    // 100 * 10 pixels of 3 bytes are exactly the 3000 requested, and one call must deliver them
    // all.
    EXPECT_EQ(image.ReadImage(out.data(), 3000, &end), 3000);
}

TEST(ColorImage, PartPixelsOfAChunkAreDropped) {
    CRawColorImage image;
    Size(image, 4, 1);
    ASSERT_NE(image.Allocate(0), nullptr);
    // Two whole pixels and two bytes of a third. Plane A gets the third byte of each pixel, 3 and
    // 6, and plane C the first, 1 and 4; 7 and 8 are stored nowhere.
    const BYTE chunk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    image.StoreChunk(chunk, 8, 0);
    EXPECT_EQ(image.GetPlaneA()->writePos, 2);
    EXPECT_EQ(image.GetPlaneA()->GetData()[1], 6);
    EXPECT_EQ(image.GetPlaneC()->GetData()[1], 4);
}

TEST(ColorImage, FailedPlaneFailsTheRead) {
    CRawColorImage image;
    Size(image, 4, 1);
    ASSERT_NE(image.Allocate(0), nullptr);
    // The flag marks the planes as failed, and the read must then return -1 rather than a byte
    // count.
    image.MarkAllEnded(true);
    std::vector<BYTE> out(12);
    EXPECT_EQ(image.ReadImage(out.data(), 12, nullptr), -1);
}

TEST(ColorImage, TemporaryFilesLiveAsLongAsTheImage) {
    const std::string temp = plat::GetTempPath();
    // Counts everything in the directory, and the checks expect absolute numbers, so it has to be
    // empty when the test starts.
    auto count = [&] { return std::distance(fs::directory_iterator(temp), fs::directory_iterator()); };
    {
        CRawColorImage memory;
        EXPECT_TRUE(memory.MakeTempFiles(nullptr));  // memory mode: no files
        EXPECT_EQ(count(), 0);
    }
    {
        CRawColorImage_Duplex image;
        Size(image, 50, 20);
        image.inMemory = 0;
        ASSERT_TRUE(image.MakeTempFiles(nullptr));
        ASSERT_NE(image.Allocate(1), nullptr);
        // Three planes for each of the two sides, one file per plane.
        EXPECT_EQ(count(), 6);
        EXPECT_NE(image.GetBackPlaneAData(), nullptr);
    }
    // The duplex image was destroyed at the end of its block, and its files must have gone with
    // it.
    EXPECT_EQ(count(), 0);

    // A file that cannot be made is a failed allocation, with nothing left.
    CRawColorImage image;
    Size(image, 50, 20);
    image.inMemory = 0;
    ASSERT_TRUE(image.MakeTempFiles((temp + "none/").c_str()) == 0);
    // MakeTempFiles has already failed for the missing directory, so the names are set by hand to
    // let Allocate itself run into files it cannot create.
    image.tempNameA = temp + "none/a";
    image.tempNameB = temp + "none/b";
    image.tempNameC = temp + "none/c";
    EXPECT_EQ(image.Allocate(1), nullptr);
    EXPECT_EQ(image.GetPlaneA(), nullptr);
}

TEST(ColorImage, DuplexBackPlanesAreReadAfterTheFront) {
    CRawColorImage_Duplex image;
    // 8 * 2 pixels of 3 bytes make the 48 bytes used for each side below.
    Size(image, 8, 2);
    ASSERT_NE(image.Allocate(0), nullptr);
    image.Reset();
    image.ApplyColorOffsets();
    image.SetOutputOrder(6);
    const std::vector<BYTE> front(48, 0x11);
    const std::vector<BYTE> back(48, 0x22);
    image.SelectFrontSide();
    image.StoreChunk(front.data(), 48, 0);
    // The side has to be selected before its chunk is stored, since both sides go through the same
    // StoreChunk.
    image.SelectBackSide();
    image.StoreChunk(back.data(), 48, 3);
    image.MarkAllEnded(false);
    std::vector<BYTE> out(48);
    EXPECT_EQ(image.ReadImage(out.data(), 48, nullptr), 48);
    EXPECT_EQ(out, front);
    // Until this switch ReadImage delivers the front; afterwards it starts on the back planes.
    image.SetReadBack(1);
    EXPECT_EQ(image.ReadImage(out.data(), 48, nullptr), 48);
    EXPECT_EQ(out, back);
}

TEST(ColorImage, PreparePageTakesOrderGapAndSize) {
    auto* image = new CRawColorImage;
    image->SetColorOffset(new CColorOffs_Tovren3C_ADF);
    CSCImageReader_Tovren3C reader(nullptr, image, nullptr, 0);
    reader.yResolution = 300;
    CSCPixelInfo_Tovren3C info;
    // Bytes 2 and 3 are the width and bytes 6 and 7 the height, high byte first: 0x0100 = 256 and
    // 0x0200 = 512. The bytes not listed are zero.
    const BYTE reply[16] = {0, 0, 0x01, 0x00, 0, 0, 0x02, 0x00};
    std::memcpy(info.data, reply, 16);
    reader.PreparePage(&info);
    EXPECT_EQ(image->GetLineBytes(), 256);
    EXPECT_EQ(image->GetLineCount(), 512u);  // no gap on these models
    EXPECT_EQ(image->colourOffset->orderType, 1u);
}

}  // namespace

namespace {

// Lines that arrive as three single-colour runs (all red bytes of the line,
// then green, then blue) become the pixel-interleaved lines of the same
// page; a partial line at the end is left alone.
TEST(ColourRuns, LinesOfThreeRunsBecomePixelLines) {
    const uint32_t width = 5, height = 3;
    const std::vector<BYTE> pixels = DevicePage(width, height);
    // The 4 extra bytes stand for the partial line, shorter than the 15 bytes of a whole one; 0xEE
    // shows whether they were touched.
    std::vector<BYTE> runs(pixels.size() + 4, 0xEE);
    // Within a line, colour k starts at k * width. Pixel (3, 1), byte 2 goes to 15 + 10 + 3 = 28
    // in the runs and comes from 3 * 8 + 2 = 26 in the pixels.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k) runs[3 * y * width + k * width + x] = pixels[3 * (y * width + x) + k];
    // The conversion works in place and needs one line of scratch space, supplied by the caller.
    std::vector<BYTE> line(3 * width);
    tamorcap::kernels::InterleaveLineRuns(runs.data(), width, height, line.data());
    EXPECT_EQ(std::vector<BYTE>(runs.begin(), runs.begin() + pixels.size()), pixels);
    EXPECT_EQ(std::vector<BYTE>(runs.begin() + pixels.size(), runs.end()), std::vector<BYTE>(4, 0xEE));
}

}  // namespace
