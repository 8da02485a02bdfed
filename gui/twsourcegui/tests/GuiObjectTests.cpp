// The GUI object as the data source drives it and as its controls reach the
// source: the containers the capability helpers send (checked on a recording
// table of source functions), the answers they give, the flags an enable
// leaves, the buttons' calls into the source, and the sample-profile folder.
#include "gui/twsourcegui/TwsourceGui.h"

#include "platform/base/Paths.h"
#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gui_object_tests {

namespace {

// What the source saw of the last MSG_SET, and what it answers.
struct Recorder {
    int sets = 0;
    uint16_t msg = 0, cap = 0, conType = 0;
    int32_t callMode = -1;
    size_t handleSize = 0;
    std::vector<uint8_t> bytes;  // the handle's content when the source was called
    int16_t answer = TWRC_SUCCESS;
    int32_t ownItemType = -1;  // the item type of the source's container
    bool allocFails = false;
    int16_t conditionCode = 99;
    std::vector<std::string> calls;  // scan and close requests, in order
    bool startOk = true, readyOk = true;
} g;

// Handles are heap blocks with their size in front.
void* Alloc(uint32_t size) {
    if (g.allocFails) return nullptr;
    auto* block = static_cast<uint8_t*>(std::calloc(1, size + sizeof(size_t)));
    *reinterpret_cast<size_t*>(block) = size;
    return block;
}
void* Lock(void* h) { return static_cast<uint8_t*>(h) + sizeof(size_t); }
size_t SizeOf(void* h) { return *static_cast<size_t*>(h); }

SourceFunctions Recording() {
    SourceFunctions f{};
    f.datCapability = [](CTWAINDS_Vondra*, uint16_t msg, void* data, int32_t mode) -> int16_t {
        auto* cap = static_cast<TW_CAPABILITY*>(data);
        ++g.sets;
        g.msg = msg;
        g.cap = cap->Cap;
        g.conType = cap->ConType;
        g.callMode = mode;
        g.handleSize = SizeOf(cap->hContainer);
        const auto* p = static_cast<const uint8_t*>(Lock(cap->hContainer));
        g.bytes.assign(p, p + g.handleSize);
        g.conditionCode = TWCC_BADVALUE;  // as a refusing source leaves it
        return g.answer;
    };
    f.capabilityItemType = [](CTWAINDS_Vondra*, uint16_t) { return g.ownItemType; };
    f.setConditionCode = [](int16_t code) { g.conditionCode = code; };
    f.dsmAlloc = Alloc;
    f.dsmLock = Lock;
    f.dsmUnlock = [](void*) {};
    f.dsmFree = [](void* h) { std::free(h); };
    f.floatToFix32 = [](float v) {
        const auto n = static_cast<int32_t>(v * 65536.0f + (v < 0 ? -0.5f : 0.5f));
        return TW_FIX32{static_cast<TW_INT16>(n >> 16), static_cast<TW_UINT16>(n & 0xFFFF)};
    };
    f.startScanning = [](CTWAINDS_Vondra*) { return g.calls.push_back("start"), g.startOk; };
    f.stopScanning = [](CTWAINDS_Vondra*) { return g.calls.push_back("stop"), true; };
    f.doXferReadyEvent = [](CTWAINDS_Vondra*) { return g.calls.push_back("xferready"), g.readyOk; };
    f.doCloseDSRequestEvent = [](CTWAINDS_Vondra*) { return g.calls.push_back("closereq"), true; };
    f.doCloseDSOkEvent = [](CTWAINDS_Vondra*) { return g.calls.push_back("closeok"), true; };
    return f;
}

std::vector<uint8_t> LE16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
std::vector<uint8_t> LE32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct UiDeleter {
    void operator()(CTWAIN_UI* ui) const { DestroyUI(ui); }
};
using Ui = std::unique_ptr<CTWAIN_UI, UiDeleter>;

class GuiObject : public ::testing::Test {
protected:
    void SetUp() override {
        g = Recorder{};
        SetSourceFunctions(Recording());
        ui.reset(CreateUI(nullptr));
        ASSERT_TRUE(ui);
    }
    void TearDown() override {
        ui.reset();
        SetSourceFunctions(SourceFunctions{});
    }
    Ui ui;
};

TEST_F(GuiObject, HelpersSendTheContainerOfTheirKind) {
    const TW_FIX32 half{0, 0x8000}, two{2, 0};
    const uint8_t bytes[] = {7, 8, 9};
    const uint16_t words[] = {0x1234, 0xBEEF};
    const TW_FIX32 fixes[] = {half, two};
    TW_FRAME frame{TW_FIX32{1, 0}, TW_FIX32{2, 0}, TW_FIX32{8, 0x4000}, TW_FIX32{11, 0}};
    struct Case {
        const char* name;
        std::function<bool()> send;
        uint16_t conType;
        size_t handleSize;
        std::vector<uint8_t> head;  // the first bytes of the handle
    };
    std::vector<uint8_t> str32 = Cat({LE16(TWTY_STR32), {'A', '4', 0}});
    const std::vector<Case> cases = {
        {"float", [&] { return ui->SetCapValueFloat(0x1101, 1.5f); }, TWON_ONEVALUE, 16,
         Cat({LE16(TWTY_FIX32), LE16(1), LE16(0x8000)})},
        {"frame", [&] { return ui->SetCapValueFrame(0x1102, frame); }, TWON_ONEVALUE, 18,
         Cat({LE16(TWTY_FRAME), LE16(1), LE16(0), LE16(2), LE16(0), LE16(8), LE16(0x4000), LE16(11), LE16(0)})},
        {"str32", [&] { return ui->SetCapValueSTR32(0x1103, "A4"); }, TWON_ONEVALUE, 36, str32},
        {"str255", [&] { return ui->SetCapValueSTR255(0x1104, "x"); }, TWON_ONEVALUE, 258,
         Cat({LE16(TWTY_STR255), {'x', 0}})},
        {"bytes", [&] { return ui->SetCapValueArray(0x1105, bytes, 3); }, TWON_ARRAY, 10,
         Cat({LE16(TWTY_UINT8), LE32(3), {7, 8, 9}})},
        {"words", [&] { return ui->SetCapValueArray(0x1106, words, 2); }, TWON_ARRAY, 10,
         Cat({LE16(TWTY_UINT16), LE32(2), LE16(0x1234), LE16(0xBEEF)})},
        {"fixes", [&] { return ui->SetCapValueArray(0x1107, fixes, 2); }, TWON_ARRAY, 14,
         Cat({LE16(TWTY_FIX32), LE32(2), LE16(0), LE16(0x8000), LE16(2), LE16(0)})},
        {"no words", [&] { return ui->SetCapValueArray(0x1108, static_cast<const uint16_t*>(nullptr), 0); },
         TWON_ARRAY, 6, Cat({LE16(TWTY_UINT16), LE32(0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.sets = 0;
        ASSERT_TRUE(c.send());
        EXPECT_EQ(g.sets, 1);
        EXPECT_EQ(g.msg, MSG_SET);
        EXPECT_EQ(g.callMode, 1);  // the GUI's call mode
        EXPECT_EQ(g.conType, c.conType);
        EXPECT_EQ(g.handleSize, c.handleSize);
        ASSERT_GE(g.bytes.size(), c.head.size());
        EXPECT_EQ(std::vector<uint8_t>(g.bytes.begin(), g.bytes.begin() + c.head.size()), c.head);
    }
    // A text too long for its field is cut and still ends in a zero.
    ASSERT_TRUE(ui->SetCapValueSTR32(0x1103, std::string(40, 'z').c_str()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g.bytes.data() + 2)), std::string(33, 'z'));
}

TEST_F(GuiObject, IntTakesTheItemTypeOfTheContainerOrOfTheGuiCapability) {
    struct Case {
        uint16_t cap;
        int32_t own;
        uint16_t sent;
    };
    const Case cases[] = {
        {0x1101, TWTY_INT16, TWTY_INT16}, {0xB00C, TWTY_UINT32, TWTY_UINT32},  // the container decides
        {0xB007, -1, TWTY_BOOL},          {0xB00C, -1, TWTY_BOOL},      {0xB00D, -1, TWTY_BOOL},
        {0xB010, -1, TWTY_UINT32},        {0xB011, -1, TWTY_UINT32},    {0xB006, -1, TWTY_UINT16},
        {0xB013, -1, TWTY_UINT16},        {0xB014, -1, 0},              {0x1101, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cap);
        g.ownItemType = c.own;
        ASSERT_TRUE(ui->SetCapValueInt(c.cap, -2));
        EXPECT_EQ(g.conType, TWON_ONEVALUE);
        EXPECT_EQ(g.handleSize, 6u);
        EXPECT_EQ(g.bytes, Cat({LE16(c.sent), LE32(0xFFFFFFFE)}));
    }
}

TEST_F(GuiObject, AnswerFollowsTheSourceAndLeavesNoConditionCode) {
    const std::pair<int16_t, bool> answers[] = {
        {TWRC_SUCCESS, true}, {TWRC_CHECKSTATUS, true}, {TWRC_FAILURE, false}, {TWRC_CANCEL, false}};
    for (const auto& [answer, taken] : answers) {
        SCOPED_TRACE(answer);
        g.answer = answer;
        EXPECT_EQ(ui->SetCapValueInt(0xB006, 1), taken);
        EXPECT_EQ(g.conditionCode, TWCC_SUCCESS);
    }
    // Without memory the source is not asked.
    g.allocFails = true;
    g.sets = 0;
    EXPECT_FALSE(ui->SetCapValueFloat(0x1101, 1));
    EXPECT_FALSE(ui->SetCapValueArray(0x1105, static_cast<const uint8_t*>(nullptr), 0));
    EXPECT_EQ(g.sets, 0);
}

TEST_F(GuiObject, EnableKeepsTheRequestAndScansWithoutAWindow) {
    TW_USERINTERFACE request{0, 0, reinterpret_cast<TW_HANDLE>(0x1234)};
    EXPECT_EQ(ui->DisplayTWAINGUI(request, false, true, 1), 0);
    EXPECT_TRUE(ui->IsScanning());
    EXPECT_TRUE(ui->WantsIndicators());
    EXPECT_FALSE(ui->IsSetupOnly());
    EXPECT_EQ(ui->EnvironmentRequest(), 1);
    ui->DestroyTWAINGUI();
    EXPECT_FALSE(ui->IsScanning());
    EXPECT_EQ(ui->RequestedShowUI(), 0);
    EXPECT_FALSE(ui->processEvent(nullptr));
    DestroyUI(nullptr);  // accepted
}

TEST_F(GuiObject, ButtonsStartStopAndCloseThroughTheSource) {
    // Scan: the application hears of the scan only when it started; a scan
    // the source refuses to start asks the application to close the source.
    g.startOk = false;
    ui->Scan();
    EXPECT_EQ(g.calls, (std::vector<std::string>{"start", "closereq"}));
    g.calls.clear();
    ui->DestroyTWAINGUI();
    EXPECT_FALSE(ui->IsScanning());
    g.startOk = true;
    ui->Scan();
    EXPECT_TRUE(ui->IsScanning());
    // Cancel stops only a running scan, and asks to close either way.
    ui->Cancel();
    ui->DestroyTWAINGUI();
    ui->Cancel();
    ui->SaveA();
    EXPECT_EQ(g.calls, (std::vector<std::string>{"start", "xferready", "stop", "closereq", "closereq", "closeok"}));
}

TEST_F(GuiObject, ConstructionMakesTheSampleProfileFolder) {
    const std::filesystem::path sample = std::filesystem::path(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData)) /
                                         "TWAIN Working Group/Sample2/{BB204DD7-EB53-4978-91F5-DEC087AC584D}";
    EXPECT_TRUE(std::filesystem::is_directory(sample));
    // Made again over an existing folder, and beside a file in its way: the
    // object is still made and the current folder stays.
    const auto cwd = std::filesystem::current_path();
    ui.reset(CreateUI(nullptr));
    EXPECT_TRUE(ui);
    std::filesystem::remove_all(sample.parent_path().parent_path());
    std::ofstream(sample.parent_path().parent_path().string()) << "in the way";
    ui.reset(CreateUI(nullptr));
    EXPECT_TRUE(ui);
    EXPECT_FALSE(std::filesystem::exists(sample));
    EXPECT_EQ(std::filesystem::current_path(), cwd);
}

}  // namespace

}  // namespace gui_object_tests
