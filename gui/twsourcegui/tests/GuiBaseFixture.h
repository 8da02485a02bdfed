// The fixture of the unit tests of the GUI's capability code: a GUI object
// and its capability access over the test source of FakeCapSource.h, made
// when a test first asks for them (after it has given its containers), and
// a check that every container handed out was freed.
#pragma once

#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/tests/FakeCapSource.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace fakecaps {

using guitest::App;

class GuiBaseFixture : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        Install();
    }
    // The capability access over the containers given so far; the sets
    // recorded until now are forgotten.
    GuiBase& Base() {
        if (!ui) ui.reset(static_cast<QT_UI*>(CreateUI(nullptr)));
        if (!base) base = std::make_unique<GuiBase>(ui.get());
        S().sets.clear();
        return *base;
    }
    void TearDown() override {
        base.reset();
        ui.reset();
        EXPECT_EQ(S().outstanding, 0) << "a container was not freed";
        S().onSet = nullptr;
        SetSourceFunctions(SourceFunctions{});
    }
    struct UiDeleter {
        void operator()(QT_UI* u) const { DestroyUI(u); }
    };
    std::unique_ptr<QT_UI, UiDeleter> ui;
    std::unique_ptr<GuiBase> base;
};

}  // namespace fakecaps
