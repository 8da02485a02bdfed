// Barcodes read on a scanned sheet reach the application as the source's
// barcode extended image information, through the whole stack: the data
// source manager, the source, scanctl, the support library, the simulated
// scanner feeding a drawn page, the pipeline core with the barcode plug-in,
// its runner and the barcode engine.
#include "source/tests/stack/EndToEndSession.h"

#include "recognition/barreader/tests/CodeDrawing.h"

#include "platform/base/Errors.h"

#include <fstream>
#include <string>

namespace e2e {
namespace {

// An info's item (the records are packed: the field may be unaligned).
TW_UINTPTR ItemOf(const TW_INFO& info) {
    TW_UINTPTR v = 0;
    std::memcpy(&v, reinterpret_cast<const char*>(&info) + offsetof(TW_INFO, Item), sizeof v);
    return v;
}

class BarcodeStack : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        // The barcode plug-in first, so that its parameters are the ones set.
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs")
            << "IPU|OnxipBarcode\nIPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\n";
    }

    // One letter-size sheet at 300 dpi with two barcodes, or with a patch T
    // near its top edge.
    void LoadSheet(bool patch = false) {
        bartest::GreyPage g = bartest::BlankPage(2550, 3300, 300);
        if (patch) {
            bartest::DrawPatchCode(&g, 'T', 900, 150, 0);
        } else {
            bartest::DrawCode(&g, bartest::Symbology::CODE128, "KV-E2E-1", 300, 300, 4, 200, 0);
            bartest::DrawCode(&g, bartest::Symbology::CODE39, "PAGE-2", 1800, 1200, 4, 200, 1);
        }
        const std::string folder = plat::test::MakeTempDir("sheets");
        std::ofstream f(folder + "/sheet1.pgm", std::ios::binary);
        f << "P5\n" << g.width << " " << g.height << "\n255\n";
        f.write(reinterpret_cast<const char*>(g.pixels.data()), static_cast<std::streamsize>(g.pixels.size()));
        f.close();
        ASSERT_EQ(SimScannerControl(0, ("pages folder " + folder).c_str()), 0);
    }

    TW_UINT16 SetArray(TW_UINT16 capId, const std::vector<uint16_t>& items) {
        capstest::Bytes b;
        b.u16(TWTY_UINT16).u32(static_cast<uint32_t>(items.size()));
        for (uint16_t i : items) b.u16(i);
        capstest::AppCap a(capId, TWON_ARRAY, b);
        return Call(DAT_CAPABILITY, MSG_SET, &a.cap);
    }
};

TEST_F(BarcodeStack, TheCodesOfAScannedSheetReachTheApplication) {
    LoadSheet();
    ASSERT_EQ(SetOne(ICAP_BARCODEDETECTIONENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetArray(ICAP_BARCODESEARCHPRIORITIES, {TWBT_CODE128, 0 /* CODE39 */}), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(ICAP_BARCODEMAXSEARCHPRIORITIES, TWTY_UINT32, 2), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(ICAP_BARCODESEARCHMODE, TWTY_UINT16, TWBD_HORZVERT), TWRC_SUCCESS) << Status();
    ASSERT_TRUE(Start({TWPT_GRAY, 300, TWSS_USLETTER, false, TWSX_NATIVE, 1}));
    Page page;
    ASSERT_EQ(Transfer(TWSX_NATIVE, page), TWRC_XFERDONE) << failedCall << " " << Status() << ShownBoxes();

    std::vector<uint8_t> record(sizeof(TW_EXTIMAGEINFO) + 3 * sizeof(TW_INFO));
    auto* ext = reinterpret_cast<TW_EXTIMAGEINFO*>(record.data());
    ext->NumInfos = 4;
    const TW_UINT16 ids[4] = {TWEI_BARCODECOUNT, TWEI_BARCODETEXT, TWEI_BARCODETYPE, TWEI_BARCODEROTATION};
    for (int i = 0; i < 4; ++i) ext->Info[i].InfoID = ids[i];
    ASSERT_EQ(Image(DAT_EXTIMAGEINFO, MSG_GET, ext), TWRC_SUCCESS) << Status();
    EXPECT_EQ(+ext->Info[0].ReturnCode, TWRC_SUCCESS);
    EXPECT_EQ(ItemOf(ext->Info[0]), 2u);
    ASSERT_EQ(+ext->Info[1].ReturnCode, TWRC_SUCCESS);
    const std::vector<uint8_t> text = capstest::Take(reinterpret_cast<TW_HANDLE>(ItemOf(ext->Info[1])));
    const std::string all(text.begin(), text.end());
    EXPECT_NE(all.find("KV-E2E-1"), std::string::npos) << all;
    EXPECT_NE(all.find("PAGE-2"), std::string::npos) << all;
    // Two types and two rotations: handles of two items each.
    std::vector<uint32_t> types(2), rotations(2);
    ASSERT_EQ(+ext->Info[2].NumItems, 2);
    ASSERT_EQ(+ext->Info[3].NumItems, 2);
    const std::vector<uint8_t> t = capstest::Take(reinterpret_cast<TW_HANDLE>(ItemOf(ext->Info[2])));
    const std::vector<uint8_t> r = capstest::Take(reinterpret_cast<TW_HANDLE>(ItemOf(ext->Info[3])));
    ASSERT_GE(t.size(), 8u);
    ASSERT_GE(r.size(), 8u);
    std::memcpy(types.data(), t.data(), 8);
    std::memcpy(rotations.data(), r.data(), 8);
    const bool code128First = all.find("KV-E2E-1") == 0;
    EXPECT_EQ(types[code128First ? 0 : 1], TWBT_CODE128);
    EXPECT_EQ(types[code128First ? 1 : 0], 0u);  // CODE39
    EXPECT_EQ(rotations[code128First ? 0 : 1], 0u);
    EXPECT_EQ(rotations[code128First ? 1 : 0], 1u);  // turned 90 degrees
    TW_PENDINGXFERS p{};
    EXPECT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
}

TEST_F(BarcodeStack, ThePatchCodeOfAScannedSheetReachesTheApplication) {
    LoadSheet(true);
    ASSERT_EQ(SetOne(ICAP_PATCHCODEDETECTIONENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetArray(ICAP_PATCHCODESEARCHPRIORITIES, {5 /* T */, 0 /* 1 */}), TWRC_SUCCESS) << Status();
    ASSERT_TRUE(Start({TWPT_GRAY, 300, TWSS_USLETTER, false, TWSX_NATIVE, 1}));
    Page page;
    ASSERT_EQ(Transfer(TWSX_NATIVE, page), TWRC_XFERDONE) << failedCall << " " << Status() << ShownBoxes();
    TW_EXTIMAGEINFO ext{};
    ext.NumInfos = 1;
    ext.Info[0].InfoID = TWEI_PATCHCODE;
    ASSERT_EQ(Image(DAT_EXTIMAGEINFO, MSG_GET, &ext), TWRC_SUCCESS) << Status();
    EXPECT_EQ(+ext.Info[0].ReturnCode, TWRC_SUCCESS);
    EXPECT_EQ(ItemOf(ext.Info[0]), 5u);
    TW_PENDINGXFERS p{};
    EXPECT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
}

}  // namespace
}  // namespace e2e
