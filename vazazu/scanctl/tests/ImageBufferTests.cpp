// Page image buffers: the header a buffer is made with, reads and writes
// across views, copies, state words, the JPEG frame height, and a second
// process that opens a page mapping by its name and reads and writes it
// view by view.
#include "vazazu/scanctl/transfer/ImageBuffer.h"

#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr DWORD G = plat::kAllocationGranularity;

struct BufferDeleter {
    void operator()(ImageBuffer* b) const { FreeImageBuffer(b); }
};
using BufferPtr = std::unique_ptr<ImageBuffer, BufferDeleter>;

BufferPtr Mapped(DWORD bytes, DWORD view, LONG side = 1) {
    BufferPtr b(CreateImageBuffer(kPixelGray, nullptr, 16, 16, kImageModeGray, 8, 0));
    b->Side = side;
    if (!CreatePageMapping(bytes, b.get(), view)) b.reset();
    return b;
}

BYTE Pattern(DWORD i) { return static_cast<BYTE>(i * 7 + 3); }

// The second process: opens the mapping by name, checks every byte view by
// view (views of one granularity at granularity offsets) and writes each
// byte inverted. 0 when all matched; 1 on a mismatch; 2 when it cannot open
// or map.
KORVANE_CHILD_ROLE(page_mapping_peer) {
    const std::string name = args.at(0);
    const DWORD size = static_cast<DWORD>(std::stoul(args.at(1)));
    plat::HANDLE m = plat::OpenFileMapping(plat::FILE_MAP_READ | plat::FILE_MAP_WRITE, 0, name.c_str());
    if (!m) return 2;
    int result = 0;
    for (DWORD at = 0; at < size && result == 0; at += G) {
        const DWORD n = std::min(G, size - at);
        auto* v = static_cast<BYTE*>(plat::MapViewOfFile(m, plat::FILE_MAP_READ | plat::FILE_MAP_WRITE, 0, at, n));
        if (!v) {
            result = 2;
            break;
        }
        for (DWORD i = 0; i < n; ++i) {
            if (v[i] != Pattern(at + i)) result = 1;
            v[i] = static_cast<BYTE>(~Pattern(at + i));
        }
        plat::UnmapViewOfFile(v);
    }
    plat::CloseHandle(m);
    return result;
}

TEST(ImageBuffer, HeaderFromPixelTypeModeAndDepth) {
    struct Case {
        int pixelType;
        WORD mode;
        int bits;
        LONG width;
        int channels, depth, stride;
        const char *model, *sequence;
    } const cases[] = {
        {kPixelGray, kImageModeGray, 8, 101, 1, 8, 104, "GRAY", "GRAY"},
        {kPixelGray, kImageModeGray, 1, 100, 1, 1, 100, "GRAY", "GRAY"},  // one byte per pixel
        {kPixelGray, kImageModeGray, 4, 10, 1, 4, 8, "GRAY", "GRAY"},  // 4 bits: one channel of 4
        {kPixelRgb, kImageModeColor, 8, 101, 3, 8, 304, "RGB", "RGB"},  // colour always 24 bits
        {kPixelBgr, kImageModeColor, 24, 4, 3, 8, 12, "RGB", "BGR"},
        {kPixelBgr, kImageModeGray, 24, 4, 3, 8, 12, "GRAY", "GRAY"},  // the mode names the model
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        BufferPtr b(CreateImageBuffer(c.pixelType, nullptr, c.width, 10, c.mode, c.bits, 0x5A));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->Header.nSize, 112);
        EXPECT_EQ(b->Header.nChannels, c.channels);
        EXPECT_EQ(b->Header.depth, c.depth);
        EXPECT_EQ(b->Header.widthStep, c.stride);
        EXPECT_EQ(b->Header.imageSize, c.stride * 10);
        EXPECT_STREQ(std::string(b->Header.colorModel, 4).c_str(), c.model);
        EXPECT_STREQ(std::string(b->Header.channelSeq, 4).c_str(), c.sequence);
        EXPECT_EQ(b->FillValue, 0x5A);
        EXPECT_EQ(b->StateWords[1], kStateNotSet);
        EXPECT_EQ(b->ViewSize, G);
    }
    BufferPtr negative(CreateImageBuffer(kPixelGray, nullptr, 8, -4, kImageModeGray, 8, 0));
    EXPECT_EQ(negative->NegativeHeight, 1);
    EXPECT_STREQ(GetChannelSequenceName(9), "GRAY");
}

TEST(ImageBuffer, ViewSizeIsAMultipleOfTheGranularity) {
    BufferPtr b = Mapped(1000, G);
    ASSERT_TRUE(b);
    EXPECT_EQ(SetImageBufferViewSize(*b, G / 2), 1);
    EXPECT_EQ(b->ViewSize, G);
    SetImageBufferViewSize(*b, 5 * G + 7);
    EXPECT_EQ(b->ViewSize, 5 * G);
}

// A read across a granularity boundary gives the same bytes with one view
// (view size above the granularity) or two (view size equal to it).
TEST(ImageBuffer, ReadsAndWritesAcrossViewsAtAnyOffset) {
    for (const DWORD view : {G, 2 * G}) {
        SCOPED_TRACE(view);
        const DWORD size = 3 * G + 123;
        BufferPtr b = Mapped(size, view);
        ASSERT_TRUE(b);
        std::vector<BYTE> data(size);
        for (DWORD i = 0; i < size; ++i) data[i] = Pattern(i);
        ASSERT_EQ(WriteMappedImage(*b, 0, data.data(), size), 1);
        BYTE ten[10];
        ASSERT_EQ(ReadMappedImage(*b, G - 4, ten, 10), 1);
        EXPECT_TRUE(std::equal(ten, ten + 10, data.begin() + (G - 4)));
        std::vector<BYTE> part(2 * G + 50);
        ASSERT_EQ(ReadMappedImage(*b, G + 17, part.data(), DWORD(part.size())), 1);
        EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin() + G + 17));
        EXPECT_EQ(ReadMappedImage(*b, size - 5, ten, 6), 0);  // past the end
        ASSERT_EQ(FillImageBuffer(*b), 1);
        ASSERT_EQ(ReadMappedImage(*b, size - 1, ten, 1), 1);
        EXPECT_EQ(ten[0], 0);
    }
}

// The process's resident bytes (/proc/self/statm); 0 when unknown.
uint64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4096;
}

// A page read out of a buffer (by a copy, or into another buffer) meets the
// memory its writes mapped: the buffer's pages are not mapped, and counted
// resident, a second time.
TEST(ImageBuffer, ReadingABufferMapsNoPageTwice) {
    constexpr DWORD kBytes = 64 * G;
    BufferPtr source = Mapped(kBytes, 4 * G), destination = Mapped(kBytes, 4 * G);
    ASSERT_TRUE(source && destination);
    ASSERT_EQ(FillMappedImage(*source, 0x5A, kBytes), 1);
    ASSERT_EQ(FillMappedImage(*destination, 0, kBytes), 1);
    std::vector<BYTE> out(kBytes, 1);
    const uint64_t before = ResidentBytes();
    ASSERT_EQ(ReadMappedImage(*source, 0, out.data(), kBytes), 1);
    ASSERT_EQ(CopyMappedImage(*source, *destination, kBytes), 1);
    const uint64_t after = ResidentBytes();
    EXPECT_LT(after, before + kBytes / 4);
    EXPECT_EQ(out.back(), 0x5A);
    BYTE last = 0;
    ASSERT_EQ(ReadMappedImage(*destination, kBytes - 1, &last, 1), 1);
    EXPECT_EQ(last, 0x5A);
}

TEST(ImageBuffer, CopyKeepsALargeEnoughDestinationMapping) {
    BufferPtr source = Mapped(4 * G, G);
    ASSERT_TRUE(source);
    SetImageBufferGeometry(3 * G, *source, 1024, 192, 8, -1);
    EXPECT_EQ(source->Header.nChannels, 1);  // 1024 bytes a row over 1024 pixels
    std::vector<BYTE> data(3 * G);
    for (DWORD i = 0; i < data.size(); ++i) data[i] = Pattern(i);
    ASSERT_EQ(WriteMappedImage(*source, 0, data.data(), DWORD(data.size())), 1);
    source->PageStatus = 2;
    source->PixelType = kPixelBgr;

    BufferPtr roomy = Mapped(3 * G + 1, G, 0);
    ASSERT_TRUE(roomy);
    const std::string name = roomy->MappingName;
    ASSERT_EQ(CopyImageBuffer(*source, roomy.get()), 1);
    EXPECT_EQ(roomy->MappingName, name);
    EXPECT_EQ(roomy->MappingBytes, 3 * G + 1);
    EXPECT_EQ(roomy->PageStatus, 2);
    EXPECT_EQ(roomy->PixelType, kPixelBgr);
    EXPECT_EQ(roomy->Width, 1024);
    std::vector<BYTE> back(data.size());
    ASSERT_EQ(ReadMappedImage(*roomy, 0, back.data(), DWORD(back.size())), 1);
    EXPECT_EQ(back, data);

    BufferPtr small = Mapped(100, G);
    ASSERT_EQ(CopyImageBuffer(*source, small.get()), 1);  // remade at the page's size
    EXPECT_EQ(small->MappingBytes, 3 * G);
    EXPECT_EQ(CopyImageBuffer(*source, nullptr), 0);
}

TEST(ImageBuffer, StateWordsAndInfoCopy) {
    BufferPtr a(CreateImageBuffer(kPixelGray, nullptr, 1, 1, kImageModeGray, 8, 0));
    BufferPtr b(CreateImageBuffer(kPixelGray, nullptr, 1, 1, kImageModeGray, 8, 0));
    EXPECT_TRUE(SetImageBufferState(*a, 0, 1));
    EXPECT_FALSE(SetImageBufferState(*a, 1, 2));
    EXPECT_TRUE(SetImageBufferState(*a, 1, 0));
    a->StateWords[2] = 7;  // not a state value: not copied
    b->StateWords[2] = 1;
    SetImageBufferText(*a, "front");
    CopyImageBufferInfo(*a, *b);
    EXPECT_EQ(b->StateWords[0], 1);
    EXPECT_EQ(b->StateWords[1], 0);
    EXPECT_EQ(b->StateWords[2], 1);
    EXPECT_STREQ(GetImageBufferText(*b), "front");
    ResetImageBuffer(b.get());
    EXPECT_FALSE(b->HasHeader);
    EXPECT_EQ(b->StateWords[0], kStateNotSet);
}

// A JPEG file: start of image, an application segment of `appLength`, the
// baseline frame header with 16 lines, end of image.
std::vector<BYTE> Jpeg(DWORD appLength) {
    std::vector<BYTE> s = {0xFF, 0xD8, 0xFF, 0xE0, BYTE(appLength >> 8), BYTE(appLength)};
    s.resize(s.size() + appLength - 2, 0x11);
    s.insert(s.end(), {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x20, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9});
    return s;
}

TEST(ImageBuffer, PatchJpegFrameHeightChangesOnlyTheLines) {
    struct Case {
        const char* what;
        std::vector<BYTE> file;
        int patched;
    } const cases[] = {
        {"after an application segment", Jpeg(16), 1},
        {"frame header in the second view", Jpeg(60000), 1},  // the segment runs past the first view
        {"frame header straddling the view end", Jpeg(G - 8), 1},
        {"no start of image", std::vector<BYTE>{0x00, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 16, 0, 32}, 0},
        {"end of image first", std::vector<BYTE>{0xFF, 0xD8, 0xFF, 0xD9, 0xFF, 0xC0, 0, 11, 8, 0, 16}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BufferPtr b = Mapped(2 * G + 500, G);
        ASSERT_TRUE(b);
        ASSERT_EQ(WriteMappedImage(*b, 0, c.file.data(), DWORD(c.file.size())), 1);
        EXPECT_EQ(PatchJpegFrameHeight(*b, 0x0A0B), c.patched);
        std::vector<BYTE> after(c.file.size());
        ASSERT_EQ(ReadMappedImage(*b, 0, after.data(), DWORD(after.size())), 1);
        std::vector<BYTE> expected = c.file;
        if (c.patched) {
            const size_t lines = c.file.size() - 15 + 5;
            expected[lines] = 0x0A;
            expected[lines + 1] = 0x0B;
        }
        EXPECT_EQ(after, expected);
    }
}

TEST(ImageBuffer, ASecondProcessReadsAndWritesThePageByName) {
    const DWORD size = 3 * G + 777;
    BufferPtr b = Mapped(size, 2 * G, 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(std::string(b->MappingName).rfind("mfui_B_", 0), 0u);
    std::vector<BYTE> data(size);
    for (DWORD i = 0; i < size; ++i) data[i] = Pattern(i);
    ASSERT_EQ(WriteMappedImage(*b, 0, data.data(), size), 1);

    const std::string cmd = plat::test::ChildCommandLine("page_mapping_peer", {b->MappingName, std::to_string(size)});
    plat::STARTUPINFO si{};
    si.cb = sizeof si;
    plat::PROCESS_INFORMATION pi{};
    ASSERT_TRUE(plat::CreateProcess(nullptr, cmd.c_str(), nullptr, nullptr, 0, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(plat::WaitForSingleObject(pi.hProcess, 30000), plat::WAIT_OBJECT_0);
    plat::DWORD code = 99;
    plat::GetExitCodeProcess(pi.hProcess, &code);
    plat::CloseHandle(pi.hThread);
    plat::CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 0u);

    std::vector<BYTE> back(size);
    ASSERT_EQ(ReadMappedImage(*b, 0, back.data(), size), 1);
    for (DWORD i = 0; i < size; i += 997) ASSERT_EQ(back[i], BYTE(~Pattern(i))) << i;
    EXPECT_EQ(back[size - 1], BYTE(~Pattern(size - 1)));
}

}  // namespace
