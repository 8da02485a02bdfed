// A GUI object made on a table of source functions that a test gives, with
// the settings files of the English TWAIN personality, removed afterwards.
#pragma once

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"

#include "source/engine/ScanSetting.h"

#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainValues.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace guitest {

// A profile of a fake store's list: its id, name and flags (bit 0: the one
// to select at start).
struct FakeProfile {
    uint32_t id;
    std::string name;
    uint32_t flags = 0;
};

// The list as the store's EnumA hands it out: the records, then their
// names, in one block that std::free releases; *count the profiles.
inline void* ProfileBlock(const std::vector<FakeProfile>& profiles, uint32_t* count) {
    size_t bytes = profiles.size() * sizeof(SettingEnumRecord);
    for (const FakeProfile& p : profiles) bytes += p.name.size() + 1;
    auto* block = static_cast<uint8_t*>(std::calloc(1, bytes));
    auto* records = reinterpret_cast<SettingEnumRecord*>(block);
    char* text = reinterpret_cast<char*>(block + profiles.size() * sizeof(SettingEnumRecord));
    for (size_t i = 0; i < profiles.size(); ++i) {
        records[i].id = profiles[i].id;
        records[i].current = profiles[i].flags;
        records[i].name = std::memcpy(text, profiles[i].name.c_str(), profiles[i].name.size() + 1);
        text += profiles[i].name.size() + 1;
    }
    *count = static_cast<uint32_t>(profiles.size());
    return block;
}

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
