// Imprinter template expansion. The device's counter support and the
// printer mode and suffix are what the support library answers; here small
// stand-ins of those two entries give each case its device.
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/ImprinterStrings.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/base/Time.h"
#include "platform/twain/TwainCapabilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

DWORD g_counterSupport = 0;
WORD g_printerMode = 0;
const char* g_suffix = "";

DWORD FakeCounterType(void*) { return g_counterSupport; }
void FakeGetSettingData(TW_UINT16 cap, void* out) {
    if (cap == CAP_PRINTERMODE) std::memcpy(out, &g_printerMode, 2);
    if (cap == CAP_PRINTERSUFFIX) std::strcpy(static_cast<char*>(out), g_suffix);
}
// 9 March 2024, 14:05.
void FixedClock(plat::SYSTEMTIME* now) {
    *now = {};
    now->wYear = 2024;
    now->wMonth = 3;
    now->wDay = 9;
    now->wHour = 14;
    now->wMinute = 5;
}

class ImprinterString : public ::testing::Test {
protected:
    void SetUp() override {
        ScEntryTable[kEntry_SC_SupportEndoCounterType].proc = reinterpret_cast<EntryProc>(&FakeCounterType);
        CapEntryPoints[kEntry_CAP_GetSettingData] = reinterpret_cast<EntryProc>(&FakeGetSettingData);
        ImprinterClock = &FixedClock;
        CurrentModelRecord = {};
        CurrentModelRecord.ImprinterRange[0] = 60;  // command limit
        CurrentModelRecord.ImprinterRange[1] = 40;  // print limit
        SelectedModelId = 0;
        ImprinterSettings().InitialCount = 123456;
        g_counterSupport = 0;
        g_printerMode = 0;
        g_suffix = "";
    }
    void TearDown() override {
        ScEntryTable[kEntry_SC_SupportEndoCounterType].proc = nullptr;
        CapEntryPoints[kEntry_CAP_GetSettingData] = nullptr;
        ImprinterClock = &plat::GetLocalTime;
        CurrentModelRecord = {};
        SelectedModelId = 0xFFFF;
        ImprinterSettings() = {};
    }
    static std::string Format(const char* tmpl, int kind) {
        char out[kImprinterTextBytes];
        std::memset(out, 'X', sizeof out);
        const int n = FormatImprinterString(tmpl, out, kind);
        EXPECT_EQ(n, static_cast<int>(std::strlen(out)));
        return out;
    }
};

TEST_F(ImprinterString, TokensAndDevices) {
    struct Case {
        const char* name;
        DWORD support;
        const char* tmpl;
        int kind;
        const char* expected;
    };
    const char* page = "Page %05ud %YYYY/%MM/%DD";
    const Case cases[] = {
        {"printed text, hexadecimal counter device", 0x404, page, 1, "Page 23456 2024/03/09"},
        {"device string, hexadecimal counter device", 0x404, page, 2, "Page %05ud 2024/03/09"},
        {"tokens kept", 0x404, page, 0, "Page %05ud %YYYY/%MM/%DD"},
        {"other devices end the walk after the counter", 0, page, 1, "Page 23456"},
        {"other devices, device string", 0, page, 2, "Page %05ud"},
        {"era year", 0, "%YYY", 1, "36"},
        {"two-digit year, month name, time", 0, "%YY %MMM %M %D %HH:%NN %H.%N", 1, "24 MAR 3 9 14:05 14.5"},
        {"percent prints one percent", 0, "100%%", 1, "100%"},
        {"percent stays doubled for the device", 0, "100%%", 2, "100%%"},
        {"an unknown token drops the percent", 0, "%Q", 1, "Q"},
        {"second counter ends a hexadecimal device's walk", 0x404, "A%03udB%04udC", 1, "A456B"},
        {"a double-byte character is removed", 0, "A\x82\xA0" "B\tC", 1, "ABC"},
        {"eight-digit counter", 0x202, "N%08ud", 1, "N00123456"},
        {"seven-digit counter", 0, "%07ud", 1, "0123456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_counterSupport = c.support;
        EXPECT_EQ(Format(c.tmpl, c.kind), c.expected);
    }
}

TEST_F(ImprinterString, CompoundPrinterModeAndHexadecimalForms) {
    // Compound printer mode appends a counter and the suffix; a device
    // without hexadecimal forms ends the walk at the counter.
    g_printerMode = 2;
    g_suffix = "-END";
    g_counterSupport = 0x404;
    EXPECT_EQ(Format("Lot ", 2), "Lot %08ud-END");
    EXPECT_EQ(Format("Lot %05ud", 2), "Lot %05ud-END");  // a counter is present: only the suffix
    g_counterSupport = 0;
    EXPECT_EQ(Format("Lot ", 2), "Lot %05ud");
    g_counterSupport = 0x202;
    EXPECT_EQ(Format("Lot ", 2), "Lot %08ud");
    g_printerMode = 0;
    EXPECT_EQ(Format("Lot ", 2), "Lot ");

    // With the model's hexadecimal forms the X, Y and Z parameters after the
    // counter go to the device string only.
    static const DWORD functions[] = {1, 0x8000003F};
    CurrentModelRecord.ExtendedFunctions = functions;
    g_counterSupport = 0x404;
    EXPECT_EQ(Format("%05ud%02X%12Y%3Z!", 2), "%05ud%02X%12Y%3Z!");
    EXPECT_EQ(Format("%05ud%02X%12Y%3Z!", 1), "23456!");
}

TEST_F(ImprinterString, LimitsOfTheDeviceAndThePrint) {
    // A print limit of 8: the printed text is cut to it; the device string
    // is cut at the limit moved by the counter's digits (5 - 3 = 2).
    CurrentModelRecord.ImprinterRange[1] = 8;
    EXPECT_EQ(Format("ABCDEFGHIJ", 1), "ABCDEFGH");
    g_counterSupport = 0x404;
    EXPECT_EQ(Format("ABCDE%03udXYZ", 1), "ABCDE456");
    EXPECT_EQ(Format("ABCDE%03udXYZ", 2), "ABCDE%03ud");  // cut at 8 + 2
    // A counter that would pass the print limit is not taken: a hexadecimal
    // device walks on after its percent, other devices stop.
    EXPECT_EQ(Format("ABCDEF%03ud", 1), "ABCDEF03");
    g_counterSupport = 0;
    EXPECT_EQ(Format("ABCDEF%03ud", 1), "ABCDEF");
    // A command limit too small for a date token drops only its percent.
    CurrentModelRecord.ImprinterRange[0] = 4;
    CurrentModelRecord.ImprinterRange[1] = 40;
    EXPECT_EQ(Format("AB%YYYY", 1), "ABYYYY");
}

TEST(ImprinterCounter, MaximumOfATemplate) {
    const std::pair<const char*, DWORD> cases[] = {
        {"%03ud", 999}, {"x %04ud", 9999}, {"%05ud", 99999}, {"%06ud", 999999},
        {"%07ud", 9999999}, {"%08ud", 99999999}, {"%02ud %05ud", 99999}, {"%09ud", 0},
        {"no counter", 0}, {"%0", 0},
    };
    for (const auto& [tmpl, expected] : cases) EXPECT_EQ(GetCounterMaxFromFormat(tmpl), expected) << tmpl;
}

}  // namespace
