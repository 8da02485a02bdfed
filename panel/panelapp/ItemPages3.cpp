#include "panel/panelapp/ItemPages3.h"

std::unique_ptr<CDevSetPage> MakePaperPathChoicePage(int item);
std::unique_ptr<CDevSetPage> MakeMultiDropoutPage(int item);
std::unique_ptr<CDevSetPage> MakeOverscanSliderPage(int item);

std::unique_ptr<CDevSetPage> MakeItemPage3(int item) {
    for (auto make : {MakePaperPathChoicePage, MakeMultiDropoutPage, MakeOverscanSliderPage})
        if (auto page = make(item)) return page;
    return nullptr;
}
