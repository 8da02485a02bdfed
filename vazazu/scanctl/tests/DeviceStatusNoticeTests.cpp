// The error-guide notices as a relay window receives them, the after-page
// checks that send them, and the consumable check at its thresholds, against
// the real support library and the simulated scanner.
#include "vazazu/scanctl/tests/VendorDatFixture.h"

#include "vazazu/scanctl/core/ConsumableCheck.h"
#include "vazazu/scanctl/core/ErrorGuideNotices.h"

#include "tools/errorguide/ErrorGuide.h"

#include "platform/config/Registry.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

using namespace vendortest;

// A stand-in for the guide's event relay: keeps every record it receives.
class Relay {
public:
    struct Received {
        ULONG_PTR tag;
        std::vector<BYTE> bytes;
        DWORD U32(size_t at) const {
            DWORD v;
            std::memcpy(&v, &bytes[at], 4);
            return v;
        }
    };
    Relay() {
        window_ = plat::CreateCopyDataWindow(errorguide::kRelayWindowClass, "relay",
                                             [this](plat::HWND, const plat::COPYDATASTRUCT& d) -> plat::LRESULT {
                                                 const BYTE* p = static_cast<const BYTE*>(d.lpData);
                                                 std::lock_guard<std::mutex> lock(mutex_);
                                                 got_.push_back({d.dwData, std::vector<BYTE>(p, p + d.cbData)});
                                                 return 1;
                                             });
    }
    ~Relay() {
        if (window_) plat::DestroyWindow(window_);
    }
    std::vector<Received> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(got_, {});
    }
    bool Running() const { return window_ != nullptr; }

private:
    plat::HWND window_ = nullptr;
    std::mutex mutex_;
    std::vector<Received> got_;
};

class NoticeTest : public VendorDatTest {
protected:
    static void SetPagesRead(DWORD pages) {
        ErrorGuideJobCounters job = ErrorGuideJob();
        job.pagesRead = pages;
        SetErrorGuideJob(job);
    }
    void TearDown() override {
        NetworkFlag = 0;
        SetErrorGuideJob(ErrorGuideJobCounters{});
        // A feature list a test set stays until the close clears the model
        // record with the support library (a test may have opened the source
        // again, so the list of the first open may be gone).
        VendorDatTest::TearDown();
    }
};

TEST_F(NoticeTest, ErrorGuideRecordsReachTheRelay) {
    NotifyErrorGuide(nullptr);  // no relay: nothing to send, nothing fails
    Relay relay;
    ASSERT_TRUE(relay.Running());

    // Opening the source tells the guide that a source starts.
    Call(DAT_IDENTITY, MSG_CLOSEDS, &ds);
    ASSERT_EQ(Call(DAT_IDENTITY, MSG_OPENDS, &ds), TWRC_SUCCESS);
    std::vector<Relay::Received> got = relay.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].tag, errorguide::kNoticeTag);
    ASSERT_EQ(got[0].bytes.size(), errorguide::kRecordSize);
    // The device's model name, by which the guide knows it (not the
    // source's product name, "Dummy" under the data source).
    const std::string model = ErrorGuideProductName();
    EXPECT_EQ(model.rfind("SIMSCAN ", 0), 0u) << model;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got[0].bytes.data())), model.substr(0, 15));
    EXPECT_EQ(got[0].bytes[20], 0x80);

    // The device value comes from bytes 112-114 of the settings memory.
    UseEepromModel(0);
    std::vector<BYTE> memory(256, 0);
    memory[112] = 0x12, memory[113] = 0x34, memory[114] = 0x56;
    WriteMemory(memory);
    ASSERT_EQ(ReadDeviceInfoBlock(), 0);
    EXPECT_EQ(DeviceInfo().deviceValue, 0x123456u);

    NetworkFlag = 1;
    NotifyPanelNotice(1);
    NotifyPanelNotice(2);
    got = relay.Take();
    ASSERT_EQ(got.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const std::vector<BYTE>& r = got[i].bytes;
        EXPECT_EQ(got[i].U32(16), 1u);  // over the network
        EXPECT_EQ(r[20], 0x83);
        EXPECT_EQ(r[21], 0x80);
        EXPECT_EQ(r[22], 7);
        EXPECT_EQ(r[23], i == 0 ? 0x55 : 0x56);
        EXPECT_EQ(got[i].U32(24), 0x123456u);
        for (size_t b = 28; b < r.size(); ++b) ASSERT_EQ(r[b], 0) << b;
    }
}

TEST_F(NoticeTest, JobStateFormsFollowTheJob) {
    Relay relay;
    WorkingParam.PaperSupply = 0;
    NotifyErrorGuideJobState(2, 3);  // before a job: nothing
    NotifyErrorGuideJobState(8, 3);
    NotifyErrorGuideJobState(1, 0);
    NotifyErrorGuideJobState(2, 3);
    NotifyErrorGuideJobState(8, 9);
    SetPagesRead(5);
    NotifyErrorGuideJobState(2);  // the double-feed check's form: the pages read
    EXPECT_EQ(ErrorGuideJob().pagesReported, 5u);
    NotifyErrorGuideJobState(4, 0);
    NotifyErrorGuideJobState(2, 6);  // after the job: nothing
    EXPECT_EQ(ErrorGuideJob().jobActive, 0u);

    const std::vector<Relay::Received> got = relay.Take();
    const DWORD expected[][2] = {{1, 0}, {2, 3}, {8, 9}, {2, 5}, {4, 0}};
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].tag, errorguide::kJobStateTag);
        ASSERT_EQ(got[i].bytes.size(), errorguide::kJobStateSize);
        EXPECT_EQ(got[i].U32(16), errorguide::kJobStateTag);
        EXPECT_EQ(got[i].U32(20), expected[i][0]);
        EXPECT_EQ(got[i].U32(24), expected[i][1]);
        EXPECT_EQ(got[i].U32(28), 0u);  // the feeder
    }
}

// After a page, the paper status goes to the guide on the models that keep
// it (extra feature 0x80000002), and disabling reports the last count and
// the end of the job.
TEST_F(NoticeTest, PaperStatusAndDisableReportThePages) {
    static const DWORD extras[] = {1, 0x80000002};
    CurrentModelRecord.ExtendedFunctions = extras;
    CurrentModelRecord.CapabilityWord1 &= ~0x20000000u;
    Relay relay;
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    SetPagesRead(2);
    EXPECT_EQ(CheckPaperStatusForGuide(), 0);
    EXPECT_EQ(CheckPaperStatusForGuide(), 0);  // nothing new: nothing sent
    SetPagesRead(3);
    TW_USERINTERFACE off{};
    ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);

    const std::vector<Relay::Received> got = relay.Take();
    std::vector<std::pair<DWORD, DWORD>> forms;
    for (const Relay::Received& r : got)
        if (r.tag == errorguide::kJobStateTag) forms.emplace_back(r.U32(20), r.U32(24));
    // The transfer-ready notice starts the job.
    const std::vector<std::pair<DWORD, DWORD>> expected = {{1, 0}, {2, 2}, {2, 3}, {4, 0}};
    EXPECT_EQ(forms, expected);
}

// A page handed over from the feeder counts and goes to the guide at once
// on the models that keep the count.
TEST_F(NoticeTest, AHandedPageCountsForTheGuide) {
    static const DWORD extras[] = {1, 0x80000002};
    CurrentModelRecord.ExtendedFunctions = extras;
    Relay relay;
    WorkingParam.PaperSupply = 0;
    NotifyErrorGuideJobState(1, 0);
    CountGuidePage();
    CountGuidePage();
    EXPECT_EQ(ErrorGuideJob().pagesRead, 2u);
    EXPECT_EQ(ErrorGuideJob().pagesReported, 2u);
    std::vector<std::pair<DWORD, DWORD>> forms;
    for (const Relay::Received& r : relay.Take()) forms.emplace_back(r.U32(20), r.U32(24));
    EXPECT_EQ(forms, (std::vector<std::pair<DWORD, DWORD>>{{1, 0}, {2, 1}, {2, 2}}));
}

// The application's thread counts and reports pages while the read-ahead's
// checks report the count too: the relay hears the counts in the order they
// were taken, never an older count after a newer one.
TEST_F(NoticeTest, CountsFromBothThreadsReachTheRelayInOrder) {
    static const DWORD extras[] = {1, 0x80000002};
    CurrentModelRecord.ExtendedFunctions = extras;
    Relay relay;
    WorkingParam.PaperSupply = 0;
    NotifyErrorGuideJobState(1, 0);
    constexpr int kPages = 150;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) NotifyErrorGuideJobState(2);  // the double-feed check's notice
    });
    for (int i = 0; i < kPages; ++i) CountGuidePage();
    done = true;
    reader.join();
    NotifyErrorGuideJobState(4, 0);

    std::vector<DWORD> counts;
    for (const Relay::Received& r : relay.Take())
        if (r.U32(20) == 2) counts.push_back(r.U32(24));
    ASSERT_FALSE(counts.empty());
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << testing::PrintToString(counts);
    EXPECT_EQ(counts.back(), static_cast<DWORD>(kPages));
}

// The operation panel's double-feed letter after a double feed settles the
// panel state once per job.
TEST_F(NoticeTest, PanelStateFromTheHardwareStatus) {
    WorkingParam.PaperSupply = 0;
    WorkingParam.XResolution = WorkingParam.YResolution = 100;
    WorkingParam.ImageComposition = 2;
    WorkingParam.RegionWidth = WorkingParam.RegionLength = 12000;
    WorkingParam.DoubleFeed = 2;
    CurrentModelRecord.CapabilityWord2 |= 0x4000000;
    CurrentModelRecord.CapabilityWord1 &= ~0x20000000u;
    DWORD mode = 1;
    supportlib::CAP_SetUpdatingData(0x8111, &mode);
    DWORD asked = 0;
    supportlib::CAP_GetSettingData(0x8111, &asked);
    if ((asked & 0xFFFF) != 1) GTEST_SKIP() << "the library does not keep the multifeed error mode";

    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    CurrentPanelDoubleFeedState() = -1;
    EXPECT_EQ(CheckOperationPanelState(), 0);
    EXPECT_EQ(CurrentPanelDoubleFeedState(), -1);  // nothing noted by the device yet

    ASSERT_EQ(SimControl("doublefeed"), 0);
    EXPECT_NE(StartSheet(), 0);
    EXPECT_EQ(CheckOperationPanelState(), 0);
    EXPECT_EQ(CurrentPanelDoubleFeedState(), 1);  // 'U' is kind 2, the setting's kind
    CurrentPanelDoubleFeedState() = -1;
    WorkingParam.DoubleFeed = 3;
    EXPECT_EQ(CheckOperationPanelState(), 0);
    EXPECT_EQ(CurrentPanelDoubleFeedState(), 0);
    CurrentPanelDoubleFeedState() = -1;
}

// The consumable check of the family with flag 0x40: the pad count at byte
// 56 and the pick count at byte 62 of the settings memory against the
// registry limits (defaults 12000 and 50000, step 100).
class ConsumableTest : public VendorDatTest {
protected:
    void SetCounts(WORD pad, WORD pick) {
        std::vector<BYTE> memory(256, 0);
        memory[56] = pad & 0xFF, memory[57] = pad >> 8;
        memory[62] = pick & 0xFF, memory[63] = pick >> 8;
        WriteMemory(memory);
    }
    static DWORD Limit(const char* part) { return plat::RegReadDword(plat::HKEY_USERS, kMaintenanceKey, part, 0xFFFFFFFF); }
    static void SetLimit(const char* part, DWORD v) { plat::RegWriteDword(plat::HKEY_USERS, kMaintenanceKey, part, v); }
};

TEST_F(ConsumableTest, PadAndPickAtTheirLimits) {
    UseEepromModel(0x40);
    struct Case {
        const char* what;
        WORD pad;
        DWORD presetPad;  // 0xFFFFFFFF: no registry value
        int answer;       // queued box answer, 0 none
        DWORD step;
        int mode;
        size_t boxes;
        WORD result;
        DWORD padAfter;
    } cases[] = {
        {"below the default", 11999, 0xFFFFFFFF, 0, 0, 0, 0, 1, 12000},
        {"at the limit: remind later", 12000, 12000, 0, 0, 0, 1, 1, 12100},
        {"reminded", 12050, 12100, 0, 0, 0, 0, 1, 12100},
        {"caller's step", 12500, 12100, 0, 500, 0, 1, 1, 13000},
        {"quiet", 13000, 13000, 0, 0, -1, 0, 1, 13000},
        // The reminder box starts marked, so Cancel reminds after the step too.
        {"user ends the job", 13000, 13000, plat::IDCANCEL, 0, 0, 1, 0, 13100},
        {"a count of 0 resets", 0, 500, 0, 0, 0, 0, 1, 12000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.presetPad != 0xFFFFFFFF) SetLimit("Pad", c.presetPad);
        SetCounts(c.pad, 10);
        plat::ClearShownMessageBoxes();
        if (c.answer) plat::PushHeadlessMessageBoxAnswer(c.answer);
        EXPECT_EQ(ShowDeviceStatusMessage(c.step, c.mode), c.result);
        const auto boxes = plat::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), c.boxes);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].text.rfind("It is about time to replace the consumable.\n"
                                          "If the feeding performance has dropped, replace the pad inside the ADF.",
                                          0),
                      0u);
        }
        EXPECT_EQ(Limit("Pad"), c.padAfter);
        EXPECT_EQ(Limit("Pick"), 50000u);  // created with its default, never due
    }
}

// The family with flag 0x80: counts in units of 500 sheets plus byte 38 in
// tens, limits by model word, and a count below 500 resets the limit.
TEST_F(ConsumableTest, CountsInUnitsOfFiveHundredSheets) {
    UseEepromModel(0x80);
    CurrentModelRecord.ImprinterSupport = 0;
    std::vector<BYTE> memory(256, 0);
    memory[124] = 90;  // pad: 90 x 500
    memory[38] = 3;    // + 3 x 10
    SetLimit("Pick", 1000);
    WriteMemory(memory);
    plat::ClearShownMessageBoxes();
    EXPECT_EQ(ShowDeviceStatusMessage(0, 0), 1);
    ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
    EXPECT_NE(plat::ShownMessageBoxes()[0].text.find("replace the pad"), std::string::npos);
    EXPECT_EQ(Limit("Pad"), 45030u + 100);
    EXPECT_EQ(Limit("Pick"), 95000u);  // 30 sheets: below 500, the limit is reset

    // A model of none of the families has nothing to compare.
    UseEepromModel(0);
    plat::ClearShownMessageBoxes();
    EXPECT_EQ(ShowDeviceStatusMessage(0, 0), 1);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
}

}  // namespace
