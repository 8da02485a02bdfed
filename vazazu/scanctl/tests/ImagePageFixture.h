// The base of the image-page tests: offscreen windows, recorded message
// boxes, a model record the test shapes, and every record and setting the
// pages read or write kept and put back around each test.
#pragma once

#include "DialogTestSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scanctltest {

class ImagePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dlgtest::PrepareDialogTest());
        records_.emplace();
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
        records_.reset();
    }

    // The control `id` of a window.
    template <class T>
    static T* Ctl(const QWidget* window, int id) {
        return window->findChild<T*>(QString("ctl%1").arg(id));
    }
    // Chooses the item with `data` as a user does (the choice notification follows).
    static bool Choose(QComboBox* combo, unsigned data) { return dlgtest::ChooseItem(combo, data); }
    // The item data of a combo, in list order.
    static std::vector<unsigned> Items(const QComboBox* combo) { return dlgtest::ItemData(combo); }
    static unsigned Selected(const QComboBox* combo) { return combo->currentData().toUInt(); }
    // The texts of the boxes shown since the last call.
    static std::vector<std::string> Boxes() {
        std::vector<std::string> texts = dlgtest::ShownBoxTexts();
        plat::ClearShownMessageBoxes();
        return texts;
    }

    std::unique_ptr<QDialog> host_;

private:
    std::optional<dlgtest::DialogRecordKeeper> records_;
};

}  // namespace scanctltest
