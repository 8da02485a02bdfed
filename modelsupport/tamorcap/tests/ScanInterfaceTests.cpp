// The scan-interface object of the multi-image window codes: window
// identifiers, READ qualifiers and image kinds per code as a table, and a
// two-image sheet read from the simulated scanner with its colour image
// assembled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/frame/Session.h"
#include "modelsupport/tamorcap/image/ColorOffset.h"
#include "modelsupport/tamorcap/image/ImageReader.h"
#include "modelsupport/tamorcap/image/RawColorImage.h"
#include "modelsupport/tamorcap/scanif/ScanIFAPI.h"
#include "modelsupport/tamorcap/scanif/ScanState.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "modelsupport/tamorcap/swparam/SWParamFerrul.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

namespace {

using Bytes = std::vector<BYTE>;

// The four vectors are read side by side: imageIds sets the number of images, and quals and kinds
// are indexed with the same position, so they must be at least as long. scanIds has its own order.
// For code 12 the SCAN list runs 0x00, 0x80, 0x01, 0x81, while the images are read as 0x00, 0x01,
// 0x80, 0x81.
struct ImageRow {
    int code;
    Bytes scanIds;           // identifiers sent with SCAN
    Bytes imageIds;          // of the images in reading order
    std::vector<int> quals;  // READ qualifiers of those images
    std::vector<int> kinds;  // image kinds of those images
};

TEST(ScanInterface, WindowIdsQualifiersAndKindsPerCode) {
    // In these rows the qualifier follows the window identifier and not the code: 0x00 goes with
    // 1, 0x01 with 3, 0x80 with 0 and 0x81 with 2. The kinds do depend on the code, and code 22
    // expects -1 for both of its images.
    const ImageRow rows[] = {
        {12, {0x00, 0x80, 0x01, 0x81}, {0x00, 0x01, 0x80, 0x81}, {1, 3, 0, 2}, {0, 1, 0, 1}},
        {11, {0x00, 0x80, 0x01, 0x81}, {0x00, 0x01, 0x80, 0x81}, {1, 3, 0, 2}, {0, 2, 0, 2}},
        {17, {0x00, 0x80, 0x01, 0x81}, {0x00, 0x01, 0x80, 0x81}, {1, 3, 0, 2}, {2, 0, 1, 0}},
        {3, {0x00, 0x01}, {0x00, 0x01}, {1, 3}, {0, 2}},
        {5, {0x00, 0x01}, {0x00, 0x01}, {1, 3}, {2, 0}},
        {6, {0x00, 0x01}, {0x00, 0x01}, {1, 3}, {1, 0}},
        {8, {0x80, 0x81}, {0x80, 0x81}, {0, 2}, {0, 1}},
        {9, {0x80, 0x81}, {0x80, 0x81}, {0, 2}, {2, 0}},
        {22, {0x00, 0x80}, {0x00, 0x80}, {1, 0}, {-1, -1}},
    };
    for (const ImageRow& row : rows) {
        CScanIFAPI_Ferrul3 s;
        s.SetScanModeCode(row.code | 0x8000);  // flag bits are ignored
        // Only the first scanIds.size() entries of the table row are compared; entries after them
        // are not checked.
        EXPECT_EQ(Bytes(s.scanTable[row.code], s.scanTable[row.code] + row.scanIds.size()), row.scanIds)
            << row.code;
        const size_t n = row.imageIds.size();
        // One pass more than there are images, to see the index wrap: with two images k runs 0, 1,
        // 0.
        for (size_t i = 0; i <= n; ++i) {
            const size_t k = i % n;  // the index returns to 0 after the last image
            EXPECT_EQ(s.imageIndex, static_cast<int32_t>(k)) << row.code;
            EXPECT_EQ(s.GetCurrentWindowId(), row.imageIds[k]) << row.code << " image " << k;
            EXPECT_EQ(s.GetReadQualifier(), row.quals[k]) << row.code << " image " << k;
            EXPECT_EQ(s.GetImageKind(), row.kinds[k]) << row.code << " image " << k;
            // Cleared on each pass, so that the 1 expected below comes from NextImage and is not
            // left over from the pass before.
            s.SetNewImage(0);
            s.NextImage();
            EXPECT_EQ(s.GetNewImage(), 1);
        }
    }
}

TEST(ScanInterface, GroupBCodesFollowTheSelectedWindow) {
    CScanIFAPI_Ferrul3 s;
    s.SetScanModeCode(20);
    EXPECT_TRUE(s.IsScanModeGroupB());
    const int16_t kinds[4] = {2, 0, 1, 0};  // as the scan sequence fills them
    // kindTable is flat with four entries per code, so code 20 owns entries 80 to 83. Entry 80 + p
    // belongs to ids[p]: window 0x80 is position 2 and must give kind 1.
    std::copy(kinds, kinds + 4, s.kindTable + 4 * 20);
    const BYTE ids[4] = {0x00, 0x01, 0x80, 0x81};
    for (int p = 0; p < 4; ++p) {
        s.SetCurrentWindowId(ids[p]);
        EXPECT_EQ(s.GetCurrentWindowId(), ids[p]);
        EXPECT_EQ(s.GetImageKind(), kinds[p]) << int(ids[p]);
    }
    EXPECT_EQ(s.NextImage(), 0);  // one image per window

    s.SetScanModeCode(30);
    EXPECT_TRUE(s.IsScanModeGroupC());
    EXPECT_EQ(s.GetImageKind(), 0);
    s.SetCurrentWindowId(0x01);
    EXPECT_EQ(s.GetReadQualifier(), 3);
}

TEST(ScanInterface, CodesOutsideTheGroupsAreRefused) {
    CScanIFAPI_Ferrul3 s;
    BYTE buffer[4];
    // Starts at a value other than 0, so the check below proves that the refused read writes the
    // count.
    DWORD count = 9;
    EXPECT_EQ(s.BeginScan(nullptr, 30), sc::kIoError);
    EXPECT_EQ(s.ReadMultiImage(nullptr, 4, buffer, &count), sc::kIoError);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(s.EndPage(nullptr, 1), sc::kIoError);
    s.SetScanModeCode(0);
    EXPECT_EQ(s.EndPage(nullptr, 1), sc::kIoError);
}

TEST(ScanInterface, WindowIdsOfTheImageTableCanBeReplaced) {
    CScanIFAPI_Ferrul3 s;
    s.SetScanModeCode(4);
    // The two images of code 4 come from the last two entries: index 0 gives ids[2], and NextImage
    // moves on to ids[3]. The qualifier follows the replaced identifier, 2 for 0x81.
    const BYTE ids[4] = {0, 0, 0x80, 0x81};
    s.SetWindowIds(ids);
    EXPECT_EQ(s.GetCurrentWindowId(), 0x80);
    s.NextImage();
    EXPECT_EQ(s.GetCurrentWindowId(), 0x81);
    EXPECT_EQ(s.GetReadQualifier(), 2);
}

// ---- A two-image sheet from the simulated scanner

using SimControlFn = int (*)(int, const char*);

// The settings, the scan state, the current image reader and the two mutexes are shared by the
// whole process. SetUp therefore keeps a copy of the settings and starts from an empty scan state,
// and TearDown puts the settings back, so a transfer order chosen in one test does not reach the
// next.
class MultiImageSheet : public ::testing::Test {
protected:
    void SetUp() override {
        sim = plat::LoadLibraryA("simscanner.dll");
        ASSERT_NE(sim, nullptr);
        control = reinterpret_cast<SimControlFn>(plat::GetProcAddress(sim, "SimScannerControl"));
        ASSERT_NE(control, nullptr);
        // Three sheets of one picture, so that every sheet carries the same image.
        const std::string folder = plat::test::MakeTempDir("pages");
        std::string ppm = "P6\n40 30\n255\n";
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                // The bytes of a pixel come from x, from y and from their product, so exchanging
                // the first and third shows up in the data. The first two stay within a byte, at
                // most 39 * 6 = 234 and 29 * 8 = 232; the product is cut to its low byte, 39 * 29
                // = 1131 giving 107.
                ppm += static_cast<char>(x * 6);
                ppm += static_cast<char>(y * 8);
                ppm += static_cast<char>((x * y) & 0xFF);
            }
        for (const char* name : {"a.ppm", "b.ppm", "c.ppm"}) {
            ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, name), ppm));
        }
        ASSERT_EQ(control(0, ("pages folder " + folder).c_str()), 0);
        ASSERT_EQ(scanner.Open(0), 0) << "no ASPI transport to the simulated scanner";
        scanner.SetAddress(0, 0, 0);
        tamorcap::CreateScMutex();
        tamorcap::CreateXferMutex();
        saved = tamorcap::Settings();
        tamorcap::CurrentScan() = tamorcap::ScanState{};
    }
    void TearDown() override {
        tamorcap::DeleteScanReader();
        tamorcap::Settings() = saved;
        tamorcap::CloseScMutex();
        tamorcap::CloseXferMutex();
        // TearDown also runs after SetUp has stopped at a failed assertion, so sim can still be
        // null here.
        if (sim != nullptr) plat::FreeLibrary(sim);
    }

    // Sends the windows of code 5: a colour image and a line-art image.
    void SetWindows() {
        BYTE colour[130] = {}, lineArt[130] = {};
        // Both windows share one geometry: 1200 units at 1200 to the inch are one inch, which at
        // 100 dpi makes 100 pixels by 100 lines. The sizes that the tests expect rest on these
        // numbers. memcpy is used because offsets 14 and 18 are not aligned for a 32-bit value.
        for (BYTE* w : {colour, lineArt}) {
            const uint16_t res = 100;
            const uint32_t inch = 1200;
            std::memcpy(w + 2, &res, 2);
            std::memcpy(w + 4, &res, 2);
            std::memcpy(w + 14, &inch, 4);
            std::memcpy(w + 18, &inch, 4);
        }
        colour[25] = 5;
        colour[26] = 24;
        lineArt[26] = 1;
        auto set = tamorcap::CreateSWParam(5, colour, lineArt, nullptr, nullptr);
        // A failed ASSERT returns from SetWindows only, and ReadSheet carries on. ASSERT needs a
        // void function, which is why the helpers that return Bytes use EXPECT and return by hand.
        ASSERT_NE(set, nullptr);
        ASSERT_TRUE(set->BuildWindow());
        uint32_t length = 0;
        BYTE* data = set->GetWindowBuffer(&length);
        ASSERT_TRUE(scanner.SetWindowEx(0, data, length));
    }

    // Reads one image of the sheet to its end (8).
    Bytes ReadImage(CScanIFAPI_Ferrul3& s) {
        Bytes out;
        // Does not divide the 30000 bytes of the colour image: four full chunks leave 2000 bytes,
        // so the short last piece is covered too.
        Bytes chunk(7000);
        // The limit turns a reader that never reports the end into a test failure instead of a
        // hang.
        for (int guard = 0; guard < 1000; ++guard) {
            DWORD count = 0;
            const ScError r = s.ReadMultiImage(&scanner, static_cast<DWORD>(chunk.size()), chunk.data(), &count);
            // Appended before the result is looked at, because the call that reports the end may
            // still deliver bytes.
            out.insert(out.end(), chunk.begin(), chunk.begin() + count);
            if (r == sc::kEndOfMedium) return out;
            EXPECT_EQ(r, sc::kOk);
            if (r != sc::kOk) return {};
        }
        ADD_FAILURE() << "no end of image";
        return {};
    }

    // One sheet: the colour image and the line-art image.
    Bytes ReadSheet(CScanIFAPI_Ferrul3& s, bool assemble) {
        SetWindows();
        EXPECT_EQ(s.BeginScan(&scanner, 5), sc::kOk);
        // Entry 20 is the first image of code 5, whose kind in the table above is 2. It is set
        // after BeginScan and before the first read, so that the read sees the kind chosen here.
        s.kindTable[4 * 5] = assemble ? 2 : 0;  // 0: read the colour image as it comes
        const Bytes colour = ReadImage(s);
        // Only the assembled image leaves a current reader behind; the EndPage that follows must
        // remove it and move on to the second image.
        EXPECT_EQ(tamorcap::CurrentImageReader() != nullptr, assemble);
        EXPECT_EQ(s.EndPage(&scanner, 1), sc::kOk);
        EXPECT_EQ(tamorcap::CurrentImageReader(), nullptr);
        EXPECT_EQ(s.imageIndex, 1);
        EXPECT_EQ(s.GetImageKind(), 0);
        const Bytes lineArt = ReadImage(s);
        // 100 pixels of one bit need 12 full bytes and a part of a thirteenth: 12 * 100 + 100 =
        // 1300 bytes.
        EXPECT_EQ(lineArt.size(), 100u / 8 * 100 + (100 % 8 ? 100 : 0));
        EXPECT_EQ(s.EndPage(&scanner, 1), sc::kOk);
        EXPECT_EQ(s.imageIndex, 0);
        return colour;
    }

    plat::HMODULE sim = nullptr;
    SimControlFn control = nullptr;
    CScanFunc scanner;
    tamorcap::LibrarySettings saved;
};

TEST_F(MultiImageSheet, ColourImageIsAssembledInTheTransferOrder) {
    CScanIFAPI_Ferrul3 s;
    const Bytes device = ReadSheet(s, false);
    ASSERT_EQ(device.size(), 3u * 100 * 100);

    tamorcap::Settings().colorXferOrder = 6;  // planes back in device order
    const Bytes same = ReadSheet(s, true);
    ASSERT_EQ(same.size(), device.size());
    // Reports the offset of the first differing byte, which is easier to use than a dump of both
    // vectors. The size check above keeps mismatch from running past the end of device.
    EXPECT_EQ(std::mismatch(same.begin(), same.end(), device.begin()).first - same.begin(), same.end() - same.begin());
    EXPECT_EQ(same, device);

    tamorcap::Settings().colorXferOrder = 1;  // first and third byte exchanged
    Bytes swapped = device;
    for (size_t i = 0; i < swapped.size(); i += 3) std::swap(swapped[i], swapped[i + 2]);
    EXPECT_EQ(ReadSheet(s, true), swapped);
    // With all sheets ended, no temporary file may be left over.
    EXPECT_TRUE(std::filesystem::is_empty(plat::GetTempPath()));
}

// A duplex colour page: the reader reads front and back in turn and the
// back planes are drained after the front.
TEST_F(MultiImageSheet, DuplexColourPageIsSplitPerSide) {
    BYTE front[130] = {};
    const uint16_t res = 100;
    const uint32_t inch = 1200;
    std::memcpy(front + 2, &res, 2);
    std::memcpy(front + 4, &res, 2);
    std::memcpy(front + 14, &inch, 4);
    std::memcpy(front + 18, &inch, 4);
    front[25] = 5;
    front[26] = 24;
    // The same window serves as front and back, so both sides have the same size.
    auto set = tamorcap::CreateSWParam(1, front, nullptr, front, nullptr);
    ASSERT_TRUE(set->BuildWindow());
    uint32_t length = 0;
    BYTE* data = set->GetWindowBuffer(&length);
    ASSERT_TRUE(scanner.SetWindowEx(0, data, length));
    const BYTE ids[2] = {0x00, 0x80};

    // The device data of both sides, read plainly.
    ASSERT_TRUE(scanner.Scan(2, 0, 0, ids));
    Bytes device[2];
    for (int side = 0; side < 2; ++side) {
        // Ten bytes more than a side needs, so that a side that is too long shows up in n instead
        // of being cut at the expected size.
        device[side].resize(3 * 100 * 100 + 10);
        // Qualifier 1 reads window 0x00, the front, and 0 reads window 0x80, the back.
        const int32_t n = scanner.ReadImageData(side == 0 ? 1 : 0, device[side].data(),
                                                static_cast<DWORD>(device[side].size()), 0);
        ASSERT_EQ(n, 3 * 100 * 100);
        device[side].resize(static_cast<size_t>(n));
    }

    ASSERT_TRUE(scanner.Scan(2, 0, 0, ids));
    auto* image = new CColorImage_Duplex_Tovren3C;
    image->SetColorOffset(new CColorOffs_Tovren3C_ADF);
    // A plane holds one byte per pixel, 100 line bytes times 100 lines. The sizes are set before
    // Allocate, which is not given them as arguments.
    image->SetPlaneSize(100 * 100);
    image->SetPlaneLineBytes(100);
    image->SetPlaneLineCount(100);
    image->SetBitsPerPixel(24);
    image->SetLineBytes(100);
    ASSERT_NE(image->Allocate(0), nullptr);
    image->Reset();
    image->ApplyColorOffsets();
    image->SetOutputOrder(6);
    // A colour line takes 300 bytes, so the buffer holds 13 lines and 100 bytes of the next. It is
    // declared before the reader, which gets a bare pointer to it, and so outlives it.
    Bytes line(4000);  // not a whole number of lines
    CSCImageReader_Tovren3C reader(&scanner, image, line.data(), static_cast<uint32_t>(line.size()));
    reader.idleMs = 5;
    tamorcap::SetCurrentImageReader(&reader);
    ASSERT_TRUE(reader.StartThread(1));
    for (int side = 0; side < 2; ++side) {
        image->SetReadBack(side);
        Bytes got;
        Bytes chunk(3 * 1000);
        for (int guard = 0; guard < 1000; ++guard) {
            int ended = 0;
            ScError status = 0;
            const int32_t n = reader.ReadFromImage(chunk.data(), static_cast<uint32_t>(chunk.size()), &ended, &status);
            ASSERT_GE(n, 0) << status;
            // As in ReadImage, the bytes are taken before the end is tested, since both can come
            // from one call.
            got.insert(got.end(), chunk.begin(), chunk.begin() + n);
            if (ended) break;
        }
        EXPECT_EQ(got, device[side]) << "side " << side;
    }
    reader.RequestStop();
    // The reader lives on the stack, so it must no longer be the current one when TearDown calls
    // DeleteScanReader.
    tamorcap::SetCurrentImageReader(nullptr);
}

}  // namespace
