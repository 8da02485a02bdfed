// Page data: the page record and endorser copy, raw and JPEG images set and
// read back, the grey image made on demand, and the ownership of buffers
// that cross between the host, OnxipCommon and the core.
#include "pipeline/OnxipCore/tests/CoreFixture.h"

#include "pipeline/include/OnxipCommon.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/outside/OnxipShare/OnxipShare.h"

#include <cstring>
#include <vector>

namespace onxip::test {
namespace {

// Exercises the core's page data calls through a fixture that gives each test a started core and
// one empty page. RawImage and JpegImage build input in OnxipCommon memory, SetPageData hands that
// memory to the page, and Read fetches a record whose data pointer is the page's own buffer, not a
// copy. A page therefore owns an image from the moment it is set until it is replaced, freed with
// ONXIP_IMAGE_FREE, taken back with a null record, or deleted with the page. BlockCount turns that
// ownership rule into a number that can be checked.
class PageDataTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // The copy of OnxipShare beside the core copy finds the platform JPEG
        // layer only when it is in the process already.
        const std::string core = ONXIPCORE_TEST_CORE_PATH;
        const std::string ijl = plat::DirName(core) + "/../../../platform/plat_ijl.so";
        ASSERT_NE(plat::LoadLibraryA(ijl.c_str()), nullptr) << ijl;
        ASSERT_EQ(api.InitCore(), ONXIP_OK);
        ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
    }

    // A raw image in OnxipCommon memory, filled by fill(x, y, pixel).
    template <typename Fill>
    OnxipImageInfo RawImage(uint32_t width, uint32_t height, uint8_t bpp, Fill fill) {
        // Only the shape is filled in here. OnxipCommonAllocImage supplies the buffer, its size
        // and the stride: 10 colour pixels are 30 bytes, rounded up to 32 by the alignment of 4.
        OnxipImageInfo image{};
        image.size = kOnxipImageInfoSize;
        image.bitsPerPixel = bpp;
        image.alignment = 4;
        image.margin = bpp == 8 ? 3 : 0;
        image.dpi = 300;
        image.width = width;
        image.height = height;
        EXPECT_EQ(OnxipCommonAllocImage(&image), ONXIP_OK);
        // At 1 bit per pixel bpp / 8 is 0, so fill gets the start of the row for every x. Such
        // images need a fill that does not rely on the pixel address.
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                fill(x, y, static_cast<uint8_t*>(image.data) + y * image.bytesPerLine + x * (bpp / 8));
        return image;
    }

    // A JPEG stream of a colour image, encoded with OnxipShare's ijlWrite,
    // in OnxipCommon memory.
    OnxipImageInfo JpegImage(const OnxipImageInfo& raw) {
        plat::HMODULE lib = plat::LoadLibraryA((moduleFolder + "/OnxipShare.dll").c_str());
        EXPECT_NE(lib, nullptr);
        auto init = reinterpret_cast<PFN_ijlInit>(plat::GetProcAddress(lib, "ijlInit"));
        auto write = reinterpret_cast<PFN_ijlWrite>(plat::GetProcAddress(lib, "ijlWrite"));
        auto free = reinterpret_cast<PFN_ijlFree>(plat::GetProcAddress(lib, "ijlFree"));
        // The encoder writes into a scratch vector with 4096 bytes to spare. JPGSizeBytes goes in
        // as this capacity and is read after the write as the length of the stream.
        std::vector<uint8_t> out(raw.dataSize + 4096);
        plat::JPEG_CORE_PROPERTIES p;
        init(&p);
        p.DIBBytes = static_cast<uint8_t*>(raw.data);
        p.DIBWidth = static_cast<int32_t>(raw.width);
        p.DIBHeight = static_cast<int32_t>(raw.height);
        // The bytes at each row's end that hold no pixel, such as 32 - 30 = 2 for a width of 10. A
        // wrong value would shift every row after the first.
        p.DIBPadBytes = static_cast<int32_t>(raw.bytesPerLine - raw.width * 3);
        p.DIBColor = plat::IJL_RGB;
        p.JPGSubsampling = plat::IJL_NONE;
        p.jquality = 95;
        // 200 differs from the 300 of the raw image and from the 0 in the JPEG record below, so a
        // decoded image with 200 dpi must have taken it from the stream.
        p.jfif_app0_Xdensity = p.jfif_app0_Ydensity = 200;
        p.JPGBytes = out.data();
        p.JPGSizeBytes = static_cast<uint32_t>(out.size());
        EXPECT_EQ(write(&p, plat::IJL_JBUFF_WRITEWHOLEIMAGE), 0);
        free(&p);
        // The three function pointers lie in this library, so the last call through them has to
        // come before it is released.
        plat::FreeLibrary(lib);
        OnxipImageInfo jpeg{};
        // Width, height, depth and dpi stay 0: the record describes only the stream, and the page
        // has to learn the rest by decoding it.
        jpeg.size = kOnxipImageInfoSize;
        jpeg.format = 1;
        jpeg.dataSize = p.JPGSizeBytes;
        // The page will free this buffer, so the stream is moved from the vector into a block of
        // its own that OnxipCommon can release.
        EXPECT_EQ(OnxipCommonAllocMem(&jpeg.data, jpeg.dataSize), ONXIP_OK);
        std::memcpy(jpeg.data, out.data(), jpeg.dataSize);
        return jpeg;
    }

    // A wrong return code is reported but does not stop the test, so callers check data before
    // they follow it. Some callers ignore the record and use the call only for its code or for the
    // grey image it makes.
    OnxipImageInfo Read(int32_t kind, int32_t expected = ONXIP_OK, uint32_t stream = 0) {
        OnxipImageInfo image{};
        image.size = kOnxipImageInfoSize;
        EXPECT_EQ(api.GetPageDataEx(page, nullptr, stream, kind, &image), expected);
        return image;
    }

    // Counts OnxipCommon's blocks for the whole process, so only the difference between two
    // readings says anything about a page.
    int32_t BlockCount() {
        int32_t count = 0;
        OnxipCommonGetMemStat(&count, nullptr, nullptr, nullptr);
        return count;
    }

    uint32_t page = 0;
};

// The values are captured by copy because the lambda outlives this call. It writes three bytes per
// pixel and so fits 24-bit images only.
auto Colour(uint8_t r, uint8_t g, uint8_t b) {
    return [=](uint32_t, uint32_t, uint8_t* px) { px[0] = r, px[1] = g, px[2] = b; };
}

TEST_F(PageDataTest, RecordFieldsEndorserAndAttachedBlock) {
    OnxipPageInfo in{};
    in.size = kOnxipPageInfoSize;
    ASSERT_EQ(api.GetPageData(page, &in, 0, nullptr), ONXIP_OK);
    EXPECT_EQ(in.side, 255);
    EXPECT_EQ(in.pageId, page);
    EXPECT_GT(in.createdMs, 0u);

    in.flags = 0xABCD0005;  // the pipeline's bits 16-31 are not taken
    in.hostPageKey = 77;
    in.words16[10] = 5;
    in.side = 1;
    in.patchCode = 3;
    in.pendingOutputPages = 2;
    in.streams[2].outputKindMask = 0x1C;
    in.pageId = 0xDEAD;  // read only
    std::vector<uint8_t> endorser(kOnxipEndorserInfoSize);
    // The record begins with its own size, which the core checks before it uses the text. The same
    // word must be set in the buffer that receives a copy.
    std::memcpy(endorser.data(), &kOnxipEndorserInfoSize, 4);
    std::strcpy(reinterpret_cast<char*>(endorser.data() + kOnxipEndorserTextOffset), "No. 0001");
    in.endorser = reinterpret_cast<OnxipEndorserInfo*>(endorser.data());
    ASSERT_EQ(OnxipCommonAllocMem(&in.attachedData, 16), ONXIP_OK);  // the page takes it over
    ASSERT_EQ(api.SetPageData(page, &in, 0, nullptr), ONXIP_OK);

    std::vector<uint8_t> back(kOnxipEndorserInfoSize);
    std::memcpy(back.data(), &kOnxipEndorserInfoSize, 4);
    OnxipPageInfo out{};
    out.size = kOnxipPageInfoSize;
    out.endorser = reinterpret_cast<OnxipEndorserInfo*>(back.data());
    ASSERT_EQ(api.GetPageData(page, &out, 0, nullptr), ONXIP_OK);
    EXPECT_EQ(out.flags, 0x5u);
    EXPECT_EQ(out.hostPageKey, 77u);
    EXPECT_EQ(out.words16[10], 5u);
    EXPECT_EQ(out.side, 1);
    EXPECT_EQ(out.patchCode, 3);
    EXPECT_EQ(out.pendingOutputPages, 2);
    EXPECT_EQ(out.streams[2].outputKindMask, 0x1Cu);
    EXPECT_EQ(out.pageId, page);
    EXPECT_EQ(out.attachedData, in.attachedData);
    EXPECT_STREQ(reinterpret_cast<char*>(back.data() + kOnxipEndorserTextOffset), "No. 0001");

    // Wrong sizes: the record is refused untouched; a wrong endorser size
    // is refused after the fields were stored.
    in.size = 232;
    in.side = 0;
    EXPECT_EQ(api.SetPageData(page, &in, 0, nullptr), ONXIP_ERR_RECORD_SIZE);
    in.size = kOnxipPageInfoSize;
    // Clearing one byte of the size word spoils it while the text stays in place, so the refusal
    // can only come from the size.
    endorser[0] = 0;
    EXPECT_EQ(api.SetPageData(page, &in, 0, nullptr), ONXIP_ERR_RECORD_SIZE);
    ASSERT_EQ(api.GetPageData(page, &out, 0, nullptr), ONXIP_OK);
    EXPECT_EQ(out.side, 0);
    // An empty text drops the page's copy: a read gives zeros and the size.
    std::memcpy(endorser.data(), &kOnxipEndorserInfoSize, 4);
    endorser[kOnxipEndorserTextOffset] = 0;
    ASSERT_EQ(api.SetPageData(page, &in, 0, nullptr), ONXIP_OK);
    ASSERT_EQ(api.GetPageData(page, &out, 0, nullptr), ONXIP_OK);
    // The buffer still held "No. 0001" from the earlier reads, so a zero here shows that the read
    // cleared it rather than left it alone.
    EXPECT_EQ(back[kOnxipEndorserTextOffset], 0);
    EXPECT_EQ(back[0], kOnxipEndorserInfoSize & 0xFF);
}

TEST_F(PageDataTest, RawColourStoresComputedStrideAndReadsBack) {
    OnxipImageInfo image = RawImage(10, 4, 24, Colour(1, 2, 3));
    // A stride of 0 asks the core to work it out from width, depth and alignment: 10 * 3 = 30,
    // rounded up to a multiple of 4, is 32.
    image.bytesPerLine = 0;
    image.userWord = 0x5151;
    ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_COLOR, &image), ONXIP_OK);
    EXPECT_EQ(image.bytesPerLine, 32u);  // written back
    OnxipImageInfo back = Read(ONXIP_KIND_COLOR);
    EXPECT_EQ(back.data, image.data);
    EXPECT_EQ(back.bytesPerLine, 32u);
    EXPECT_EQ(back.userWord, 0x5151u);
    EXPECT_EQ(back.size, kOnxipImageInfoSize);
    // The slot follows the image, not the kind argument.
    OnxipImageInfo mono = RawImage(16, 2, 1, [](uint32_t, uint32_t, uint8_t*) {});
    // A 1-bit image is passed as grey on purpose. It is accepted, and the next line finds it in
    // the mono slot.
    ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_GRAY, &mono), ONXIP_OK);
    EXPECT_EQ(Read(ONXIP_KIND_MONO).data, mono.data);
}

TEST_F(PageDataTest, ImageRecordChecks) {
    OnxipImageInfo image = RawImage(8, 8, 24, Colour(0, 0, 0));
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*change)(OnxipImageInfo&);
        int32_t kind;
        uint32_t stream;
        int32_t expected;
    };
    // Each row changes one thing in an otherwise valid call, so the code belongs to that change.
    // For the last one, 8 pixels take 24 bytes per line and 8 lines take 192; a stride of 64 would
    // need 512.
    const Case cases[] = {
        {"kind 0 with an image", [](OnxipImageInfo&) {}, 0, 0, ONXIP_ERR_INVALID_ARG},
        {"kind 5", [](OnxipImageInfo&) {}, 5, 0, ONXIP_ERR_INVALID_ARG},
        {"stream 3", [](OnxipImageInfo&) {}, 2, 3, ONXIP_ERR_INVALID_ARG},
        {"size word", [](OnxipImageInfo& i) { i.size = 36; }, 2, 0, ONXIP_ERR_RECORD_SIZE},
        {"no data", [](OnxipImageInfo& i) { i.data = nullptr; }, 2, 0, ONXIP_ERR_INVALID_ARG},
        {"alignment 5", [](OnxipImageInfo& i) { i.alignment = 5; }, 2, 0, ONXIP_ERR_INVALID_ARG},
        {"16 bits", [](OnxipImageInfo& i) { i.bitsPerPixel = 16; }, 2, 0, ONXIP_ERR_IMAGE_FORMAT},
        {"JPEG of 8 bits", [](OnxipImageInfo& i) { i.format = 1, i.bitsPerPixel = 8; }, 2, 0, ONXIP_ERR_IMAGE_FORMAT},
        {"lines past the buffer", [](OnxipImageInfo& i) { i.bytesPerLine = 64; }, 2, 0, ONXIP_ERR_INVALID_ARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Changes go into a copy, so image stays valid for the later cases and for the JPEG
        // records below.
        OnxipImageInfo copy = image;
        c.change(copy);
        EXPECT_EQ(api.SetPageDataEx(page, nullptr, c.stream, c.kind, &copy), c.expected);
    }
    Read(ONXIP_KIND_COLOR, ONXIP_ERR_NO_IMAGE);  // nothing was stored
    Read(-1, ONXIP_ERR_NO_IMAGE);
    // JPEG records of depth 0 or 24 are the colour image.
    for (uint8_t bpp : {0, 24}) {
        // Both rounds hand over the same buffer. Setting an image frees the one it replaces, so
        // the page must notice that the two are the same, or it would be left holding a freed
        // block.
        OnxipImageInfo jpeg = image;
        jpeg.format = 1;
        jpeg.bitsPerPixel = bpp;
        ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_SOURCE, &jpeg), ONXIP_OK);
        EXPECT_EQ(Read(ONXIP_KIND_COLOR).format, 1);
    }
    EXPECT_EQ(Read(-1).format, 1);  // a negative kind takes the first held kind
    // ONXIP_IMAGE_FREE makes the page release the buffer, whereas a null record only makes the
    // page let go of it.
    ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_COLOR, ONXIP_IMAGE_FREE), ONXIP_OK);
}

TEST_F(PageDataTest, GreyIsMadeOnDemandFromColour) {
    // Pixels: white, red, green, blue, then grey 100.
    const uint8_t px[5][3] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {100, 100, 100}};
    OnxipImageInfo colour = RawImage(5, 3, 24, [&](uint32_t x, uint32_t, uint8_t* p) { std::memcpy(p, px[x], 3); });
    ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_COLOR, &colour), ONXIP_OK);
    OnxipImageInfo grey = Read(ONXIP_KIND_GRAY);
    ASSERT_NE(grey.data, nullptr);
    EXPECT_EQ(grey.bitsPerPixel, 8);
    EXPECT_EQ(grey.margin, 3);
    EXPECT_EQ(grey.dpi, 300);
    // Each value is (77 r + 150 g + 29 b) >> 8, cut off and not rounded: red gives 19635 >> 8 =
    // 76, green 38250 >> 8 = 149, blue 7395 >> 8 = 28. The weights add up to 256, so white stays
    // 255 and grey 100 stays 100.
    const uint8_t expected[5] = {255, 76, 149, 28, 100};
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            EXPECT_EQ(static_cast<uint8_t*>(grey.data)[y * grey.bytesPerLine + x], expected[x]) << x;
    // Through the service table, as a plug-in reads it.
    OnxipImageInfo viaTable{};
    viaTable.size = kOnxipImageInfoSize;
    EXPECT_EQ(OnxipCommonGetPageDataEx(page, nullptr, 0, ONXIP_KIND_GRAY, &viaTable, 1), ONXIP_OK);
    // The same pointer shows that the grey image is made once, kept in the page and handed out
    // again on later reads.
    EXPECT_EQ(viaTable.data, grey.data);

    // Dropped with a null record the buffer stays the caller's; kind 1 of a
    // grey-only page is the grey image.
    ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_GRAY, nullptr), ONXIP_OK);
    ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_COLOR, ONXIP_IMAGE_FREE), ONXIP_OK);
    EXPECT_EQ(static_cast<uint8_t*>(grey.data)[1], 76);  // still valid
    // The page takes the buffer over again, so the test must not free it.
    ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_GRAY, &grey), ONXIP_OK);
    EXPECT_EQ(Read(ONXIP_KIND_SOURCE).data, grey.data);
    Read(ONXIP_KIND_COLOR, ONXIP_ERR_NO_IMAGE);
}

// Rows of sixteen pixels and more go through the shuffled conversion: every
// pixel, the rows' ends included, as the weighted sum gives it.
TEST_F(PageDataTest, GreyOfWideRowsIsTheWeightedSumOfEveryPixel) {
    // The widths lie around multiples of sixteen: 15 is too short for one block, 16 is exactly
    // one, 17 leaves one pixel over, 31 leaves fifteen, 48 is three blocks and 67 is four and
    // three pixels.
    for (uint32_t width : {15u, 16u, 17u, 31u, 48u, 67u}) {
        SCOPED_TRACE(width);
        // Seeding from the width gives the same pixels on every run, so a failure can be repeated.
        // The unsigned products wrap around, which is well defined.
        uint32_t seed = width * 2654435761u;
        OnxipImageInfo colour = RawImage(width, 3, 24, [&](uint32_t, uint32_t, uint8_t* p) {
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1103515245u + 12345u;
                // Takes bits 23 to 30, because the low bits of such a generator repeat after short
                // periods.
                p[c] = static_cast<uint8_t>(seed >> 23);
            }
        });
        // A white pixel gives the largest sum, 255 * 256 = 65280. That fits 16 bits unsigned but
        // not signed, so a conversion with signed 16-bit sums would go wrong here.
        static_cast<uint8_t*>(colour.data)[0] = 255, static_cast<uint8_t*>(colour.data)[1] = 255;
        static_cast<uint8_t*>(colour.data)[2] = 255;
        ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_COLOR, &colour), ONXIP_OK);
        OnxipImageInfo grey = Read(ONXIP_KIND_GRAY);
        ASSERT_NE(grey.data, nullptr);
        // Mismatches are counted so that a broken conversion gives one failure per width and not
        // one per pixel.
        int wrong = 0;
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                // The page owns the colour buffer now, but the pointer stays good until the image
                // is freed at the end of the round. Rows are found by each image's own stride,
                // since the two differ.
                const uint8_t* c = static_cast<uint8_t*>(colour.data) + y * colour.bytesPerLine + x * 3;
                const int want = (77 * c[0] + 150 * c[1] + 29 * c[2]) >> 8;
                wrong += want != static_cast<uint8_t*>(grey.data)[y * grey.bytesPerLine + x];
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(static_cast<uint8_t*>(grey.data)[0], 255);
        // Both images go, so the next width starts with an empty page and its grey image is made
        // anew.
        ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_GRAY, ONXIP_IMAGE_FREE), ONXIP_OK);
        ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_COLOR, ONXIP_IMAGE_FREE), ONXIP_OK);
    }
}

TEST_F(PageDataTest, JpegRoundTripDecodesOnDemand) {
    // The ramps end at 63 * 4 = 252 and 39 * 6 = 234, so no byte wraps around. A wrap would put a
    // sharp edge into the picture, which JPEG reproduces less closely.
    OnxipImageInfo colour = RawImage(64, 40, 24, [](uint32_t x, uint32_t y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(x * 4), p[1] = static_cast<uint8_t>(y * 6), p[2] = 90;
    });
    OnxipImageInfo jpeg = JpegImage(colour);
    ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_COLOR, &jpeg), ONXIP_OK);
    // This read has to come before the grey one: asking for grey decodes the stream, and from then
    // on the colour slot holds raw pixels.
    OnxipImageInfo stream = Read(ONXIP_KIND_COLOR);
    EXPECT_EQ(stream.format, 1);  // returned as the JPEG stream
    EXPECT_EQ(stream.data, jpeg.data);

    OnxipImageInfo grey = Read(ONXIP_KIND_GRAY);
    ASSERT_EQ(grey.width, 64u);
    ASSERT_EQ(grey.height, 40u);
    EXPECT_EQ(grey.dpi, 200);
    OnxipImageInfo decoded = Read(ONXIP_KIND_COLOR);  // decoded in place
    EXPECT_EQ(decoded.format, 0);
    EXPECT_EQ(decoded.bitsPerPixel, 24);
    EXPECT_EQ(decoded.bytesPerLine, 64u * 3);
    int worst = 0;
    for (uint32_t y = 0; y < 40; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const uint8_t* c = static_cast<uint8_t*>(colour.data) + y * colour.bytesPerLine + x * 3;
            const int want = (77 * c[0] + 150 * c[1] + 29 * c[2]) >> 8;
            worst = std::max(worst, std::abs(want - static_cast<uint8_t*>(grey.data)[y * grey.bytesPerLine + x]));
        }
    // JPEG is lossy even at quality 95, so the grey values may differ a little from those of the
    // original pixels.
    EXPECT_LE(worst, 4);
    // Only the JPEG copy was given to the page. The raw image stayed with the test, which has to
    // free it.
    OnxipCommonFreeMem(colour.data);
}

TEST_F(PageDataTest, BadJpegStreamsFailAndKeepTheirBytes) {
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t expected;
    };
    std::vector<uint8_t> junk(64, 0x55);
    // With the start marker FF D8 and enough length, this one passes the first checks and fails
    // only in the decoder, hence the other error code.
    junk[0] = 0xFF, junk[1] = 0xD8;
    const Case cases[] = {
        {std::vector<uint8_t>(15, 0xFF), ONXIP_ERR_IMAGE_FORMAT},  // 15 bytes: too short
        {std::vector<uint8_t>(64, 0x00), ONXIP_ERR_IMAGE_FORMAT},  // no start marker
        {junk, ONXIP_ERR_JPEG},
    };
    for (const Case& c : cases) {
        OnxipImageInfo jpeg{};
        jpeg.size = kOnxipImageInfoSize;
        jpeg.format = 1;
        jpeg.dataSize = static_cast<uint32_t>(c.bytes.size());
        ASSERT_EQ(OnxipCommonAllocMem(&jpeg.data, jpeg.dataSize), ONXIP_OK);
        std::memcpy(jpeg.data, c.bytes.data(), c.bytes.size());
        // Setting a bad stream succeeds, because its bytes are not examined until an image has to
        // be decoded from it.
        ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_COLOR, &jpeg), ONXIP_OK);
        Read(ONXIP_KIND_GRAY, c.expected);
        OnxipImageInfo kept = Read(ONXIP_KIND_COLOR);
        EXPECT_EQ(kept.format, 1);
        EXPECT_EQ(kept.data, jpeg.data);
        EXPECT_EQ(std::memcmp(kept.data, c.bytes.data(), c.bytes.size()), 0);
    }
}

TEST_F(PageDataTest, BuffersCrossModulesAndThePageFreesWhatItHolds) {
    const int32_t before = BlockCount();
    // Allocated here (through OnxipCommon) and by the core, freed by the page.
    OnxipImageInfo colour = RawImage(20, 10, 24, Colour(9, 9, 9));
    OnxipImageInfo replaced = RawImage(20, 10, 24, Colour(1, 1, 1));
    OnxipImageInfo viaCore{};
    viaCore.size = kOnxipImageInfoSize;
    viaCore.bitsPerPixel = 1;
    viaCore.alignment = 1;
    viaCore.dpi = 300;
    viaCore.width = 100;
    viaCore.height = 10;
    ASSERT_EQ(api.AllocImage(&viaCore), ONXIP_OK);
    ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_COLOR, &replaced), ONXIP_OK);
    ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_COLOR, &colour), ONXIP_OK);  // frees the first
    ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_MONO, &viaCore), ONXIP_OK);
    Read(ONXIP_KIND_GRAY);  // allocated by the core
    // The first word is the block's size in bytes: two words of 4 bytes make 8.
    uint32_t block[2] = {8, 1};
    ASSERT_EQ(api.SetPageParamStructEx(page, 0, 0x17F, block), ONXIP_OK);
    // The four are the colour, mono and grey images and the parameter block. The replaced colour
    // image was freed when the second one was set.
    EXPECT_EQ(BlockCount(), before + 4);
    // The grey buffer taken out with a null record is the caller's to free.
    OnxipImageInfo grey = Read(ONXIP_KIND_GRAY);
    // The page has to let go of the buffer before it is freed, or DeletePage would free it a
    // second time.
    ASSERT_EQ(api.SetPageData(page, nullptr, ONXIP_KIND_GRAY, nullptr), ONXIP_OK);
    EXPECT_EQ(OnxipCommonFreeMem(grey.data), ONXIP_OK);
    ASSERT_EQ(api.DeletePage(page), ONXIP_OK);
    EXPECT_EQ(BlockCount(), before);
}

}  // namespace
}  // namespace onxip::test
