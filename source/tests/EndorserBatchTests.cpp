// The imprinter over a batch, as an application drives it through the data
// source manager with the real scanctl, support library, pipeline core and
// simulated scanner: the template expanded by the endorser-string library
// reaches the device, and the counters stay mirrored page after page.
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/caps/tests/TwainBytes.h"

#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"
#include "simscanner/SimScanner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <ctime>
#include <string>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

// The pages of the imprinter batch.
constexpr int kPages = 3;

const std::string kCoreDir = std::string(TWSOURCE_TEST_DIR) + "/OnxipCore";

TW_UINT16 AppCallback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*) { return TWRC_SUCCESS; }

class EndorserBatch : public ::testing::Test {
protected:
    void SetUp() override {
        // The pipeline's default settings name the test plug-ins beside the core.
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs") << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\n";
        plat::SetMessageBoxHeadless(true);
        twtest::UseTestSources();
        TW_IDENTITY loader = twtest::App("Loader").id;
        const std::string idFile = plat::test::MakeTempDir() + "/models.id";
        ASSERT_TRUE(plat::test::WriteFile(idFile, "0,Model Under Test\n"));
        std::vector<char> rec(sizeof(tagTW_EXT_SCANNERINFO) + idFile.size() + 1, 0);
        const tagTW_EXT_SCANNERINFO info{0, 0, 0, 1};
        std::memcpy(rec.data(), &info, sizeof info);
        std::memcpy(rec.data() + sizeof info, idFile.c_str(), idFile.size() + 1);
        ASSERT_EQ(DS_Entry(&loader, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, rec.data()), TWRC_SUCCESS);
        ASSERT_EQ(app_.OpenDsm(), TWRC_SUCCESS);
        ASSERT_EQ(app_.OpenFirst(src_), TWRC_SUCCESS) << app_.Status();
        opened_ = true;
        TW_CALLBACK cb{};
        cb.CallBackProc = reinterpret_cast<TW_MEMREF>(&AppCallback);
        app_.Dsm(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb, &src_);
        sim_ = plat::GetModuleHandleA("simscanner.dll");
        ASSERT_NE(sim_, nullptr) << "the simulated scanner is not loaded";
    }
    void TearDown() override {
        if (opened_) {
            TW_PENDINGXFERS p{};
            if (Call(DAT_PENDINGXFERS, MSG_RESET, &p) == TWRC_SUCCESS) {
                TW_USERINTERFACE ui{};
                Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
            }
            app_.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src_);
        }
        app_.CloseDsm();
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
    }
    TW_UINT16 Call(TW_UINT16 dat, TW_UINT16 msg, void* data, TW_UINT32 dg = DG_CONTROL) {
        return app_.Dsm(dat, msg, data, &src_, dg);
    }
    // The source's condition code, with the texts of the boxes it showed.
    std::string Status() {
        TW_STATUS st{};
        Call(DAT_STATUS, MSG_GET, &st);
        std::string all = "cc " + std::to_string(st.ConditionCode);
        for (const auto& box : plat::ShownMessageBoxes()) all += "\nbox: " + box.text;
        return all;
    }
    TW_UINT16 SetOne(TW_UINT16 capId, TW_UINT16 itemType, uint32_t item) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(itemType, item));
        return Call(DAT_CAPABILITY, MSG_SET, &a.cap);
    }
    TW_UINT16 SetText(TW_UINT16 capId, const std::string& text) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::Bytes().u16(TWTY_STR255).str(text, 256));
        return Call(DAT_CAPABILITY, MSG_SET, &a.cap);
    }
    // The application's current value of a numeric capability; -1 when refused.
    int64_t Current(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        if (Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return -1;
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        if (b.size() < 6) return -1;
        TW_UINT16 type = 0;
        uint32_t v = 0;
        std::memcpy(&type, b.data(), 2);
        std::memcpy(&v, b.data() + 2, 4);
        return type == TWTY_UINT32 || type == TWTY_INT32 ? v : (v & 0xFFFF);
    }
    // The text of the last imprinter pattern the device received.
    std::string DevicePatternText() {
        using DownloadFn = int (*)(int, uint8_t, uint16_t*, void*, uint32_t, uint32_t*);
        auto download = reinterpret_cast<DownloadFn>(plat::GetProcAddress(sim_, "SimScannerGetDownload"));
        std::vector<uint8_t> data(1024);
        uint32_t length = 0;
        uint16_t qualifier = 0;
        if (!download || download(0, 0x90, &qualifier, data.data(), 1024, &length) != 0 || length < 18) return {};
        return std::string(reinterpret_cast<const char*>(&data[18]), std::min<size_t>(data[17], length - 18));
    }
    // The commands the device received since the last call.
    std::vector<SimScannerLoggedCommand> TakeLog() {
        using LogFn = int (*)(int, SimScannerLoggedCommand*, uint32_t, uint32_t*, int);
        auto getLog = reinterpret_cast<LogFn>(plat::GetProcAddress(sim_, "SimScannerGetCommandLog"));
        std::vector<SimScannerLoggedCommand> log(4096);
        uint32_t count = 0;
        if (!getLog || getLog(0, log.data(), 4096, &count, 1) != 0) return {};
        log.resize(count);
        return log;
    }

    // The endorser record scanctl keeps (the 16-bit layout), as the source
    // pushed it; empty when scanctl does not answer.
    std::vector<uint8_t> ScanctlEndorserRecord() {
        using EntryFn = TW_UINT16 (*)(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*);
        plat::HMODULE scanctl = plat::GetModuleHandleA("scanctl.dll");
        auto entry = scanctl ? reinterpret_cast<EntryFn>(plat::GetProcAddress(scanctl, "DS_Entry")) : nullptr;
        std::vector<uint8_t> r(104, 0);
        if (!entry || entry(&src_, DG_CONTROL, DAT_EXT_ENDORSER, MSG_GET, r.data()) != TWRC_SUCCESS) return {};
        return r;
    }

    // The imprinter batch: counter 100, a template with a counter and a
    // Julian date, the digital endorser synchronised. Sets the batch up and carries its pages to the application
    // by native transfer; the device's command log is emptied first.
    void RunBatch() {
        ASSERT_EQ(SetOne(CAP_PRINTERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetText(CAP_PRINTERSTRING, "No.%05ud J%J"), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetOne(ICAP_EXT_ENDORSERSYNCHRONIZATION, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetOne(CAP_ENDORSER, TWTY_UINT32, 100), TWRC_SUCCESS) << Status();
        SetOne(ICAP_EXT_DIGITALENDORSERENABLED, TWTY_BOOL, 1);
        SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 0);
        SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY);
        SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE);
        SetOne(CAP_XFERCOUNT, TWTY_INT16, kPages);
        TakeLog();
        TW_USERINTERFACE ui{};
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Status();
        for (int page = 0; page < kPages; ++page) {
            SCOPED_TRACE(page);
            TW_IMAGEINFO info{};
            ASSERT_EQ(Call(DAT_IMAGEINFO, MSG_GET, &info, DG_IMAGE), TWRC_SUCCESS) << Status();
            TW_HANDLE dib = nullptr;
            ASSERT_EQ(Call(DAT_IMAGENATIVEXFER, MSG_GET, &dib, DG_IMAGE), TWRC_XFERDONE) << Status();
            capstest::Take(dib);
            TW_PENDINGXFERS p{};
            ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Status();
        }
    }

    twtest::App app_{"Endorser App"};
    TW_IDENTITY src_{};
    bool opened_ = false;
    plat::HMODULE sim_ = nullptr;
};

TEST_F(EndorserBatch, ScanctlReceivesTheExpandedTemplateAndTheCountersStayMirrored) {
    RunBatch();
    if (HasFailure()) return;
    // scanctl keeps the record as the source pushed it: the counter and the
    // template with its Julian date expanded for the printer (UTC now).
    const std::vector<uint8_t> rec = ScanctlEndorserRecord();
    ASSERT_EQ(rec.size(), 104u);
    uint16_t count = 0;
    std::memcpy(&count, &rec[4], 2);
    EXPECT_EQ(count, 100);
    const std::string text(reinterpret_cast<const char*>(&rec[23]), rec[22]);
    ASSERT_EQ(text.rfind("No.%05ud J", 0), 0u) << text;
    const double julianNow = static_cast<double>(std::time(nullptr)) / 86400.0 + 2440587.5;
    EXPECT_NEAR(std::stod(text.substr(10)), julianNow, 0.01) << text;
    EXPECT_EQ(text.size(), std::string("No.%05ud J2461392.059910").size()) << text;
    // The digital endorser stays the imprinter's mirror over the batch.
    EXPECT_EQ(Current(ICAP_EXT_DIGITALENDORSER), Current(CAP_ENDORSER));
}

TEST_F(EndorserBatch, DeviceImprintsEachSheetAndTheCounterAdvances) {
    // Continued reading lets the source keep the counters itself without its
    // own window; each delivered sheet steps them by one.
    ASSERT_EQ(SetOne(CAP_EXT_CONTINUEREADENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(ICAP_EXT_ENDORSERCOUNTERSTEP, TWTY_INT16, 1), TWRC_SUCCESS) << Status();
    RunBatch();
    if (HasFailure()) return;
    // The default simulated model reports its first imprinter on the vendor
    // page, so the scan start sets the imprinter up at the device.
    int endorserCommands = 0;
    for (const auto& c : TakeLog()) endorserCommands += c.cdb[0] == 0xC1;
    EXPECT_GE(endorserCommands, 1);
    uint8_t setting[8] = {};
    using EndorserFn = int (*)(int, uint8_t*);
    auto getEndorser = reinterpret_cast<EndorserFn>(plat::GetProcAddress(sim_, "SimScannerGetEndorser"));
    ASSERT_NE(getEndorser, nullptr);
    ASSERT_EQ(getEndorser(0, setting), 0);
    EXPECT_EQ(setting[2] << 8 | setting[3], 100);  // the short counter form
    // This device takes no hexadecimal counter forms: the string it prints
    // ends with the counter token, the Julian date after it never reaches it.
    EXPECT_EQ(DevicePatternText(), "No.%05ud");
    // The source's own counters (imprinter and digital endorser) advanced
    // once per sheet and stay mirrored; so do the application's.
    EXPECT_EQ(Current(INTERNAL_CAP_ENDORSER), 100 + kPages);
    EXPECT_EQ(Current(INTERNAL_CAP_DIGITALENDORSER), Current(INTERNAL_CAP_ENDORSER));
    EXPECT_EQ(Current(ICAP_EXT_DIGITALENDORSER), Current(CAP_ENDORSER));
}

// Under the ISIS bridge the template is in the ISIS grammar: the source
// reads it with the endorser-string library, whose increment ("%1-5S":
// down by one, five digits) replaces the step of the capability.
class IsisEndorserBatch : public EndorserBatch {
protected:
    IsisEndorserBatch() { std::strcpy(app_.id.ProductFamily, "ISIS-Linker"); }
};

TEST_F(IsisEndorserBatch, TheTemplatesIncrementStepsTheImprinterCounter) {
    ASSERT_EQ(SetOne(CAP_PRINTERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetText(CAP_PRINTERSTRING, "No%1-5S"), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(ICAP_EXT_ENDORSERCOUNTERSTEP, TWTY_INT16, 1), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(CAP_ENDORSER, TWTY_UINT32, 100), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 0), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(CAP_XFERCOUNT, TWTY_INT16, kPages), TWRC_SUCCESS) << Status();
    TW_USERINTERFACE ui{};
    ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Status();
    for (int page = 0; page < kPages; ++page) {
        SCOPED_TRACE(page);
        TW_HANDLE dib = nullptr;
        ASSERT_EQ(Call(DAT_IMAGENATIVEXFER, MSG_GET, &dib, DG_IMAGE), TWRC_XFERDONE) << Status();
        capstest::Take(dib);
        TW_PENDINGXFERS p{};
        ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Status();
    }
    EXPECT_EQ(Current(INTERNAL_CAP_ENDORSER), 100 - kPages);
}

}  // namespace
