// The image reader's parts that need no device: image buffers over named
// page-file mappings and their views, the JPEG frame height, the
// processing-mode decision, buffer geometry and the lines-truncated flag;
// and the direct read's requests against stand-ins of the library's reads.
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/transfer/ImageBuffer.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/PageConversion.h"
#include "vazazu/scanctl/transfer/ProcessingMode.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/config/Registry.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Pairs FreeImageBuffer with CreateImageBuffer, so a buffer and the named mapping it holds go at
// the end of scope, also when an ASSERT leaves the test early.
struct BufferDeleter {
    void operator()(ImageBuffer* b) const { FreeImageBuffer(b); }
};
using BufferPtr = std::unique_ptr<ImageBuffer, BufferDeleter>;

// Side is set before CreatePageMapping because the mapping's name is built from it (mfui_F for 1,
// mfui_B for 0). The result is empty when either the record or the mapping cannot be made, so
// callers assert on it before use.
BufferPtr MappedBuffer(DWORD bytes, DWORD viewSize, WORD side = 1) {
    BufferPtr b(CreateImageBuffer(kPixelGray, nullptr, 16, 16, kImageModeGray, 8, 0));
    if (!b) return b;
    b->Side = side;
    if (!CreatePageMapping(bytes, b.get(), viewSize)) b.reset();
    return b;
}

// Whether a mapping of that name can be opened, as the double-feed window does.
bool NameOpens(const char* name) {
    // OpenFileMapping opens an existing name and creates none. The handle is closed at once
    // because an open handle keeps the named object alive, which would make a later check for a
    // vanished name fail.
    void* h = plat::OpenFileMapping(plat::FILE_MAP_READ, 0, name);
    if (h) plat::CloseHandle(h);
    return h != nullptr;
}

TEST(ImageBufferViews, ViewSizeFromMappingSize) {
    // The view is the mapping size rounded down to a multiple of the 65536 granularity, but at
    // least one unit: 200000 gives 3 * 65536 = 196608, 131073 gives 2 * 65536 = 131072, while 0
    // and 4096 are raised to 65536.
    struct Case {
        DWORD mappingSize, view;
    } const cases[] = {{4096, 65536}, {200000, 196608}, {65536, 65536}, {0, 65536}, {131073, 131072}};
    for (const Case& c : cases) EXPECT_EQ(ViewSizeFor(c.mappingSize, 65536), c.view) << c.mappingSize;

    const char* key = ".DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\Mapping";
    // Checked before the value is written below, as this is the fallback for an absent key; after
    // the write the same call returns 200000.
    EXPECT_EQ(ReadMappingSize(), 65536u);  // no key
    ASSERT_EQ(plat::RegWriteDword(plat::HKEY_USERS, key, "MappingSize", 200000), 0);
    EXPECT_EQ(ReadMappingSize(), 200000u);
    // ReadMappingSize returns the raw setting of 200000; the rounding to 196608 happens on the way
    // into the buffer's ViewSize. The mapping itself is larger than one view here, so a view size
    // below the mapping size is normal.
    BufferPtr b = MappedBuffer(300000, ReadMappingSize());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->ViewSize, 196608u);
}

TEST(ImageBufferViews, NamedBySideProcessAndRecordAndGoneWhenFreed) {
    for (const WORD side : {WORD(1), WORD(0)}) {
        BufferPtr b = MappedBuffer(1000, 65536, side);
        ASSERT_TRUE(b);
        char expected[64];
        // The name carries the process id and the record's own address in hexadecimal, so two live
        // buffers, in one process or in two, do not share a name.
        std::snprintf(expected, sizeof expected, side == 1 ? "mfui_F_%x_%x" : "mfui_B_%x_%x",
                      unsigned(plat::GetCurrentProcessId()), unsigned(reinterpret_cast<uintptr_t>(b.get())));
        EXPECT_STREQ(b->MappingName, expected);
        EXPECT_EQ(b->MappingBytes, 1000u);
        EXPECT_TRUE(NameOpens(expected));
        // The name is checked through the local copy in expected, since MappingName is gone
        // together with the record.
        b.reset();
        EXPECT_FALSE(NameOpens(expected));
    }
    BufferPtr none(CreateImageBuffer(kPixelGray, nullptr, 1, 1, kImageModeGray, 8, 0));
    // A mapping of zero bytes is refused with 0, and the buffer record remains for its owner to
    // free.
    EXPECT_EQ(CreatePageMapping(0, none.get(), 65536), 0);
}

// Bytes written, filled and copied across view boundaries come back as
// they went in; ranges beyond the mapping are refused.
TEST(ImageBufferViews, BytesCrossViewBoundaries) {
    // 197842 bytes: three whole views of 65536 and a last partial one of 1234, so the write has to
    // move the view several times and end inside one.
    const DWORD size = 3 * 65536 + 1234;
    BufferPtr a = MappedBuffer(size, 65536);
    ASSERT_TRUE(a);
    std::vector<BYTE> data(size);
    std::iota(data.begin(), data.end(), BYTE(7));
    ASSERT_EQ(WriteMappedImage(*a, 0, data.data(), size), 1);
    std::vector<BYTE> back(70000);
    // Bytes 65000 to 134999 lie in three views: the end of the first, the whole second and the
    // start of the third.
    ASSERT_EQ(ReadMappedImage(*a, 65000, back.data(), 70000), 1);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin() + 65000));
    // The range would end one byte past the mapping, and the request is refused as a whole instead
    // of being shortened to the 10 bytes that exist.
    EXPECT_EQ(ReadMappedImage(*a, size - 10, back.data(), 11), 0);

    // The geometry call changes the header and not the mapping, so it can state an image of 600000
    // bytes in a mapping of 197842. CopyImageBuffer goes by the stated size and must refuse it.
    // The row is 1000 pixels * 3 channels = 3000 bytes, already a multiple of 4.
    SetImageBufferGeometry(600000, *a, 1000, 200, 8, 3);
    EXPECT_EQ(a->Header.widthStep, 3000);  // larger than the mapping: no copy
    BufferPtr copy(CreateImageBuffer(kPixelGray, nullptr, 1, 1, kImageModeGray, 8, 0));
    EXPECT_EQ(CopyImageBuffer(*a, copy.get()), 0);
    // The stated image size is again the whole mapping, although 100 by 2 pixels need far less.
    // The copy follows imageSize and not width times lines, which is why all 197842 bytes are
    // expected in the target. The target had no mapping of its own before the call.
    SetImageBufferGeometry(size, *a, 100, 2, 8, 1);
    // The length is given explicitly because the colour model is compared as four characters,
    // without relying on a terminating zero after them.
    EXPECT_EQ(std::string(a->Header.colorModel, 4), "GRAY");
    ASSERT_EQ(CopyImageBuffer(*a, copy.get()), 1);
    EXPECT_EQ(copy->Header.imageSize, int32_t(size));
    EXPECT_EQ(copy->Header.width, 100);
    std::vector<BYTE> copied(size);
    ASSERT_EQ(ReadMappedImage(*copy, 0, copied.data(), size), 1);
    EXPECT_EQ(copied, data);

    // The fill covers offsets 0 to 69999 and so crosses the first view boundary at 65536. Reading
    // two bytes from 69999 catches the last filled byte and the first one that must keep its old
    // value.
    ASSERT_EQ(FillMappedImage(*copy, 0xFF, 70000), 1);
    ASSERT_EQ(ReadMappedImage(*copy, 69999, copied.data(), 2), 1);
    EXPECT_EQ(copied[0], 0xFF);
    EXPECT_EQ(copied[1], data[70000]);
}

TEST(ImageBufferViews, NewImageBufferDepths) {
    struct Case {
        int bits;
        bool made;
        int channels, depth;
    } const cases[] = {{1, true, 1, 1}, {4, true, 1, 4}, {8, true, 1, 8}, {24, true, 3, 8}, {16, false, 0, 0}};
    // A depth of 24 is held as three channels of 8 bits, the others as one channel of their own
    // depth. 16 bits is refused with a null buffer, so that case ends before the header is looked
    // at.
    for (const Case& c : cases) {
        BufferPtr b(NewImageBuffer(-1, 10, c.bits, 33));
        ASSERT_EQ(b != nullptr, c.made) << c.bits;
        if (!b) continue;
        EXPECT_EQ(b->Header.nChannels, c.channels);
        EXPECT_EQ(b->Header.depth, c.depth);
        // Rows are padded to a multiple of 4 bytes at each accepted depth; code that walks the
        // rows has to step by widthStep, not by the packed row length.
        EXPECT_EQ(b->Header.widthStep % 4, 0);
    }
}

// A JPEG stream's segments: SOI, APP0, then the frame header with 16 lines.
std::vector<BYTE> JpegHead(bool fill, bool frame, bool scanFirst) {
    // The APP0 length 0x0006 counts its own two bytes and the four letters, so a reader that steps
    // by the length lands on the next marker.
    std::vector<BYTE> s = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F'};
    // JPEG allows extra 0xFF bytes before a marker, so a parser must skip them instead of taking
    // 0xFF as the marker code.
    if (fill) s.push_back(0xFF);
    if (scanFirst) s.insert(s.end(), {0xFF, 0xDA, 0x00, 0x04, 0x01, 0x00});
    // Thirteen bytes: the two of the marker, then a segment of length 0x000B with precision 8,
    // 0x0010 = 16 lines, 0x0020 = 32 pixels and one component. The lines field starts 5 bytes into
    // this block, which the tests use to find it again.
    if (frame) s.insert(s.end(), {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x20, 0x01, 0x01, 0x11, 0x00});
    s.insert(s.end(), {0xFF, 0xD9});
    return s;
}

TEST(ImageBufferJpeg, FrameHeightWrittenAtTheFirstFrameHeader) {
    // The refused streams each stop the search for a different reason: no frame header at all, a
    // scan header met first, no SOI at the start although an FF C0 pair follows, and a segment
    // length of 0x40 that runs past the six bytes present.
    struct Case {
        const char* what;
        std::vector<BYTE> stream;
        int written;
    } const cases[] = {
        {"plain", JpegHead(false, true, false), 1},
        {"fill byte", JpegHead(true, true, false), 1},
        {"no frame header", JpegHead(false, false, false), 0},
        {"scan before frame", JpegHead(false, true, true), 0},
        {"not a JPEG", std::vector<BYTE>{0x00, 0x00, 0xFF, 0xC0}, 0},
        {"cut short", std::vector<BYTE>{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x40}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BufferPtr b = MappedBuffer(70000, 65536);
        ASSERT_TRUE(b);
        ASSERT_EQ(WriteMappedImage(*b, 0, c.stream.data(), DWORD(c.stream.size())), 1);
        // The mapping is 70000 bytes and does not tell where the stream ends, so imageSize has to
        // state it before the search starts.
        b->Header.imageSize = int32_t(c.stream.size());
        EXPECT_EQ(PatchJpegFrameHeight(*b, 0x0123), c.written);
        std::vector<BYTE> after(c.stream.size());
        ASSERT_EQ(ReadMappedImage(*b, 0, after.data(), DWORD(after.size())), 1);
        std::vector<BYTE> expected = c.stream;
        if (c.written) {
            // Counted from the end: 2 bytes of end marker and 13 of frame header, then 5 forward.
            // The plain stream has 25 bytes, giving offset 15; the fill byte moves it to 16. The
            // field is big-endian, so 0x0123 is stored as 01 23.
            const size_t at = c.stream.size() - 2 - 13 + 5;  // the frame header's lines field
            expected[at] = 0x01;
            expected[at + 1] = 0x23;
        }
        // The whole stream is compared, so a refused stream must be left byte for byte as it was,
        // and a patched one may differ in the two line bytes alone.
        EXPECT_EQ(after, expected);
    }
}

TEST(ImageReaderDecision, ProcessingModeTable) {
    // Each case starts from default facts and sets just what it names, so a row with a single fact
    // shows whether that fact by itself forces the processing mode.
    auto with = [](auto set) {
        ProcessingFacts f;
        set(f);
        return f;
    };
    // Several facts count only together with a size kind: check bit 0 forces processing at kind 4
    // but not at 1, the flatbed at 6 but not at 3, capability 38 at 0 but not at 1. When adding a
    // rule, add the row where it applies and its neighbour where it does not.
    struct Case {
        const char* what;
        ProcessingFacts facts;
        // A nonzero value overrides the facts: a rotated page gives kProcessingMode with 0 and
        // kDirectMode with 1.
        int keepDirect;
        DWORD mode;
    } const cases[] = {
        {"nothing to do", ProcessingFacts{}, 0, kDirectMode},
        {"kept direct", with([](auto& f) { f.rotated = true; }), 1, kDirectMode},
        {"rotated", with([](auto& f) { f.rotated = true; }), 0, kProcessingMode},
        {"software depth", with([](auto& f) { f.softwareDepth = true; }), 0, kProcessingMode},
        {"size kind 7", with([](auto& f) { f.sizeKind = 7; }), 0, kProcessingMode},
        {"compression differs", with([](auto& f) { f.compressionDiffers = true; }), 0, kProcessingMode},
        {"blank skip", with([](auto& f) { f.blankSkipRamCache = true; }), 0, kProcessingMode},
        {"check bit 0, kind 4", with([](auto& f) { f.sizeKind = 4, f.imageCheck = 1; }), 0, kProcessingMode},
        {"check bit 0, kind 1", with([](auto& f) { f.sizeKind = 1, f.imageCheck = 1; }), 0, kDirectMode},
        {"check bit 1", with([](auto& f) { f.imageCheck = 2; }), 0, kProcessingMode},
        {"colour reduce on colour", with([](auto& f) { f.colorReduce = true, f.composition = 6; }), 0, kProcessingMode},
        {"colour reduce on grey", with([](auto& f) { f.colorReduce = true, f.composition = 2; }), 0, kDirectMode},
        {"colour reduce on 8, model flag", with([](auto& f) {
             // Composition 8 counts as colour for this rule unless the model flag is set; the row
             // after this one is the same without the flag and goes to processing.
             f.colorReduce = true, f.composition = 8, f.modelFlag1000At100 = true;
         }), 0, kDirectMode},
        {"colour reduce on 8", with([](auto& f) { f.colorReduce = true, f.composition = 8; }), 0, kProcessingMode},
        {"flatbed, kind 6", with([](auto& f) { f.flatbedRead = true, f.sizeKind = 6; }), 0, kProcessingMode},
        {"flatbed, kind 3", with([](auto& f) { f.flatbedRead = true, f.sizeKind = 3; }), 0, kDirectMode},
        {"software rotation", with([](auto& f) { f.softwareRotation = true; }), 0, kProcessingMode},
        {"device JPEG or window", with([](auto& f) { f.deviceJpegOrSpecial = true; }), 0, kProcessingMode},
        {"memory retry", with([](auto& f) { f.memoryRetry = true; }), 0, kProcessingMode},
        {"capability 38, kind 0", with([](auto& f) { f.extCap38 = true; }), 0, kProcessingMode},
        {"capability 38, kind 1", with([](auto& f) { f.extCap38 = true, f.sizeKind = 1; }), 0, kDirectMode},
    };
    for (const Case& c : cases) EXPECT_EQ(DecideProcessingMode(c.keepDirect, c.facts), c.mode) << c.what;
}

TEST(ImageReaderDecision, BufferGeometry) {
    // Fields that a case leaves alone keep the defaults of BufferGeometryInput. The grey case
    // relies on this: it sets no depth and expects one byte a pixel.
    auto in = [](auto set) {
        BufferGeometryInput g;
        set(g);
        return g;
    };
    struct Case {
        const char* what;
        BufferGeometryInput input;
        // Each side is the larger of the read and the output size, rounded up: 101 against 90
        // gives 101 and then 104, 50 against 61 gives 61 and then 64. The step is 4 for grey and
        // colour, 32 for 1-bit data and the block size for JPEG, so 20 becomes 32 with blocks of
        // 16.
        DWORD pixels, lines;
        // Row bytes times lines: colour is 12 * 3 * 12 = 432 and 1-bit is 64 / 8 * 64 = 512.
        // Fax-coded data gets 4.6 times the plain size, since coding can enlarge a page: 4 * 32 *
        // 46 / 10 = 588 in integer arithmetic.
        uint64_t bytes;
    } const cases[] = {
        {"grey, larger side wins", in([](auto& g) { g.readPixels = 101, g.readLines = 50, g.outPixels = 90, g.outLines = 61; }),
         104, 64, 104 * 64},
        {"1-bit rounds to 32", in([](auto& g) { g.readPixels = 33, g.readLines = 33, g.bits = 1; }), 64, 64, 8 * 64},
        {"colour", in([](auto& g) { g.readPixels = 10, g.readLines = 10, g.bits = 24; }), 12, 12, 36 * 12},
        {"turned", in([](auto& g) { g.readPixels = 8, g.readLines = 8, g.turned = true; }), 40, 40, 40 * 40},
        {"half turns keep the length", in([](auto& g) {
             // Any turn widens the row by 32 pixels, here 8 to 40, but the length grows only where
             // quarter turns are possible; with half turns it stays at 8.
             g.readPixels = 8, g.readLines = 8, g.turned = true, g.halfTurnsOnly = true;
         }), 40, 8, 40 * 8},
        {"output at twice the resolution", in([](auto& g) {
             // The read size is scaled to the output resolution first: 100 * 300 / 150 = 200 on
             // both sides. Without the scaling the enlarged image would not fit.
             g.readPixels = 100, g.readLines = 100, g.readResolution = 150, g.outResolution = 300;
         }), 200, 200, 200 * 200},
        {"JPEG blocks of 16", in([](auto& g) { g.readPixels = 20, g.readLines = 20, g.jpegBlock = 16; }), 32, 32, 32 * 32},
        {"G4 data", in([](auto& g) { g.readPixels = 32, g.readLines = 10, g.bits = 1, g.faxCoded = true; }), 32, 32,
         4 * 32 * 46 / 10},
    };
    for (const Case& c : cases) {
        const BufferGeometry g = ComputeBufferGeometry(c.input);
        EXPECT_EQ(g.pixels, c.pixels) << c.what;
        EXPECT_EQ(g.lines, c.lines) << c.what;
        EXPECT_EQ(g.bytes, c.bytes) << c.what;
    }
}

// The flag a page reports as TWEI_DESKEWSTATUS: size-detection kind 4 takes
// the device's detection flags, kind 6 the truncation word, others none.
TEST(ImageReaderDecision, LinesTruncated) {
    // This is a plain TEST without a fixture, so the shared model record and parameters are saved
    // here and put back at the end. The loop uses EXPECT, which does not leave the function, so a
    // failed case still reaches the restore.
    const ScannerTableEntry savedModel = CurrentModelRecord;
    const ImageSlotParam saved = WorkingParam;
    // Border detection 3 from the flatbed of a model with overscan: kind 4,
    // or 6 on a model of kind 12.
    CurrentModelRecord.SourceFlags = 1;
    CurrentModelRecord.AutoDetectMask = 0xB;
    WorkingParam.BorderDetection = 3;
    struct Case {
        WORD modelKind, border, flags;
        // The word is signed and counts only when positive: at kind 6 a value of 1 reports
        // truncation and -1 does not.
        LONG truncation;
        int truncated;
    } const cases[] = {
        {0, 3, 1, 0, 1},    {0, 3, 0x81, 0, 0}, {0, 3, 0, 1, 0},   // kind 4
        {12, 3, 1, 0, 0},   {12, 3, 0, 1, 1},   {12, 3, 0, -1, 0},  // kind 6
        {0, 0, 1, 1, 0},                                            // no detection
    };
    // Both sources are passed in each case, so a row also shows that the wrong one is ignored: at
    // kind 4 a truncation word of 1 has no effect, at kind 6 flag bit 0 has none. At kind 4, flags
    // 1 report truncation but 0x81 do not, as bit 7 cancels bit 0.
    for (const Case& c : cases) {
        CurrentModelRecord.FamilyCode = c.modelKind;
        WorkingParam.BorderDetection = c.border;
        CImageReader reader;
        reader.DetectionFlags = c.flags;
        reader.TruncationWord = c.truncation;
        EXPECT_EQ(IsLinesTruncated(reader), c.truncated) << c.modelKind << "/" << c.flags << "/" << c.truncation;
    }
    WorkingParam = saved;
    CurrentModelRecord = savedModel;
}

// Work buffers are kept while large enough, made anew when a page needs
// more, and go with the reader's release together with its page buffer.
TEST(ImageReaderBuffers, WorkBuffersReusedGrownAndReleased) {
    ASSERT_EQ(EnsureWorkBuffer(4, 1000), 1);
    ImageBuffer* first = WorkBuffer(4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(WorkBuffer4Bytes, 1000u);
    // A smaller request returns the same buffer, so the pointer taken earlier stays good. The
    // next, larger request replaces it, which is why the code below asks WorkBuffer again and no
    // longer uses the old pointer.
    ASSERT_EQ(EnsureWorkBuffer(4, 600), 1);
    EXPECT_EQ(WorkBuffer(4), first);
    ASSERT_EQ(EnsureWorkBuffer(4, 200000), 1);
    EXPECT_EQ(WorkBuffer(4)->MappingBytes, 200000u);
    EXPECT_EQ(WorkBuffer4Bytes, 200000u);
    ASSERT_EQ(EnsureWorkBuffer(2, 10), 1);
    // Slots run from 1 to 4; a number outside them is refused with 0.
    EXPECT_EQ(EnsureWorkBuffer(5, 10), 0);

    // Copied into a string because the record that holds the name is freed by ReleaseBuffers.
    const std::string name = WorkBuffer(4)->MappingName;
    CImageReader reader;
    reader.PageBuffer = CreateImageBuffer(kPixelGray, nullptr, 0, 0, kImageModeGray, 8, 0);
    ASSERT_TRUE(CreatePageMapping(1000, reader.PageBuffer, 65536));
    // The work buffers are shared and were made before this reader existed, yet its release frees
    // all four slots and resets the recorded size. A work buffer pointer must therefore not be
    // kept across a release.
    reader.ReleaseBuffers();
    EXPECT_EQ(reader.PageBuffer, nullptr);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(WorkBuffer(k), nullptr) << k;
    EXPECT_EQ(WorkBuffer4Bytes, 0u);
    EXPECT_FALSE(NameOpens(name.c_str()));
}

// A JPEG read with size detection: the stream's frame header takes the
// lines of the image actually read, and the reported size is cleared;
// without size detection or for an uncompressed read nothing changes.
TEST(ImageReaderOutput, JpegFrameHeaderTakesTheLinesRead) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    const ImageSlotParam saved = WorkingParam;
    CurrentModelRecord.SourceFlags = 0xE;    // feeder only
    CurrentModelRecord.AutoDetectMask = 2;  // border detection 1 is kind 1
    WorkingParam.PaperSupply = 0;
    WorkingParam.ImageComposition = 2;
    // One case with both conditions met, and one with each of them missing: border detection 0,
    // then read compression 0.
    struct Case {
        WORD border, readCompression;
        int rewritten;
    } const cases[] = {{1, 6, 1}, {0, 6, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.border * 10 + c.readCompression);
        WorkingParam.BorderDetection = c.border;
        CImageReader reader;
        reader.PageBuffer = CreateImageBuffer(kPixelGray, nullptr, 0, 0, kImageModeGray, 8, 0);
        ASSERT_TRUE(CreatePageMapping(65536, reader.PageBuffer, 65536));
        const std::vector<BYTE> stream = JpegHead(false, true, false);  // states 16 lines
        ASSERT_EQ(WriteMappedImage(*reader.PageBuffer, 0, stream.data(), DWORD(stream.size())), 1);
        // This sets imageSize to the stream's length and the header to 10 lines, while the stream
        // itself still states 16. That difference is what the output step has to settle.
        SetImageBufferGeometry(DWORD(stream.size()), *reader.PageBuffer, 32, 10, 8, 1);  // 10 lines read
        // CurrentImage is a second pointer to the page buffer, not a buffer of its own, so the
        // result is read back through PageBuffer below.
        reader.CurrentImage = reader.PageBuffer;
        reader.ReadCompression = c.readCompression;
        reader.ReportedWidth = 32;
        reader.ReportedLength = 10;
        EXPECT_EQ(OutputStep(WorkingParam, reader, WorkingParamEx), 0);
        std::vector<BYTE> after(stream.size());
        ASSERT_EQ(ReadMappedImage(*reader.PageBuffer, 0, after.data(), DWORD(after.size())), 1);
        const size_t lines = stream.size() - 2 - 13 + 5;
        // The shift binds tighter than the bitwise or, so this joins the big-endian pair: 00 0A
        // gives 10 and the untouched 00 10 gives 16.
        EXPECT_EQ(after[lines] << 8 | after[lines + 1], c.rewritten ? 10 : 16);
        EXPECT_EQ(reader.ReportedWidth, c.rewritten ? 0 : 32);
        EXPECT_EQ(reader.ReportedLength, c.rewritten ? 0 : 10);
    }
    WorkingParam = saved;
    CurrentModelRecord = savedModel;
}

// A two-image sheet with stand-in device steps: each read fills the page
// buffer with its side's byte and detection values, and the check answers
// as the case says.
struct FakeSheet {
    WORD checkAnswer = 0;
    int reads = 0;
    bool sawBoth = false;
    // Static, because SheetReadSteps holds plain function pointers; the object comes back through
    // the context pointer.
    static WORD Read(void* context, CImageReader& reader, int back) {
        auto& f = *static_cast<FakeSheet*>(context);
        ++f.reads;
        ImageBuffer& page = *reader.PageBuffer;
        // The sides differ in size, 16 * 10 = 160 bytes against 20 * 12 = 240, as well as in
        // content and detection values, so a value kept from the wrong side shows up in the test.
        const LONG width = back ? 20 : 16, lines = back ? 12 : 10;
        std::vector<BYTE> bytes(size_t(width * lines), back ? 0xBB : 0xFF);
        WriteMappedImage(page, 0, bytes.data(), DWORD(bytes.size()));
        SetImageBufferGeometry(DWORD(bytes.size()), page, width, lines, 8, 1);
        // These reader fields are overwritten by the back's read before the front is delivered.
        // The sheet code therefore has to save them per side and put back the set that belongs to
        // the image it hands out.
        reader.DetectedWidth = width;
        reader.DetectedLength = lines;
        reader.LineBytes = DWORD(width);
        reader.ImageBytes = reader.BytesRead = DWORD(bytes.size());
        reader.DetectedValues[0] = back ? 2 : 1;
        reader.DeviceStateWord = back ? 0x22 : 0x11;
        return 0;
    }
    static WORD Check(void* context, CImageReader&, ImageBuffer* front, ImageBuffer* back) {
        auto& f = *static_cast<FakeSheet*>(context);
        BYTE a = 0, b = 0;
        // True only if the check gets both buffers at once and each still holds its own side's
        // first byte. The null tests come first so that a missing buffer ends the expression
        // before it is read.
        f.sawBoth = front && back && ReadMappedImage(*front, 0, &a, 1) && ReadMappedImage(*back, 0, &b, 1) &&
                    a == 0xFF && b == 0xBB;
        return f.checkAnswer;
    }
};

// The front is delivered at the first call and the back at the second
// without another read, each with its own detection values; a check that
// answers 273 (no paper follows) still delivers the back already read; a
// failing check leaves nothing pending.
TEST(ImageReaderSheet, TwoImageSheetFrontThenPendingBack) {
    for (const WORD answer : {WORD(0), WORD(273), WORD(10)}) {
        SCOPED_TRACE(answer);
        CImageReader reader;
        reader.PageBuffer = CreateImageBuffer(kPixelGray, nullptr, 0, 0, kImageModeGray, 8, 0);
        ASSERT_TRUE(CreatePageMapping(65536, reader.PageBuffer, 65536));
        FakeSheet fake;
        fake.checkAnswer = answer;
        const SheetReadSteps steps{&FakeSheet::Read, &FakeSheet::Check, &fake};
        ASSERT_EQ(ReadSheetImages(reader, steps, true, false, true), answer);
        EXPECT_TRUE(fake.sawBoth);
        EXPECT_EQ(fake.reads, 2);
        if (answer == 10) {
            EXPECT_EQ(SheetPending, 0u);
            // The pending state lives outside the reader, so it is cleared before the next answer
            // is tried with a new reader.
            ReleaseSideBuffers();
            continue;
        }
        BYTE first = 0;
        ASSERT_EQ(ReadMappedImage(*reader.PageBuffer, 0, &first, 1), 1);
        EXPECT_EQ(first, 0xFF);
        EXPECT_EQ(reader.DetectedWidth, 16);
        EXPECT_EQ(reader.DetectedValues[0], 1u);
        EXPECT_EQ(reader.DeviceStateWord, 0x11);
        ASSERT_EQ(SheetPending, 1u);

        // The fake would still answer 273 or 0 as before; a result of 0 in both cases shows that
        // the check's answer belongs to the first call and is not reported again with the back.
        ASSERT_EQ(ReadSheetImages(reader, steps, true, false, true), 0);
        EXPECT_EQ(fake.reads, 2);  // no device read for the back
        ASSERT_EQ(ReadMappedImage(*reader.PageBuffer, 0, &first, 1), 1);
        EXPECT_EQ(first, 0xBB);
        EXPECT_EQ(reader.DetectedWidth, 20);
        EXPECT_EQ(reader.DetectedLength, 12);
        EXPECT_EQ(reader.ImageBytes, 240u);
        EXPECT_EQ(reader.DetectedValues[0], 2u);
        EXPECT_EQ(reader.DeviceStateWord, 0x22);
        EXPECT_EQ(SheetPending, 0u);
        // Delivery of the back clears SheetPending, but the side buffers and saved detection
        // values stay until this call, which must leave both pointers null.
        ReleaseSideBuffers();
        EXPECT_EQ(PendingImage, nullptr);
        EXPECT_EQ(SavedDetection, nullptr);
    }
}

// A colour page of odd width (101 pixels, 303 bytes a line) that stand-ins
// of the library's reads deliver from one byte sequence; the requests are
// kept.
struct FakeColourPage {
    // The row of 303 bytes leaves 3 when divided by 6, so whole rows and whole pixel pairs do not
    // coincide. The page of 2121 bytes is no multiple of 6 either.
    static constexpr DWORD kPixels = 101, kLines = 7, kLine = kPixels * 3;
    DWORD sent = 0;
    std::vector<DWORD> asked;
    // The i / 11 term keeps the pattern from repeating every 256 bytes, which i * 7 alone would
    // do: At(0) is 0 but At(256) is 23.
    static BYTE At(DWORD i) { return static_cast<BYTE>(i * 7 + i / 11); }
};
// Global because the library's read functions have fixed signatures with no room for a test
// context. It must be reset before each page, or reading goes on from the old position.
FakeColourPage g_colour;

WORD FakeReadInfo2(void*, DWORD* pixels, DWORD* lines, int) {
    *pixels = FakeColourPage::kPixels;
    *lines = FakeColourPage::kLines;
    return 0;
}
WORD FakeReadInfoAfter(void*, DWORD* width, DWORD* lines, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*) {
    *width = FakeColourPage::kPixels;
    *lines = FakeColourPage::kLines;
    return 0;
}
WORD FakeEscape(WORD, void*, void*) { return 1; }  // no block size told
WORD FakeColourRead(void*, DWORD length, void* buffer, DWORD* delivered, int*) {
    g_colour.asked.push_back(length);
    const DWORD total = FakeColourPage::kLine * FakeColourPage::kLines;
    const DWORD n = std::min(length, total - g_colour.sent);
    for (DWORD i = 0; i < n; ++i) static_cast<BYTE*>(buffer)[i] = FakeColourPage::At(g_colour.sent + i);
    g_colour.sent += n;
    *delivered = n;
    // 8 means the page ended within this request. A request for exactly the rest still answers 0,
    // but with multiples of 6 the 2121 bytes can't be met exactly, so the last read is short and
    // carries the 8.
    return n < length ? 8 : 0;
}

// A direct colour read asks the device in multiples of 6 bytes whatever
// the strips asked for, hands out whole rows padded to the caller's row
// size, and ends the page with the device's read information.
TEST(ImageReaderDirect, ColourAskedInPixelPairsAndHandedOutInRows) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    const ImageSlotParam savedParam = WorkingParam;
    void* savedDevice = DeviceHandle;
    std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
    WorkingParam = {};
    WorkingParam.ImageComposition = 5;
    WorkingParam.XResolution = WorkingParam.YResolution = 100;
    // Only the address matters: it makes the device handle non-null, and the fakes never look at
    // it.
    int device = 0;
    DeviceHandle = &device;
    const int entries[] = {kEntry_SC_GetReadInfo2, kEntry_SC_GetReadInfoAfter, kEntry_SC_Escape, kEntry_SC_ReadImage};
    EntryProc saved[4];
    // The old entries are saved in the order of entries[], which the restoring loop at the end
    // depends on.
    for (int i = 0; i < 4; ++i) saved[i] = ScEntryTable[entries[i]].proc;
    // The table holds a generic function type, so the compiler can't check the fakes. Their
    // parameter lists must match those the reader calls through.
    ScEntryTable[kEntry_SC_GetReadInfo2].proc = reinterpret_cast<EntryProc>(&FakeReadInfo2);
    ScEntryTable[kEntry_SC_GetReadInfoAfter].proc = reinterpret_cast<EntryProc>(&FakeReadInfoAfter);
    ScEntryTable[kEntry_SC_Escape].proc = reinterpret_cast<EntryProc>(&FakeEscape);
    ScEntryTable[kEntry_SC_ReadImage].proc = reinterpret_cast<EntryProc>(&FakeColourRead);
    g_colour = {};
    BackSideFlag = 0;

    CImageReader reader;
    reader.ProcessingMode = kDirectMode;
    // The caller's row is padded to a multiple of 4 pixels: 12 * 26 = 312 bytes, of which 303 are
    // image and 9 are padding.
    const DWORD rowBytes = 12 * ((FakeColourPage::kPixels + 3) / 4);  // 312
    std::vector<BYTE> rows;
    WORD r = 0;
    // One row, then three, then the rest: 303, 909 and 909 bytes asked.
    for (const DWORD strip : {1u, 3u, 10u}) {
        // Prefilled with 0xEE so that padding the reader fails to clear is told apart from the
        // zeros expected below.
        std::vector<BYTE> out(strip * rowBytes, 0xEE);
        DWORD written = 0;
        r = reader.ReadData(out.data(), DWORD(out.size()), rowBytes, &written);
        ASSERT_EQ(written % rowBytes, 0u);
        rows.insert(rows.end(), out.begin(), out.begin() + written);
        // The strips have room for 14 rows and the page has 7, so the third strip is cut to 3 rows
        // and returns the 8. Its rows are collected before the loop ends, since data and end of
        // page arrive in the same call.
        if (r != 0) break;
    }
    EXPECT_EQ(r, 8);
    ASSERT_FALSE(g_colour.asked.empty());
    // The first strip needs 303 bytes, which is no multiple of 6. The reader must ask for more
    // than the row and keep the surplus for the next strip; the byte comparison below would show
    // any that were lost or repeated.
    for (const DWORD a : g_colour.asked) EXPECT_EQ(a % 6, 0u) << a;
    ASSERT_EQ(rows.size(), size_t(FakeColourPage::kLines) * rowBytes);
    for (DWORD y = 0; y < FakeColourPage::kLines; ++y) {
        for (DWORD x = 0; x < FakeColourPage::kLine; ++x)
            ASSERT_EQ(rows[y * rowBytes + x], FakeColourPage::At(y * FakeColourPage::kLine + x)) << y << " " << x;
        for (DWORD x = FakeColourPage::kLine; x < rowBytes; ++x) ASSERT_EQ(rows[y * rowBytes + x], 0) << y;
    }
    EXPECT_TRUE(reader.HasPage());
    EXPECT_EQ(reader.ResultLength, LONG(FakeColourPage::kLines));
    EXPECT_EQ(reader.DetectedWidth, LONG(FakeColourPage::kPixels));
    EXPECT_EQ(reader.BytesRead, 0u);  // nothing went through a page buffer
    EXPECT_EQ(reader.PageBuffer, nullptr);

    for (int i = 0; i < 4; ++i) ScEntryTable[entries[i]].proc = saved[i];
    DeviceHandle = savedDevice;
    WorkingParam = savedParam;
    CurrentModelRecord = savedModel;
}

// A reader whose device read reports 11 (the page is not to be delivered).
class DiscardingReader : public CImageReader {
public:
    // Replaces the device read, so ReadData can be run in processing mode with no device entries
    // set up.
    WORD ReadPageToBuffer() override { return 11; }
};

// In processing mode a page whose reading reports 11 is marked Discard and
// ends at once with no rows; a page read afterwards clears the mark.
TEST(ImageReaderDiscard, PageReportingElevenIsNotDelivered) {
    const int savedBack = BackSideFlag;
    BackSideFlag = 0;
    DiscardingReader reader;
    reader.ProcessingMode = 2;
    std::vector<BYTE> out(64, 0xEE);
    // Starts at 1 so that the 0 expected below proves ReadData wrote the count even though it
    // delivered nothing.
    DWORD written = 1;
    EXPECT_EQ(reader.ReadData(out.data(), 64, 16, &written), 11);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(reader.Discard, 1);
    EXPECT_EQ(reader.EndReached, 1);
    EXPECT_FALSE(reader.HasPage());
    reader.ClearPage();
    EXPECT_EQ(reader.Discard, 0);
    BackSideFlag = savedBack;
}

// A colour page the device delivers into the page buffer: one that just
// fits leaves the buffer as it is, a longer one grows it, and every byte
// arrives in order either way.
WORD FakeColourReadOf(void*, DWORD length, void* buffer, DWORD* delivered, int*) {
    // The page's length is passed in through asked[0], so it must be pushed after the reset and
    // before the first read; unlike FakeColourRead, this one records no requests.
    const DWORD n = std::min(length, g_colour.asked.front() - g_colour.sent);  // asked[0]: the page's bytes
    for (DWORD i = 0; i < n; ++i) static_cast<BYTE*>(buffer)[i] = FakeColourPage::At(g_colour.sent + i);
    g_colour.sent += n;
    *delivered = n;
    return n < length ? 8 : 0;
}

TEST(ImageReaderPage, BufferGrowsOnlyForAPageLongerThanIt) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    const ImageSlotParam savedParam = WorkingParam;
    void* savedDevice = DeviceHandle;
    std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
    WorkingParam = {};
    WorkingParam.ImageComposition = 5;
    WorkingParam.XResolution = WorkingParam.YResolution = 100;
    int device = 0;
    DeviceHandle = &device;
    const int entries[] = {kEntry_SC_Escape, kEntry_SC_ReadImage};
    EntryProc saved[2];
    for (int i = 0; i < 2; ++i) saved[i] = ScEntryTable[entries[i]].proc;
    ScEntryTable[kEntry_SC_Escape].proc = reinterpret_cast<EntryProc>(&FakeEscape);
    ScEntryTable[kEntry_SC_ReadImage].proc = reinterpret_cast<EntryProc>(&FakeColourReadOf);

    constexpr DWORD kBuffer = 60000;  // whole pixel pairs
    // An exact fit is the hard case: with the buffer full the reader has not necessarily been told
    // that the page ended, and must find out without growing. A page of 60606 bytes doubles the
    // mapping to 120000.
    const struct {
        DWORD page;
        DWORD mappingAfter;
    } cases[] = {{kBuffer, kBuffer}, {kBuffer - 600, kBuffer}, {kBuffer + 606, 2 * kBuffer}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        g_colour = {};
        g_colour.asked.push_back(c.page);
        CImageReader reader;
        reader.PageBuffer = CreateImageBuffer(kPixelRgb, nullptr, 0, 0, kImageModeColor, 24, 0);
        ASSERT_TRUE(CreatePageMapping(kBuffer, reader.PageBuffer, 65536));
        EXPECT_EQ(reader.ReadPageToBuffer(), 8);
        EXPECT_EQ(reader.BytesRead, c.page);
        EXPECT_EQ(reader.PageBuffer->MappingBytes, c.mappingAfter);
        std::vector<BYTE> got(c.page);
        ASSERT_EQ(ReadMappedImage(*reader.PageBuffer, 0, got.data(), c.page), 1);
        // Checked from offset 0, so the bytes read before the buffer grew must have been carried
        // over into the larger mapping.
        for (DWORD i = 0; i < c.page; ++i) ASSERT_EQ(got[i], FakeColourPage::At(i)) << i;
        // Freed by hand, with the pointer cleared, so that the reader is not left pointing at a
        // freed buffer when it goes out of scope.
        FreeImageBuffer(reader.PageBuffer);
        reader.PageBuffer = nullptr;
    }

    for (int i = 0; i < 2; ++i) ScEntryTable[entries[i]].proc = saved[i];
    DeviceHandle = savedDevice;
    WorkingParam = savedParam;
    CurrentModelRecord = savedModel;
}

}  // namespace
