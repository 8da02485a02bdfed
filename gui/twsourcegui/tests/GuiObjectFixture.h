// A GUI object made on a table of source functions that a test gives, with
// the settings files of the English TWAIN personality, removed afterwards.
#pragma once

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"

#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainValues.h"

#include <gtest/gtest.h>

#include <QFile>

namespace guitest {

class GuiObjectFixture : public ::testing::Test {
protected:
    void Start(const SourceFunctions& functions) {
        App();
        SetSourceFunctions(functions);
        ui = static_cast<QT_UI*>(CreateUI(nullptr));
        InitGuiSettingsPaths(0, TWLG_ENGLISH);
    }
    void TearDown() override {
        DestroyUI(ui);
        QFile::remove(CurrentGuiSettingsPaths().common);
        QFile::remove(CurrentGuiSettingsPaths().user);
        SetSourceFunctions(SourceFunctions{});
    }
    QT_UI* ui = nullptr;
};

}  // namespace guitest
