// The generic page of the Option dialog (CFuncGeneric, dialog 2129, tab
// "Generic"): the display unit of every size value. A click on a unit tells
// the Option dialog at once, which re-expresses the imprinter page's offset.
#pragma once

#include "vazazu/scanctl/dialogs/FuncPage.h"

#include <memory>

#include <functional>

enum FuncGenericControl : int {
    kCtlUnitInches = 241,
    kCtlUnitMillimeters = 243,
    kCtlUnitPixels = 246,
};

class CFuncGeneric : public CFuncPage {
public:
    CFuncGeneric() : CFuncPage(2129) {}

    BOOL OnInitDialog() override;
    // The unit into the working, side and multi-image records.
    void Commit();
    // The unit notice to the Option dialog: the clicked radio's id.
    std::function<void(int radioId)> onUnitNotice;

protected:
    void BuildControls(QWidget& page) override;

private:
    std::unique_ptr<CIRadButton> unit_;
};
