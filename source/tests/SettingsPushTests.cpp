// The device settings the source pushes before a scan, checked at the real
// scanctl (with its support library and the simulated scanner): each push
// member run on a source opened against scanctl, then scanctl's current value
// read back through the bridge. Model-dependent rules are driven by the
// source's scanner id; the device stays the simulated one.
#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/caps/tests/TwainBytes.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/PipelineBinding.h"
#include "source/engine/ScanEngine.h"
#include "source/engine/ScanctlBridge.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include "source/tests/SimControl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

using stacktest::SimControl;

TW_IDENTITY PushApp() {
    TW_IDENTITY a{};
    a.Id = 731;
    a.ProtocolMajor = 2;
    a.ProtocolMinor = 2;
    a.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(a.ProductFamily, "Tests");
    std::strcpy(a.ProductName, "Settings Push");
    return a;
}

class SettingsPush : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        TW_IDENTITY loader = PushApp();
        loader.Id = 732;
        const std::string idFile = plat::test::MakeTempDir() + "/models.id";
        ASSERT_TRUE(plat::test::WriteFile(idFile, "0,Model Under Test\n"));
        std::vector<char> rec(sizeof(tagTW_EXT_SCANNERINFO) + idFile.size() + 1, 0);
        const tagTW_EXT_SCANNERINFO info{0, 0, 0, 1};
        std::memcpy(rec.data(), &info, sizeof info);
        std::memcpy(rec.data() + sizeof info, idFile.c_str(), idFile.size() + 1);
        ASSERT_EQ(DS_Entry(&loader, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, rec.data()), TWRC_SUCCESS);
        app_ = PushApp();
        ds_ = std::make_unique<CTWAINDS_Vondra>(app_);
        ASSERT_EQ(ds_->Initialize(), 0) << "scanctl was not loaded";
        ASSERT_EQ(ds_->DS_Entry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src_), TWRC_SUCCESS);
        ds_->m_ErrorMsgMode = 0;
        savedId_ = CTWAINDS_Vondra::m_ScannerID;
    }
    void TearDown() override {
        CTWAINDS_Vondra::m_ScannerID = savedId_;
        if (ds_) ds_->DS_Entry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src_);
        ds_.reset();
    }

    // An application's set of the source's capability; true when the value is held.
    bool Set(TW_UINT16 capId, TW_UINT16 itemType, uint32_t item) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(itemType, item));
        const TW_UINT16 rc = ds_->DS_Entry(&app_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &a.cap);
        uint32_t now = 0;
        return (rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS ||
                (ds_->getCurrentCapValue(capId, CALLMODE_APPLICATION, &now) && now == item));
    }
    // Makes value the current one of the source's container, past the
    // dependency rules (the state a scan may find after the settings window).
    void Force(TW_UINT16 capId, uint32_t value) {
        CTWAINContainer* c = ds_->findCapability(capId, true, CALLMODE_SOURCE);
        ASSERT_NE(c, nullptr) << std::hex << capId;
        bool set = false;
        if (c->GetContainerKind() == CONTAINER_KIND_BOOL) set = static_cast<CTWAINContainerBool*>(c)->SetCurrent(value != 0);
        else if (c->GetContainerKind() == CONTAINER_KIND_INT) set = static_cast<CTWAINContainerInt*>(c)->SetCurrent(value);
        else if (c->GetContainerKind() == CONTAINER_KIND_INTRANGE)
            set = static_cast<CTWAINContainerIntRange*>(c)->SetCurrent(static_cast<TW_INT32>(value));
        ASSERT_TRUE(set) << std::hex << capId << " " << std::dec << value;
    }
    // scanctl's current value of a capability (0xDEAD when it cannot be read).
    uint32_t Device(TW_UINT16 capId, TW_UINT16 itemType) {
        uint32_t v = 0;
        return ds_->getBridge()->GetCurrentCap(capId, itemType, &v) ? v : 0xDEAD;
    }
    // Gives scanctl a value of its own first, so that a missing push shows.
    void Mark(TW_UINT16 capId, TW_UINT16 itemType, uint32_t value) {
        ASSERT_TRUE(ds_->getBridge()->SetOneValueCap(capId, itemType, value)) << std::hex << capId;
    }

    TW_IDENTITY app_{}, src_{};
    std::unique_ptr<CTWAINDS_Vondra> ds_;
    TW_UINT16 savedId_ = 0;
};

// Job control reaches scanctl only on its models; the simulated device has
// none, so scanctl refuses it there and the push fails with TWCC_BUMMER.
TEST_F(SettingsPush, JobControlOnlyOnItsModels) {
    ASSERT_TRUE(Set(CAP_JOBCONTROL, TWTY_UINT16, 1));
    CTWAINDS_Vondra::m_ScannerID = 18;
    EXPECT_EQ(ds_->setJobControl(), TWRC_SUCCESS);
    CTWAINDS_Vondra::m_ScannerID = 12;
    EXPECT_EQ(ds_->setJobControl(), TWRC_FAILURE);
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_BUMMER);
}

TEST_F(SettingsPush, TransferCountReachesScanctl) {
    // Unlimited stays unlimited whatever else is set.
    Force(CAP_DUPLEXENABLED, 1);
    ASSERT_TRUE(Set(CAP_XFERCOUNT, TWTY_INT16, 0xFFFF));
    EXPECT_EQ(ds_->adjustXferCount(0), TWRC_SUCCESS);
    EXPECT_EQ(static_cast<int16_t>(Device(CAP_XFERCOUNT, TWTY_INT16)), -1);
    EXPECT_EQ(ds_->m_XferCount, -1);

    // Images asked by the application -> device images (one stream a side).
    struct Row {
        const char* what;
        int16_t images;
        bool duplex;
        int32_t split, blank, job, jobMode, carrier;
        int16_t pushed;
    };
    const Row rows[] = {
        {"simplex", 5, false, 0, -2, 0, 2, 0, 5},
        {"duplex, automatic blank-page discard: whole sheets", 5, true, 0, -1, 0, 2, 0, 6},
        {"duplex without discard", 5, true, 0, -2, 0, 2, 0, 5},
        {"duplex, job separation by the scanner", 5, true, 0, -2, 3, 2, 0, 6},
        {"split pages, simplex", 5, false, 1, -2, 0, 2, 0, 3},
        {"split pages, duplex", 5, true, 1, -2, 0, 2, 0, 3},
        {"split pages, duplex, fewer than four", 3, true, 1, -2, 0, 2, 0, 2},
        {"carrier sheet of type 1", 3, false, 0, -2, 0, 2, 1, 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Force(CAP_DUPLEXENABLED, r.duplex);
        Mark(CAP_DUPLEXENABLED, TWTY_BOOL, r.duplex);  // the source reads it back from scanctl
        Force(ICAP_EXT_SPLITIMAGE, static_cast<uint32_t>(r.split));
        Force(ICAP_AUTODISCARDBLANKPAGES, static_cast<uint32_t>(r.blank));
        Force(CAP_JOBCONTROL, static_cast<uint32_t>(r.job));
        Force(CAP_EXT_JOBCONTROLMODE, static_cast<uint32_t>(r.jobMode));
        ds_->getScanEngine()->snapshot.carrierSheetType = r.carrier;
        Force(CAP_XFERCOUNT, static_cast<uint16_t>(r.images));
        EXPECT_EQ(ds_->adjustXferCount(0), TWRC_SUCCESS);
        EXPECT_EQ(static_cast<int16_t>(Device(CAP_XFERCOUNT, TWTY_INT16)), r.pushed);
        EXPECT_EQ(ds_->m_XferCount, r.images);
    }
    // A continuation takes the count left, not the capability.
    Force(CAP_DUPLEXENABLED, 0);
    Force(ICAP_EXT_SPLITIMAGE, 0);
    ds_->getScanEngine()->snapshot.carrierSheetType = 0;
    ds_->m_XferCount = 2;
    EXPECT_EQ(ds_->adjustXferCount(1), TWRC_SUCCESS);
    EXPECT_EQ(Device(CAP_XFERCOUNT, TWTY_INT16), 2u);
}

TEST_F(SettingsPush, SizeDetectionWithBorderDetection) {
    ASSERT_TRUE(Set(ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, 1));
    ASSERT_TRUE(Set(ICAP_EXT_TABCROPENABLED, TWTY_BOOL, 1));
    // Feeder on, a model whose device detects the length: the pipeline crops
    // with overscan (the simulated device takes no length detection 11).
    ASSERT_TRUE(Set(CAP_FEEDERENABLED, TWTY_BOOL, 1));
    CTWAINDS_Vondra::m_ScannerID = 19;
    Mark(ICAP_EXT_CROPPRIORITY, TWTY_UINT16, 0);
    ASSERT_EQ(ds_->setOutPutSize(0), TWRC_SUCCESS);
    EXPECT_EQ(ds_->getScanEngine()->snapshot.overscan, 4);
    EXPECT_TRUE(ds_->m_SizeDetection);
    EXPECT_EQ(Device(ICAP_EXT_CROPPRIORITY, TWTY_UINT16), 2u);  // tab cropping on
    // The device crop of other models: undefined size and border detection on at scanctl.
    CTWAINDS_Vondra::m_ScannerID = 10;
    ASSERT_EQ(ds_->setOutPutSize(0), TWRC_SUCCESS);
    EXPECT_EQ(Device(ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL), 1u);
    EXPECT_EQ(Device(ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL), 1u);
    EXPECT_EQ(Device(ICAP_OVERSCAN, TWTY_UINT16), 0u);
    EXPECT_EQ(ds_->getScanEngine()->snapshot.overscan, 0);
    EXPECT_TRUE(ds_->m_SizeDetection);
}

// The undefined-size branch of the size-detection decision, at scanctl. The
// source's values are set on both sides (pass-through capabilities are read
// back from scanctl). The simulated device has no flatbed and no deskew, so
// the branches that need them are not reachable here.
TEST_F(SettingsPush, SizeDetectionOfAnUndefinedSize) {
    auto both = [&](TW_UINT16 capId, TW_UINT16 type, uint32_t v) {
        Force(capId, v);
        Mark(capId, type, v);
    };
    // Undefined size alone on a background that is not plain: length
    // detection 5, or, where the device refuses it, background 16.
    both(CAP_FEEDERENABLED, TWTY_BOOL, 1);
    both(ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, 0);
    Force(ICAP_AUTOMATICDESKEW, 0);
    both(ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, 1);
    both(ICAP_OVERSCAN, TWTY_UINT16, 0);
    Force(ICAP_EXT_BACKGROUNDCOLOR, 0x20);
    Mark(ICAP_EXT_BACKGROUNDCOLOR, TWTY_UINT16, 0x20);
    ASSERT_EQ(ds_->setOutPutSize(0), TWRC_SUCCESS);
    const uint32_t length = Device(ICAP_EXT_LENGTHDETECTION, TWTY_UINT16);
    if (length != 5) {
        EXPECT_EQ(Device(ICAP_EXT_BACKGROUNDCOLOR, TWTY_UINT16), 16u);
    }
    EXPECT_EQ(Device(ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL), 1u);
    EXPECT_TRUE(ds_->m_SizeDetection);
}

TEST_F(SettingsPush, CacheModeOfTheScan) {
    Mark(ICAP_EXT_CACHEMODE, TWTY_UINT16, 1);
    CTWAINDS_Vondra::m_ScannerID = 2;
    // An assisted scan reads without the cache.
    EXPECT_EQ(ds_->kvrtwChangeCacheMode(2), TWRC_SUCCESS);
    EXPECT_EQ(Device(ICAP_EXT_CACHEMODE, TWTY_UINT16), 0u);
    // Models 64 and 65 keep theirs.
    Mark(ICAP_EXT_CACHEMODE, TWTY_UINT16, 1);
    CTWAINDS_Vondra::m_ScannerID = 64;
    EXPECT_EQ(ds_->kvrtwChangeCacheMode(2), TWRC_SUCCESS);
    EXPECT_EQ(Device(ICAP_EXT_CACHEMODE, TWTY_UINT16), 1u);
}

TEST_F(SettingsPush, AssistedScanPrepicksNothing) {
    Mark(CAP_EXT_PREPICK, TWTY_UINT16, 1);
    CTWAINDS_Vondra::m_ScannerID = 28;  // no double-feed settings on this model
    EXPECT_EQ(ds_->setCarrierSheetAndMultiFeed(2), TWRC_SUCCESS);
    EXPECT_EQ(Device(CAP_EXT_PREPICK, TWTY_UINT16), 0u);
}

// A carrier-sheet scan starts on a device that takes multifeed error mode 1
// (vendor page bytes 114 and 118) with the device's carrier-sheet length
// detection, and on one that refuses it (the default simulated device) with
// the undefined size on a background the pipeline crops: a deskew that the
// support library does not offer is left as it is, not a failure.
TEST_F(SettingsPush, CarrierSheetStartsWithOrWithoutTheDevicesMultifeedErrorMode) {
    const std::string devices = plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini");
    const struct {
        const char* vendorPage;
        bool errorModeTaken;
    } cases[] = {{"", false}, {"114=0x10 118=0x01", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vendorPage);
        ASSERT_TRUE(plat::WritePrivateProfileString("Device0", "VendorPage", c.vendorPage, devices.c_str()));
        TearDown();
        SetUp();  // the vendor page is read when the source opens the device
        Mark(ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, 0);
        Mark(ICAP_EXT_BACKGROUNDCOLOR, TWTY_UINT16, 0);
        CScanEngine* engine = ds_->getScanEngine();
        engine->snapshot.carrierSheetType = 2;
        engine->snapshot.overscan = -1;
        ASSERT_EQ(ds_->setCarrierSheetAndMultiFeed(0), TWRC_SUCCESS) << CTWAINDS_Vondra::getConditionCode();
        EXPECT_EQ(Device(ICAP_SUPPORTEDSIZES, TWTY_UINT16), 4u);
        EXPECT_EQ(Device(ICAP_EXT_CARRIERSHEET, TWTY_UINT16), 0u);
        EXPECT_EQ(Device(ICAP_EXT_MULTIFEEDERRORMODE, TWTY_UINT16), c.errorModeTaken ? 1u : 0u);
        if (c.errorModeTaken) {
            EXPECT_EQ(Device(ICAP_EXT_LENGTHDETECTION, TWTY_UINT16), 11u);
            EXPECT_EQ(engine->snapshot.overscan, 4);
        } else {
            EXPECT_EQ(Device(CAP_EXT_DOUBLEFEEDCONTROL, TWTY_UINT16), 0u);
            EXPECT_EQ(Device(ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL), 0u);
            EXPECT_EQ(Device(ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL), 1u);
            EXPECT_EQ(Device(ICAP_EXT_BACKGROUNDCOLOR, TWTY_UINT16), 16u);
            EXPECT_EQ(engine->snapshot.overscan, 0);
        }
        EXPECT_TRUE(ds_->m_SizeDetection);
    }
    ASSERT_TRUE(plat::WritePrivateProfileString("Device0", "VendorPage", "", devices.c_str()));
}

TEST_F(SettingsPush, MessageModeAndIndicators) {
    ds_->m_ErrorMsgModeExplicit = true;
    ds_->m_ErrorMsgMode = 0;
    Mark(CAP_EXT_OUTERRORMSG, TWTY_UINT16, 1);
    EXPECT_EQ(ds_->setMsgMode(), 0);
    EXPECT_EQ(Device(CAP_EXT_OUTERRORMSG, TWTY_UINT16), 0u);
    ASSERT_TRUE(Set(CAP_INDICATORS, TWTY_BOOL, 0));
    Mark(CAP_INDICATORS, TWTY_BOOL, 1);
    EXPECT_EQ(ds_->setIndicatorsMode(), 0);
    EXPECT_EQ(Device(CAP_INDICATORS, TWTY_BOOL), 0u);
}

// The device status poll and the device's setting record, as scanctl answers
// them for the simulated scanner.
TEST_F(SettingsPush, DeviceStatusAndSettingRecord) {
    EXPECT_EQ(ds_->scanctlOnlineCheck(), 0);
    EXPECT_TRUE(ds_->getFeederLoaded());
    ASSERT_EQ(SimControl("empty"), 0);
    EXPECT_FALSE(ds_->getFeederLoaded());
    ASSERT_EQ(SimControl("reset"), 0);
    EXPECT_TRUE(ds_->getFeederLoaded());
    // Manual feed from the status record (models without the setting-record byte).
    CTWAINDS_Vondra::m_ScannerID = 12;
    ds_->m_ManualFeed = true;
    EXPECT_EQ(ds_->getManualFeedMode(), TWRC_SUCCESS);
    EXPECT_FALSE(ds_->m_ManualFeed);
    // The double-feed mode of the setting record (210 bytes): one of 0, 2, 3
    // or 4; where the device layer cannot read the record, scanctl's refusal
    // and its condition code reach the caller and the mode stays 0.
    int mode = -1;
    const short rc = ds_->getDoublefeedmodeFromEeprom(mode);
    if (rc == TWRC_SUCCESS) {
        EXPECT_TRUE(mode == 0 || mode == 2 || mode == 3 || mode == 4) << mode;
    } else {
        EXPECT_EQ(rc, TWRC_FAILURE);
        EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_BUMMER);
        EXPECT_EQ(mode, 0);
    }
}

// The pending-transfer triplets when no scan run is left (the states set as
// the transfer sequence would leave them): a MSG_ENDXFER that finds nothing
// more ends the sequence; MSG_RESET in state 5 answers 0 and keeps the
// state; the layout is refused after the enable.
TEST_F(SettingsPush, PendingTransfersWithoutAScanRun) {
    auto call = [&](TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return ds_->DS_Entry(&app_, dg, dat, msg, data);
    };
    ds_->m_State = DS_STATE_XFER_READY;
    TW_PENDINGXFERS p{7, 7};
    ASSERT_EQ(call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &p), TWRC_SUCCESS);
    EXPECT_EQ(+p.Count, 0);
    ASSERT_EQ(call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
    EXPECT_EQ(+p.Count, 0);
    EXPECT_EQ(+p.EOJ, 0u);
    EXPECT_EQ(ds_->getState(), DS_STATE_ENABLED);

    // State 5.
    p = TW_PENDINGXFERS{7, 7};
    ASSERT_EQ(call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &p), TWRC_SUCCESS);
    EXPECT_EQ(+p.Count, 0);
    EXPECT_EQ(ds_->getState(), DS_STATE_ENABLED);
    EXPECT_EQ(call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_BADVALUE);
    EXPECT_EQ(call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_FAILURE);
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_SEQERROR);
    TW_IMAGELAYOUT layout{};
    EXPECT_EQ(call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_FAILURE);
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_SEQERROR);
    EXPECT_EQ(call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
    EXPECT_EQ(layout.PageNumber, 1u);
    TW_SETUPFILEXFER file{};
    EXPECT_EQ(call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, &file), TWRC_FAILURE);
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_SEQERROR);
    EXPECT_EQ(call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, nullptr), TWRC_FAILURE);
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_BADPROTOCOL);
    TW_EVENT event{};
    event.TWMessage = MSG_XFERREADY;
    EXPECT_EQ(call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
    EXPECT_EQ(event.TWMessage, MSG_NULL);

    // State 7 takes no file-transfer set-up.
    ds_->m_State = DS_STATE_TRANSFERRING;
    EXPECT_EQ(call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &file), TWRC_FAILURE);
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_SEQERROR);
    // State 6 and 7: MSG_RESET ends the sequence.
    for (DS_State state : {DS_STATE_XFER_READY, DS_STATE_TRANSFERRING}) {
        ds_->m_State = state;
        p = TW_PENDINGXFERS{7, 7};
        ASSERT_EQ(call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &p), TWRC_SUCCESS);
        EXPECT_EQ(+p.Count, 0);
        EXPECT_EQ(ds_->getState(), DS_STATE_ENABLED);
    }
    TW_USERINTERFACE ui{};
    EXPECT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(ds_->getState(), DS_STATE_OPEN);
}

// The assisted-scan images as the assisted-scan server fetches them: the
// image information and extended information of the queue's front image,
// then its pending record, which moves the queue on.
TEST_F(SettingsPush, AssistedImagesAreFetchedInOrder) {
    CScanEngine& engine = *ds_->getScanEngine();
    auto queue = [&](TW_INT32 width, bool withList, TW_UINT16 count) {
        _VD_ASSISTIMAGEIP r{};
        r.head = {kRecordOutput, kRecordPage, 0, 0, 0, 0};
        r.imageInfo.ImageWidth = width;
        if (withList) {
            // Two rows of grey pixels in pipeline memory, which the queue owns.
            r.imageInfo.ImageLength = 2;
            r.imageInfo.SamplesPerPixel = 1;
            r.imageInfo.BitsPerPixel = 8;
            r.imageInfo.PixelType = TWPT_GRAY;
            r.imageInfo.XResolution.Whole = r.imageInfo.YResolution.Whole = 100;
            r.dataSize = static_cast<uint32_t>(width) * 2;
            ASSERT_EQ(OnxipEntries().AllocMem(&r.pixels, r.dataSize), 0);
            std::memset(r.pixels, 0x80, r.dataSize);
        }
        if (withList) {
            auto* ext = static_cast<TW_EXTIMAGEINFO*>(plat::GlobalAlloc(plat::GPTR, ExtImageInfoRecordBytes(1)));
            ext->NumInfos = 1;
            ext->Info[0] = TW_INFO{TWEI_PAGESIDE, TWTY_UINT16, 1, TWRC_SUCCESS, 2};
            r.extInfo = ext;
        }
        PendingXferRecord p{};
        p.pending = TW_PENDINGXFERS{count, 0};
        engine.PushAssistOutputRecord(r);
        engine.PushAssistOutputXfer(p);
    };
    ASSERT_NO_FATAL_FAILURE(queue(8, true, 0xFFFF));
    ASSERT_NO_FATAL_FAILURE(queue(654, false, 0));
    // The last image of a set is followed by the set's end record.
    engine.QueueAssistEnd();

    // The first image is written as BMP to the file named by the set-up; its
    // pixels are released and the image stays queued for its description.
    const std::string bmp = plat::test::MakeTempDir() + "/assist.bmp";
    TW_SETUPFILEXFER setup{};
    std::snprintf(setup.FileName, sizeof setup.FileName, "%s", bmp.c_str());
    EXPECT_EQ(ds_->internal_setupfilexfer(&setup), TWRC_SUCCESS);
    EXPECT_STREQ(ds_->m_AssistFileName, bmp.c_str());
    CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
    ASSERT_EQ(ds_->internal_imagefilexfer(), TWRC_XFERDONE);
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_SUCCESS);
    const std::string written = plat::test::ReadFile(bmp);
    ASSERT_GE(written.size(), 54u);
    EXPECT_EQ(written.substr(0, 2), "BM");
    EXPECT_EQ(engine.assistOutputRecords.front()->pixels, nullptr);

    TW_IMAGEINFO info{};
    ASSERT_EQ(ds_->internal_imageinfo(&info), TWRC_SUCCESS);
    EXPECT_EQ(+info.ImageWidth, 8);
    EXPECT_EQ(+info.Compression, TWCP_NONE);
    alignas(8) uint8_t raw[ExtImageInfoRecordBytes(2)] = {};
    auto* ext = reinterpret_cast<TW_EXTIMAGEINFO*>(raw);
    ext->NumInfos = 2;
    ext->Info[0].InfoID = TWEI_PAGESIDE;
    ext->Info[1].InfoID = TWEI_DOCUMENTNUMBER;
    ASSERT_EQ(ds_->internal_extimageinfo(ext), TWRC_SUCCESS);
    EXPECT_EQ(+ext->Info[0].ReturnCode, TWRC_SUCCESS);
    EXPECT_EQ(+ext->Info[0].Item, 2u);
    EXPECT_EQ(+ext->Info[1].ReturnCode, TWRC_INFONOTSUPPORTED);
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(ds_->internal_pendingxfers(&pending), TWRC_SUCCESS);
    EXPECT_EQ(+pending.Count, 0xFFFF);

    // The next image, which carries no extended information and no pixels:
    // no file is written.
    std::remove(bmp.c_str());
    EXPECT_EQ(ds_->internal_imagefilexfer(), TWRC_FAILURE);
    EXPECT_FALSE(std::ifstream(bmp).is_open());
    ASSERT_EQ(ds_->internal_imageinfo(&info), TWRC_SUCCESS);
    EXPECT_EQ(+info.ImageWidth, 654);
    EXPECT_EQ(ds_->internal_extimageinfo(ext), TWRC_FAILURE);
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_LOWMEMORY);
    ASSERT_EQ(ds_->internal_pendingxfers(&pending), TWRC_SUCCESS);
    EXPECT_EQ(+pending.Count, 0);
    // The end record went with the last image.
    EXPECT_TRUE(engine.assistOutputRecords.empty());

    EXPECT_EQ(ds_->internal_imageinfo(nullptr), TWRC_FAILURE);
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_BADVALUE);
    EXPECT_EQ(ds_->internal_pendingxfers(nullptr), TWRC_FAILURE);
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_BADVALUE);
    EXPECT_EQ(ds_->internal_setupfilexfer(nullptr), TWRC_FAILURE);
}

}  // namespace
