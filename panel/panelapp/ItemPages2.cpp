#include "panel/panelapp/ItemPages2.h"

std::unique_ptr<CDevSetPage> MakeSkewStreakPage(int item);
std::unique_ptr<CDevSetPage> MakeTabCropPage(int item);
std::unique_ptr<CDevSetPage> MakeSensorPositionPage();
std::unique_ptr<CDevSetPage> MakeMaintenanceTimeoutPage(int item);
std::unique_ptr<CDevSetPage> MakeLifeCounterAlarmPage(int item);
std::unique_ptr<CDevSetPage> MakeAlarmAutoCropPage(int item);
std::unique_ptr<CDevSetPage> MakeFrameCleaningColorPage(int item);
std::unique_ptr<CDevSetPage> MakeMFIgnorePage(int item);

std::unique_ptr<CDevSetPage> MakeItemPage2(int item) {
    if (item == kItemSensorPosi) return MakeSensorPositionPage();
    if (auto page = MakeSkewStreakPage(item)) return page;
    for (auto make : {MakeMaintenanceTimeoutPage, MakeLifeCounterAlarmPage, MakeAlarmAutoCropPage,
                      MakeFrameCleaningColorPage, MakeMFIgnorePage})
        if (auto page = make(item)) return page;
    return MakeTabCropPage(item);
}
