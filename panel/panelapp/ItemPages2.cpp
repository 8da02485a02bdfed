#include "panel/panelapp/ItemPages2.h"

std::unique_ptr<CDevSetPage> MakeSkewStreakPage(int item);
std::unique_ptr<CDevSetPage> MakeTabCropPage(int item);
std::unique_ptr<CDevSetPage> MakeSensorPositionPage();

std::unique_ptr<CDevSetPage> MakeItemPage2(int item) {
    if (item == kItemSensorPosi) return MakeSensorPositionPage();
    if (auto page = MakeSkewStreakPage(item)) return page;
    return MakeTabCropPage(item);
}
