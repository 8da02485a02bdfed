// Zone cropping against the real pipeline core: the core and the plug-in
// are copied into a module folder of the test and loaded as the data source
// loads them; the units' process function then runs on pages of that core
// with the parameters the plug-in declares.
#include "plugins/OnxipRotation/ZoneCropping.h"
#include "plugins/OnxipRotation/GeometryKernels.h"

#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipCore.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A colour image whose pixel (x, y) holds bytes x, y and x + y (mod 256).
OnxipImageInfo MakeImage(uint32_t width, uint32_t height, uint32_t bits, uint16_t dpi) {
    OnxipImageInfo image{};
    image.size = kOnxipImageInfoSize;
    image.bitsPerPixel = static_cast<uint8_t>(bits);
    image.alignment = 4;
    image.dpi = dpi;
    image.width = width;
    image.height = height;
    EXPECT_EQ(OnxipCommonAllocImage(&image), ONXIP_OK);
    auto* p = static_cast<uint8_t*>(image.data);
    const uint32_t bpp = bits / 8;
    for (uint32_t y = 0; y < height && bpp; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t c = 0; c < bpp; ++c)
                p[y * image.bytesPerLine + x * bpp + c] = static_cast<uint8_t>(c == 0 ? x : c == 1 ? y : x + y);
    return image;
}

class ZoneCroppingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The core's folder of the tree, with the libraries the copies link.
        const std::string folder = plat::test::MakeTreeFolder("twain_32/Kvrvondra/OnxipCore", "ZoneCrop");
        const auto over = fs::copy_options::overwrite_existing;
        const fs::path built = fs::path(ZONE_TEST_CORE_PATH).parent_path();
        fs::copy_file(ZONE_TEST_CORE_PATH, folder + "/OnxipCore.so", over);
        for (const char* lib : {"OnxipCommon.so", "OnxipShare.so"})
            fs::copy_file(built / lib, folder + "/" + lib, over);
        fs::copy_file(ZONE_TEST_PLUGIN_PATH, folder + "/OnxipRotation.onxu", over);
        ASSERT_TRUE(plat::test::WriteFile(folder + "/ZoneTest.onxs", "IPU|OnxipRotation\n"));
        module_ = plat::LoadLibraryA((folder + "/OnxipCore.so").c_str());
        ASSERT_NE(module_, nullptr);
#define BIND(name) name = reinterpret_cast<decltype(&Onxip##name)>(plat::GetProcAddress(module_, "Onxip" #name));
        BIND(InitCore) BIND(ShutdownCore) BIND(CreatePipeline) BIND(LoadPipelineSetting) BIND(SetPipelineParam)
        BIND(SetParamNum) BIND(SetParamStruct) BIND(SetParamExtInfo) BIND(CreatePage) BIND(DeletePage)
        BIND(SetPageDataEx) BIND(GetPageDataEx) BIND(GetPageParamInt32) BIND(GetPageParamInt32Ex)
#undef BIND
        ASSERT_EQ(InitCore(), ONXIP_OK);
        ASSERT_EQ(CreatePipeline(&pl_), ONXIP_OK);
        ASSERT_EQ(LoadPipelineSetting(pl_, "ZoneTest"), ONXIP_OK);
        OnxipPipelineParam param{};
        param.size = sizeof param;
        param.streams[0] = {ONXIP_KIND_MASK_COLOR, ONXIP_KIND_MASK_COLOR, 3, 0, {0, 0}, 0};
        ASSERT_EQ(SetPipelineParam(pl_, &param), ONXIP_OK);
        ASSERT_EQ(CreatePage(&page_), ONXIP_OK);
    }
    void TearDown() override {
        if (page_) DeletePage(page_);
        if (ShutdownCore) ShutdownCore();
        if (module_) plat::FreeLibrary(module_);
    }

    void SetMode(int32_t mode) {
        OnxipParamNum p{sizeof(OnxipParamNum), mode, 0, 0, 0};
        ASSERT_EQ(SetParamNum(pl_, 0x25, 0x25001, &p), ONXIP_OK);
    }
    void SetZone(int32_t top, int32_t bottom, int32_t left, int32_t right) {
        const int32_t zone[5] = {20, top, bottom, left, right};
        ASSERT_EQ(SetParamStruct(pl_, 0x25, 0x25003, zone), ONXIP_OK);
    }
    int32_t Run(uint32_t order) {
        const OnxipIpunitEntry unit{0x25, order, "Zone-Cropping", nullptr, 0, 0, 0x1C, 1, 3, {0, 0}};
        const OnxipIpunitExtInfo ext{0, 0, {0, 0}, ONXIP_KIND_MASK_COLOR};
        return zone_cropping::Process(pl_, page_, &unit, &ext);
    }
    int32_t PageInt(uint32_t id) {
        int32_t v = -1;
        GetPageParamInt32(page_, id, &v);
        return v;
    }

#define DECL(name) decltype(&Onxip##name) name = nullptr;
    DECL(InitCore) DECL(ShutdownCore) DECL(CreatePipeline) DECL(LoadPipelineSetting) DECL(SetPipelineParam)
    DECL(SetParamNum) DECL(SetParamStruct) DECL(SetParamExtInfo) DECL(CreatePage) DECL(DeletePage)
    DECL(SetPageDataEx) DECL(GetPageDataEx) DECL(GetPageParamInt32) DECL(GetPageParamInt32Ex)
#undef DECL
    plat::HMODULE module_ = nullptr;
    uint32_t pl_ = 0, page_ = 0;
};

// A zone smaller than the page is marked by the first unit and cut by the
// second: the colour image shrinks to the zone with its pixels, the grey
// image goes, the stream is marked and the size before the crop is noted.
TEST_F(ZoneCroppingTest, CutsTheZoneOutOfTheColourImage) {
    OnxipImageInfo colour = MakeImage(300, 400, 24, 254);  // 10 pixels per millimetre
    ASSERT_EQ(SetPageDataEx(page_, nullptr, 0, ONXIP_KIND_COLOR, &colour), ONXIP_OK);
    OnxipImageInfo gray = MakeImage(300, 400, 8, 254);
    ASSERT_EQ(SetPageDataEx(page_, nullptr, 0, ONXIP_KIND_GRAY, &gray), ONXIP_OK);
    SetMode(1);
    SetZone(1000, 3000, 500, 2500);  // lines 100-300, columns 50-250

    EXPECT_EQ(Run(zone_cropping::kFirstOrder), ONXIP_OK);
    EXPECT_EQ(PageInt(0x0F83), 1 | 8);
    EXPECT_EQ(PageInt(0x1383), 3000);
    EXPECT_EQ(PageInt(0x1483), 2500);

    EXPECT_EQ(Run(zone_cropping::kSecondOrder), ONXIP_OK);
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    OnxipImageInfo out{};
    out.size = kOnxipImageInfoSize;
    ASSERT_EQ(GetPageDataEx(page_, &record, 0, ONXIP_KIND_COLOR, &out), ONXIP_OK);
    EXPECT_EQ(out.width, 201u);
    EXPECT_EQ(out.height, 201u);
    const auto* p = static_cast<const uint8_t*>(out.data);
    EXPECT_EQ(p[0], 50);
    EXPECT_EQ(p[1], 100);
    EXPECT_EQ(p[200 * out.bytesPerLine + 200 * 3], 250);
    EXPECT_EQ(p[200 * out.bytesPerLine + 200 * 3 + 1], 300 % 256);
    EXPECT_EQ(record.streams[0].flags & 2, 2u);
    EXPECT_EQ(PageInt(0x1083), 3000);
    EXPECT_EQ(PageInt(0x1183), 4000);
    // The uncropped grey image is gone: a grey read now makes one from the
    // cropped colour image.
    ASSERT_EQ(GetPageDataEx(page_, nullptr, 0, ONXIP_KIND_GRAY, &out), ONXIP_OK);
    EXPECT_EQ(out.width, 201u);
}

// Off, or with no zone: both units leave the page alone; the rotation code
// is still written for all three streams.
TEST_F(ZoneCroppingTest, NoModeOrNoZoneLeavesThePage) {
    OnxipImageInfo colour = MakeImage(64, 48, 24, 200);
    ASSERT_EQ(SetPageDataEx(page_, nullptr, 0, ONXIP_KIND_COLOR, &colour), ONXIP_OK);
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    ASSERT_EQ(GetPageDataEx(page_, &record, 0, ONXIP_KIND_NONE, nullptr), ONXIP_OK);
    record.bytes64[3] = 3;
    ASSERT_EQ(SetPageDataEx(page_, &record, 0, ONXIP_KIND_NONE, nullptr), ONXIP_OK);
    for (int32_t mode : {0, 1}) {
        SetMode(mode);
        EXPECT_EQ(Run(zone_cropping::kFirstOrder), mode == 0 ? 1 : ONXIP_OK);
        EXPECT_EQ(Run(zone_cropping::kSecondOrder), 1);
        for (uint32_t s = 0; s < 3; ++s) {
            int32_t code = 0;
            GetPageParamInt32Ex(page_, s, 0x30083, &code);
            EXPECT_EQ(code, 3);
        }
    }
    EXPECT_EQ(PageInt(0x0F83), 0);
    OnxipImageInfo out{};
    out.size = kOnxipImageInfoSize;
    ASSERT_EQ(GetPageDataEx(page_, nullptr, 0, ONXIP_KIND_COLOR, &out), ONXIP_OK);
    EXPECT_EQ(out.width, 64u);
    EXPECT_EQ(out.height, 48u);
}

// The geometry of one crop: rotation codes, the tolerance at the image's
// edges, the smallest side and refused zones or images.
TEST(ZoneCropCropping, Geometry) {
    struct Case {
        const char* name;
        uint32_t width, height, bits;
        int32_t top, bottom, left, right, rotation, tolerance, smallest;
        int32_t result;
        uint32_t outWidth, outHeight;
    };
    const Case cases[] = {
        // 254 dpi: 1/100 mm -> pixels is a tenth.
        {"rotation 3 at the far corner", 2000, 3000, 24, 0, 2000, 0, 2000, 3, 103, 1000, 0, 200, 200},
        {"plain zone", 2000, 3000, 8, 1000, 2000, 500, 1500, 1, 103, 1000, 0, 101, 101},
        {"rotation 2", 2000, 3000, 8, 1000, 2000, 500, 1500, 2, 103, 1000, 0, 101, 101},
        {"last line 3090 within 103 %", 2000, 3000, 8, 28000, 30900, 0, 2000, 1, 103, 1000, 0, 201, 200},
        {"last line 3091 out of bounds", 2000, 3000, 8, 28000, 30910, 0, 2000, 1, 103, 1000, 1, 0, 0},
        {"negative first column within tolerance", 2000, 3000, 8, 0, 2000, -500, 2000, 1, 103, 1000, 0, 201, 201},
        {"too small", 2000, 3000, 8, 0, 500, 0, 500, 1, 103, 1000, 1, 0, 0},
        {"right before left", 2000, 3000, 8, 0, 2000, 2000, 0, 1, 103, 1000, 35, 0, 0},
        {"one-bit image", 2000, 3000, 1, 0, 2000, 0, 2000, 1, 103, 1000, 35, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnxipImageInfo image = MakeImage(c.width, c.height, c.bits, 254);
        void* original = image.data;
        const int32_t rc = zone_cropping::ZoneCropCropping(c.bottom, &image, 1, 0, 0, c.smallest, c.tolerance,
                                                           c.rotation, c.top, c.left, c.right);
        EXPECT_EQ(rc, c.result);
        if (rc == ONXIP_OK) {
            EXPECT_EQ(image.width, c.outWidth);
            EXPECT_EQ(image.height, c.outHeight);
            OnxipCommonFreeMem(image.data);
        } else {
            EXPECT_EQ(image.data, original);
        }
        OnxipCommonFreeMem(original);
    }
}

// Positions outside the source take the fill byte.
TEST(ZoneCropCropping, FillsOutsideTheSource) {
    const uint8_t src[2 * 2] = {1, 2, 3, 4};
    uint8_t dst[4 * 3];
    geometry_kernels::CopyRect(src, 2, 2, 2, 1, -1, 1, 0, 3, 0xFF, dst, 4);
    const uint8_t want[4 * 3] = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 0xFF, 0xFF, 3, 4, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 12), std::vector<uint8_t>(want, want + 12));
}

}  // namespace
