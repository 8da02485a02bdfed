// The base of the image-page tests: offscreen windows, recorded message
// boxes, a model record the test shapes, and every record and setting the
// pages read or write kept and put back around each test.
#pragma once

#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace scanctltest {

class ImagePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Offscreen unless a display was chosen (the screenshot runs).
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        ASSERT_TRUE(plat::PrepareWidgetThread());
        model_ = CurrentModelRecord;
        working_ = {WorkingParam, WorkingParamEx};
        front_ = FrontSideStore;
        back_ = BackSideStore;
        luts_ = LutNames();
        settingsPath_ = g_SettingsPath;
        module_ = ScanctlModule();
        edited_ = ModuleSettings().EditedSlotIndex;
        view_ = CarrierSheetView;
        caller_ = DsCaller();
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        WorkingParam = {};
        WorkingParamEx = {};
        FrontSideStore = {};
        BackSideStore = {};
        WorkingParam.OutErrorMsg = 1;
        CarrierSheetView = 0xFFFF;
        host_ = std::make_unique<QDialog>();
    }
    void TearDown() override {
        host_.reset();
        CurrentModelRecord = model_;
        WorkingParam = working_.param;
        WorkingParamEx = working_.ex;
        FrontSideStore = front_;
        BackSideStore = back_;
        LutNames() = luts_;
        g_SettingsPath = settingsPath_;
        ScanctlModule() = module_;
        ModuleSettings().EditedSlotIndex = edited_;
        CarrierSheetView = view_;
        DsCaller() = caller_;
    }

    // The control `id` of a window.
    template <class T>
    static T* Ctl(const QWidget* window, int id) {
        return window->findChild<T*>(QString("ctl%1").arg(id));
    }
    // Chooses the item with `data` as a user does (the choice notification follows).
    static bool Choose(QComboBox* combo, unsigned data) {
        const int index = combo->findData(data);
        if (index < 0) return false;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        return true;
    }
    // The item data of a combo, in list order.
    static std::vector<unsigned> Items(const QComboBox* combo) {
        std::vector<unsigned> out;
        for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemData(i).toUInt());
        return out;
    }
    static unsigned Selected(const QComboBox* combo) { return combo->currentData().toUInt(); }
    static std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& b : plat::ShownMessageBoxes()) texts.push_back(b.text);
        plat::ClearShownMessageBoxes();
        return texts;
    }

    std::unique_ptr<QDialog> host_;

private:
    ScannerTableEntry model_{};
    ImageSlotPair working_{}, front_{}, back_{};
    LutNameBlock luts_{};
    std::string settingsPath_;
    ModuleFacts module_;
    WORD edited_ = 0;
    WORD view_ = 0;
    CallerFacts caller_{};
};

}  // namespace scanctltest
