// The Color page of the advanced image dialog: the sliders and edits of
// each tab and colour, their limits, a refused tab change, the preset gamma,
// what Commit writes and the preview with a pasted sample.
#include "ImagePageFixture.h"

#include "vazazu/scanctl/dialogs/ImageOpt1Dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>

using scanctltest::ImagePageTest;

namespace {

class ColorPage : public ImagePageTest {
protected:
    void SetUp() override {
        ImagePageTest::SetUp();
        // A colour model that lets the user pick a colour.
        CurrentModelRecord.ImageFlags = 0x100 | 0x40;
        CurrentModelRecord.ToneFlags = 0x2;
        CurrentModelRecord.GammaFlags = 0x20;
        WorkingParam.ImageComposition = 5;
        WorkingParamEx.GammaPattern = 5;
        WorkingParamEx.ShadowRed = WorkingParamEx.ShadowGreen = WorkingParamEx.ShadowBlue = 10;
        WorkingParamEx.HighlightRed = WorkingParamEx.HighlightGreen = WorkingParamEx.HighlightBlue = 240;
        WorkingParamEx.ContrastRed = WorkingParamEx.ContrastGreen = WorkingParamEx.ContrastBlue = 128;
        WorkingParamEx.BrightnessRed = WorkingParamEx.BrightnessGreen = WorkingParamEx.BrightnessBlue = 128;
        WorkingParamEx.GammaRed = WorkingParamEx.GammaGreen = WorkingParamEx.GammaBlue = 10;
        WorkingParam.Threshold = 128;
        WorkingParam.Contrast = WorkingParam.Brightness = 128;
    }
    void Open() {
        page = std::make_unique<CImageOpt1Dlg>();
        page->notifyParent = [this](int code, QWidget* control) { notices.push_back({code, control}); };
        ASSERT_TRUE(page->Create(host_.get()));
    }
    QWidget* W() { return page->Window(); }
    QSlider* Slider(int id) { return Ctl<QSlider>(W(), id); }
    QLineEdit* Edit(int id) { return Ctl<QLineEdit>(W(), id); }
    QRadioButton* Radio(int id) { return Ctl<QRadioButton>(W(), id); }
    QTabBar* Tabs() { return Ctl<QTabBar>(W(), kCtlOptTabs); }
    void Type(int id, const QString& text) {
        Edit(id)->setText(text);
        page->ValidateEdit(id);
    }
    void GoToTab(int index) { Tabs()->setCurrentIndex(index); }
    std::unique_ptr<CImageOpt1Dlg> page;
    std::vector<std::pair<int, QWidget*>> notices;
};

TEST_F(ColorPage, ShadowAndHighlightKeepTheirOrder) {
    Open();
    EXPECT_EQ(Tabs()->count(), 3);  // no threshold tab for colour
    EXPECT_EQ(Ctl<QLabel>(W(), kCtlOptLabel1)->text(), "Shado&w");
    EXPECT_EQ(Slider(kCtlOptSlider1)->value(), 10);
    EXPECT_EQ(Slider(kCtlOptSlider2)->value(), 240);
    // The highlight dragged down to the shadow is pushed to shadow + 1.
    Slider(kCtlOptSlider2)->setValue(10);
    EXPECT_EQ(Slider(kCtlOptSlider2)->value(), 11);
    EXPECT_EQ(Edit(kCtlOptEdit2)->text(), "11");
    EXPECT_EQ(page->Values().highlight[0], 11);
    EXPECT_EQ(page->Values().highlight[2], 11);  // common setting: all three colours
    // A shadow typed above the highlight becomes highlight - 1.
    Slider(kCtlOptSlider2)->setValue(150);
    Type(kCtlOptEdit1, "200");
    EXPECT_EQ(Edit(kCtlOptEdit1)->text(), "149");
    EXPECT_EQ(Slider(kCtlOptSlider1)->value(), 149);
    EXPECT_EQ(page->Values().shadow[1], 149);
}

TEST_F(ColorPage, GammaAndContrastLimits) {
    Open();
    GoToTab(2);
    EXPECT_EQ(page->CurrentTab(), 2);
    EXPECT_EQ(Ctl<QLabel>(W(), kCtlOptLabel1)->text(), "&Gamma");
    EXPECT_TRUE(Edit(kCtlOptEdit2)->isHidden());
    EXPECT_EQ(Edit(kCtlOptEdit1)->text(), "1.0");
    Type(kCtlOptEdit1, "0.05");
    EXPECT_EQ(Edit(kCtlOptEdit1)->text(), "0.1");
    EXPECT_EQ(Slider(kCtlOptSlider1)->value(), 1);
    Slider(kCtlOptSlider1)->setValue(25);
    EXPECT_EQ(Edit(kCtlOptEdit1)->text(), "2.5");
    EXPECT_EQ(page->Values().gamma[0], 25);
    // Return in the brightness edit on tab 1 with 300 gives 255.
    GoToTab(1);
    Edit(kCtlOptEdit2)->setText("300");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Edit(kCtlOptEdit2), &enter);
    EXPECT_EQ(Edit(kCtlOptEdit2)->text(), "255");
    EXPECT_EQ(page->Values().brightness[0], 255);
}

TEST_F(ColorPage, PerColourValuesBelongToTheirColour) {
    Open();
    Radio(kCtlOptColour)->click();
    ASSERT_TRUE(Radio(kCtlOptGreen)->isEnabled());
    Radio(kCtlOptGreen)->click();
    Slider(kCtlOptSlider1)->setValue(30);
    EXPECT_EQ(page->Values().shadow[1], 30);
    EXPECT_EQ(page->Values().shadow[0], 10);
    EXPECT_EQ(page->Values().shadow[2], 10);
    // Switching to blue stores green's values first, then shows blue's.
    Edit(kCtlOptEdit2)->setText("200");
    Radio(kCtlOptBlue)->click();
    EXPECT_EQ(page->Values().highlight[1], 240);  // the slider's position is what is stored
    EXPECT_EQ(Slider(kCtlOptSlider1)->value(), 10);
    Slider(kCtlOptSlider2)->setValue(220);
    EXPECT_EQ(page->Values().highlight[2], 220);
    page->Commit();
    EXPECT_EQ(+WorkingParamEx.ShadowGreen, 30);
    EXPECT_EQ(+WorkingParamEx.ShadowRed, 10);
    EXPECT_EQ(+WorkingParamEx.HighlightBlue, 220);
    EXPECT_EQ(+WorkingParamEx.RGBCommon, 0x102);
    EXPECT_EQ(+WorkingParam.Contrast, 128);
}

// A page opened on per-colour settings shows the stored colour's values, so
// that a slider moved next writes that colour's own values (not red's).
TEST_F(ColorPage, OpenedOnBlueItShowsBluesValues) {
    WorkingParamEx.RGBCommon = 0x102;
    WorkingParamEx.ShadowBlue = 50;
    WorkingParamEx.HighlightBlue = 180;
    Open();
    EXPECT_TRUE(Radio(kCtlOptBlue)->isChecked());
    EXPECT_EQ(Slider(kCtlOptSlider1)->value(), 50);
    EXPECT_EQ(Slider(kCtlOptSlider2)->value(), 180);
    Slider(kCtlOptSlider1)->setValue(60);
    EXPECT_EQ(page->Values().highlight[2], 180);
    EXPECT_EQ(page->Values().shadow[2], 60);
    EXPECT_EQ(page->Values().shadow[0], 10);
}

TEST_F(ColorPage, AnOutOfRangeEditRefusesTheTabChange) {
    Open();
    Edit(kCtlOptEdit1)->setText("300");
    GoToTab(1);
    EXPECT_EQ(page->CurrentTab(), 0);
    EXPECT_EQ(Tabs()->currentIndex(), 0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, 1);
    EXPECT_EQ(notices[0].second, Edit(kCtlOptEdit1));
    // Corrected: the next change goes through.
    GoToTab(1);
    EXPECT_EQ(page->CurrentTab(), 1);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(ColorPage, CommonSettingsAndSrgb) {
    Open();
    Radio(kCtlOptColour)->click();
    Radio(kCtlOptRed)->click();
    GoToTab(1);
    Slider(kCtlOptSlider1)->setValue(90);  // red's contrast
    Radio(kCtlOptCommon)->click();
    // sRGB: the values and the colour selection are locked.
    Ctl<QCheckBox>(W(), kCtlOptSrgb)->click();
    EXPECT_FALSE(Slider(kCtlOptSlider1)->isEnabled());
    EXPECT_FALSE(Radio(kCtlOptColour)->isEnabled());
    page->Commit();
    EXPECT_EQ(+WorkingParamEx.ContrastRed, 90);
    EXPECT_EQ(+WorkingParamEx.ContrastBlue, 90);  // common: red's values for all
    EXPECT_EQ(+WorkingParam.Contrast, 90);
    EXPECT_EQ(+WorkingParamEx.ColorMatching, 1);
    EXPECT_EQ(+WorkingParamEx.RGBCommon, 0);
}

TEST_F(ColorPage, GrayOnAToneModelTakesTheCustomPresetAndBlackAndWhiteHasAThreshold) {
    CurrentModelRecord.GammaTable = 1;  // tone capable
    WorkingParam.ImageComposition = 2;
    WorkingParamEx.GammaPattern = 0;
    Open();
    auto* preset = Ctl<QComboBox>(W(), kCtlOptPreset);
    EXPECT_EQ(Selected(preset), 5u);
    EXPECT_FALSE(preset->isEnabled());
    EXPECT_TRUE(Slider(kCtlOptSlider1)->isEnabled());
    page.reset();

    WorkingParam.ImageComposition = 0;
    WorkingParam.Threshold = 0;
    WorkingParamEx.ShadowRed = 0;
    WorkingParamEx.HighlightRed = 255;
    Open();
    ASSERT_EQ(Tabs()->count(), 4);
    GoToTab(3);
    EXPECT_EQ(Ctl<QLabel>(W(), kCtlOptLabel1)->text(), "Threshol&d");
    // Threshold 0 binarises the preview at 128.
    EXPECT_EQ(page->Tables()[0][127], 0);
    EXPECT_EQ(page->Tables()[0][128], 255);
    Slider(kCtlOptSlider1)->setValue(100);
    EXPECT_EQ(page->Tables()[0][100], 255);
    page->Commit();
    EXPECT_EQ(+WorkingParam.Threshold, 100);
}

TEST_F(ColorPage, APastedPictureBecomesTheUprightSample) {
    Open();
    // A picture red on top and blue below.
    QImage picture(20, 30, QImage::Format_RGB888);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x) picture.setPixelColor(x, y, y < 15 ? QColor(200, 0, 0) : QColor(0, 0, 200));
    QApplication::clipboard()->setImage(picture);
    // Ctrl+V in an edit of the page too.
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    const QString typed = Edit(kCtlOptEdit1)->text();
    QApplication::sendEvent(Edit(kCtlOptEdit1), &paste);
    EXPECT_EQ(Edit(kCtlOptEdit1)->text(), typed);
    const QImage sample = Ctl<QLabel>(W(), kCtlOptSample)->pixmap().toImage();
    ASSERT_EQ(sample.size(), QSize(kTonePreviewWidth, kTonePreviewHeight));
    EXPECT_EQ(sample.pixelColor(60, 10), QColor(200, 0, 0));
    EXPECT_EQ(sample.pixelColor(60, 140), QColor(0, 0, 200));
    // The After picture through a dark curve: the red is darker.
    GoToTab(2);
    Slider(kCtlOptSlider1)->setValue(5);
    const QImage after = Ctl<QLabel>(W(), kCtlOptAfter)->pixmap().toImage();
    EXPECT_LT(page->Tables()[0][200], 200);
    EXPECT_EQ(after.pixelColor(60, 10).red(), page->Tables()[0][200]);
    EXPECT_EQ(after.pixelColor(60, 140).blue(), page->Tables()[2][200]);
}

}  // namespace
