// The detailed settings window's black-and-white method controls for each
// kind of application: the ISIS connector has no threshold slider for the
// static threshold and no ATVQ slider.
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/tests/GuiTestApp.h"
#include "platform/twain/TwainValues.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>
#include <vector>

namespace {

int32_t g_DsType = 0;

TEST(GroupHandlers, TheBlackAndWhiteControlsFollowTheMethodAndTheApplication) {
    guitest::App();
    SourceFunctions f{};
    f.getDsType = [](CTWAINDS_Vondra*) { return g_DsType; };
    SetSourceFunctions(f);
    InitGuiSettingsPaths(0, TWLG_ENGLISH);
    auto* ui = static_cast<QT_UI*>(CreateUI(nullptr));
    const struct {
        int32_t dsType, method;
        std::vector<const char*> shown, hidden;
    } cases[] = {
        {1, 1, {"BSharpnessFrame", "BWhiteLevelFollowerFrame", "CleanupLine"},
         {"SThresholdSlider", "ATVQSlider", "DSensitivitySlider", "DBackgroundThresholdSlider"}},
        {0, 1, {"SThresholdSlider"}, {"ATVQSlider"}},
        {1, 2, {"BWhiteLevelFollowerFrame"}, {"ATVQSlider", "CleanupLine", "BSharpnessFrame"}},
        {0, 2, {"ATVQSlider", "BWhiteLevelFollowerFrame"}, {"CleanupLine", "BSharpnessFrame"}},
        {1, 5, {"SThresholdSlider", "SEE_HalftoneFrame"}, {"HalftoneFrame"}},
        {0, 6, {}, {"BWhiteLevelFollowerFrame", "CleanupLine", "DSensitivitySlider", "SThresholdSlider"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "DS type " << c.dsType << ", method " << c.method);
        g_DsType = c.dsType;
        auto window = std::make_unique<AddHookMode>(ui, nullptr);
        window->ShowBinarizationControls(c.method);
        for (const char* name : c.shown) EXPECT_FALSE(window->findChild<QWidget*>(name)->isHidden()) << name;
        for (const char* name : c.hidden) EXPECT_TRUE(window->findChild<QWidget*>(name)->isHidden()) << name;
    }
    DestroyUI(ui);
    QFile::remove(CurrentGuiSettingsPaths().common);
    SetSourceFunctions(SourceFunctions{});
}

}  // namespace
