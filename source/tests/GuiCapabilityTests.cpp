// The settings GUI's capability access against a source opened on the
// simulated scanner through the real scanctl and support library: what the
// GUI sets reaches the capability, what the source refuses throws
// CapException and leaves the source's value, the supported flags follow
// the model, and the configuration switches reach the source.
#include "source/tests/RealStackSource.h"

#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"

#include <QApplication>
#include <QFile>

namespace {

using realstack::RealStackSource;

void App() {
    static int argc = 1;
    static char name[] = "twsource_entry_point_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

class GuiCapabilities : public RealStackSource {
public:
    void SetUp() override {
        App();
        RealStackSource::SetUp();
    }
    QT_UI* Ui() { return static_cast<QT_UI*>(ds->m_UI); }
};

TEST_F(GuiCapabilities, SetsReachTheSourceAndRefusalsKeepItsValue) {
    GuiBase base(Ui());
    EXPECT_EQ(base.GetDS(), ds.get());
    EXPECT_EQ(base.pixelScale, Fresh(ICAP_EXT_PIXELSCALE));

    EXPECT_TRUE(base.SetCapInt(ICAP_PIXELTYPE, TWPT_GRAY));
    EXPECT_EQ(GuiNow(ICAP_PIXELTYPE), TWPT_GRAY);
    EXPECT_EQ(GuiCapValue(ds.get(), ICAP_PIXELTYPE).GetCurrentItem16(), TWPT_GRAY);
    EXPECT_TRUE(base.SetCapFloat(ICAP_XRESOLUTION, 200.0f));
    EXPECT_EQ(NowFloat(ICAP_XRESOLUTION), 200.0f);

    // A resolution the model cannot scan at: refused, 200 stays.
    try {
        base.SetCapFloat(ICAP_XRESOLUTION, 54321.0f);
        ADD_FAILURE() << "no exception";
    } catch (const CapException& e) {
        EXPECT_EQ(e.GetErrorId(), 1);
        EXPECT_EQ(e.GetCapId(), ICAP_XRESOLUTION);
        EXPECT_EQ(GuiBase::CapErrorText(e), QString("Internal Error\nCapID=0x1118 , ErrorID=1"));
    }
    EXPECT_EQ(NowFloat(ICAP_XRESOLUTION), 200.0f);
    // A refusal leaves no condition code for the application.
    EXPECT_EQ(Status(), TWCC_SUCCESS);

    // A capability the source does not know cannot be read.
    try {
        GuiCapValue unknown(ds.get(), 0x8FFE);
        ADD_FAILURE() << "no exception";
    } catch (const CapException& e) {
        EXPECT_EQ(e.GetErrorId(), 1);
        EXPECT_EQ(e.GetCapId(), 0x8FFE);
    }
}

TEST_F(GuiCapabilities, FlagsAndQueriesFollowTheModel) {
    GuiBase base(Ui());
    // The simulated model's feeder and the flags of what it lacks.
    EXPECT_TRUE(base.feederSupported);
    EXPECT_EQ(base.printerSupported, ds->findCapability(CAP_PRINTER, false, CALLMODE_GUI) != nullptr);
    EXPECT_EQ(base.carrierSheetSupported,
              ds->findCapability(ICAP_EXT_CARRIERSHEET, false, CALLMODE_GUI) != nullptr);
    EXPECT_FALSE(base.supported8114);

    ASSERT_EQ(Set(CAP_FEEDERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS);
    EXPECT_TRUE(base.IsFeederEnabled());
    GuiCapBoolEnum feeder(ds.get(), CAP_FEEDERENABLED);
    EXPECT_EQ(feeder.GetCurrent(), 1);
    EXPECT_TRUE(base.IsCarrierMediaNonZero());
    EXPECT_NO_THROW(base.GetEdgeCorrectionState());
    EXPECT_NO_THROW(base.IsCurrentStreamUnused());
}

TEST_F(GuiCapabilities, ConfigurationSwitchesReachTheSource) {
    GuiBase base(Ui());
    InitGuiSettingsPaths(0, TWLG_ENGLISH);
    {
        GuiSystemSettings s;
        s.setValue("Config/DeskewMode", 2);
        s.setValue("Config/CropRotationOrder", 2);
        s.setValue("Config/JpegCompressionFormat", 0);
    }
    base.ApplyConfigChanges();
    if (base.deskewModeSupported) {
        EXPECT_EQ(GuiNow(0xA05B), 1);
    }
    if (base.cropRotationOrderSupported) {
        EXPECT_EQ(GuiNow(0xA06A), 0);
    }
    EXPECT_EQ(GuiNow(0xA068), 0);
    if (base.operationPanelSupported) {
        // The panel's buttons as the configuration has them (Scan and
        // Send-to on by default), within what the device has.
        const int64_t mask = GuiNow(0xB00E);
        EXPECT_EQ(GuiNow(CAP_EXT_OPERATIONPANELENABLED), 3 & mask);
    }
    QFile::remove(CurrentGuiSettingsPaths().common);
}

}  // namespace
