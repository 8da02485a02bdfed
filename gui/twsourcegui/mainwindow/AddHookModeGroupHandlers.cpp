// The detailed settings window's setting-group handlers: the refresh of the
// sections whose fields depend on other settings (the black-and-white
// method's controls, the custom resolution, the sharpness sliders, the
// cropping groups and margin, the edge and hole-punch fields, the
// multifeed mode change). Not built yet: each leaves its controls as the
// items' handlers show them.
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include <QCoreApplication>

void AddHookMode::ShowBinarizationControls(int32_t) {}
void AddHookMode::RefreshCustomResolution() {}
void AddHookMode::UpdateAutoColorSensitivityLabels() {}
void AddHookMode::RefreshPaperDependentItems(bool) {}
void AddHookMode::RefreshVerticalLineReduction() {}
void AddHookMode::ShowSharpnessSlidersBinary() {}
void AddHookMode::ShowSharpnessSlidersGray() {}
void AddHookMode::ShowSharpnessSlidersColor() {}
void AddHookMode::ShowCroppingGroups() {}
void AddHookMode::RefreshCroppingMargin() {}
void AddHookMode::RefreshEdgeCorrectionText() {}
void AddHookMode::RefreshEdgeFillerSizes() {}
void AddHookMode::RefreshHolePunchRemoval() {}
void AddHookMode::RefreshMultifeedModeChange() {}

void AddHookMode::SetOnOffValueText(Lv2CustomButton* button, uint32_t mask) {
    if (button) button->SetValueText(QCoreApplication::translate("AddHookMode", mask != 0 ? "On" : "Off"));
}
