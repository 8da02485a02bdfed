#include "recognition/barimage/ImpSettings.h"
#include "recognition/barimage/ImpUtility.h"

#include "platform/base/Errors.h"
#include "platform/base/SystemInfo.h"
#include "platform/config/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kKey = "SOFTWARE\\Korvane\\BarTest";

TEST(RegAccess, ScaledValuesAndDefaults) {
    RegAccess reg;
    ASSERT_EQ(reg.Create(plat::HKEY_CURRENT_USER, kKey, plat::KEY_ALL_ACCESS), 1);
    EXPECT_EQ(reg.Write("a", static_cast<LONG>(1500)), 1);
    EXPECT_EQ(reg.Write("b", static_cast<LONG>(-1)), 1);
    EXPECT_EQ(reg.Write("c", 1.5, 1000), 1);
    EXPECT_EQ(reg.Write("d", 1.9999, 1), 1);
    double v = 0;
    EXPECT_EQ(reg.Read("a", &v, 1000), 1);
    EXPECT_DOUBLE_EQ(v, 1.5);
    EXPECT_EQ(reg.Read("b", &v, 1000), 1);
    EXPECT_DOUBLE_EQ(v, -0.001);
    LONG n = 0;
    EXPECT_EQ(reg.Read("c", &n), 1);
    EXPECT_EQ(n, 1500);
    EXPECT_EQ(reg.Read("d", &n), 1);
    EXPECT_EQ(n, 1);

    reg.GetData("missing", &v, 1000, 7.25);
    EXPECT_DOUBLE_EQ(v, 7.25);
    reg.GetData("missing", &n, 9);
    EXPECT_EQ(n, 9);
    n = 4;
    reg.GetData2("missing", &n);
    EXPECT_EQ(n, 4);
    char text[8] = "keep";
    reg.GetData2("missing", text, sizeof text);
    EXPECT_STREQ(text, "keep");
    reg.GetData("missing", text, 4, "abcdef");
    EXPECT_STREQ(text, "abc");

    // A string longer than the buffer fails and leaves an empty text.
    EXPECT_EQ(reg.Write("s", "abcdefghij"), 1);
    char small[8] = "x";
    EXPECT_EQ(reg.Read("s", small, sizeof small), 0);
    EXPECT_STREQ(small, "");
    char big[16];
    EXPECT_EQ(reg.Read("s", big, sizeof big), 1);
    EXPECT_STREQ(big, "abcdefghij");
    // A type mismatch leaves out unchanged.
    n = 77;
    EXPECT_EQ(reg.Read("s", &n), 0);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(n, 77);

    EXPECT_EQ(reg.Delete("s"), 1);
    EXPECT_EQ(reg.Read("s", big, sizeof big), 0);
}

TEST(RegAccess, WithoutKeyOrArguments) {
    RegAccess reg;
    LONG n = 0;
    EXPECT_EQ(reg.Read("a", &n), 0);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_CANTREAD);
    EXPECT_EQ(reg.Write("a", static_cast<LONG>(1)), 0);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_CANTWRITE);
    EXPECT_EQ(reg.Delete("a"), 0);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_BADKEY);
    EXPECT_EQ(reg.Open(plat::HKEY_CURRENT_USER, "", plat::KEY_READ), 0);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(reg.Open(plat::HKEY_CURRENT_USER, "SOFTWARE\\Korvane\\NoSuchKey", plat::KEY_READ), 0);
    EXPECT_EQ(RegAccess::DeleteKey(nullptr, kKey), 0);
    ASSERT_EQ(reg.Create(plat::HKEY_CURRENT_USER, kKey, plat::KEY_ALL_ACCESS), 1);
    reg.Open(plat::HKEY_CURRENT_USER, "", plat::KEY_READ);  // closes the held key
    EXPECT_EQ(RegAccess::DeleteKey(plat::HKEY_CURRENT_USER, kKey), 1);
}

TEST(ProfAccess, ReadsAndWritesKeys) {
    std::string file = plat::test::MakeTempDir() + "/set.ini";
    ProfAccess ini("Main", file.c_str());
    char out4[4];
    EXPECT_EQ(ini.Read("missing", out4, sizeof out4, "abcdef"), 0);
    EXPECT_STREQ(out4, "abc");
    char out10[10];
    EXPECT_EQ(ini.Read("missing", out10, sizeof out10, "abcdef"), 1);
    EXPECT_STREQ(out10, "abcdef");
    EXPECT_EQ(ini.Read("", out10, sizeof out10, "x"), 0);
    EXPECT_EQ(ini.Write("count", -12), 1);
    EXPECT_EQ(ini.Write("name", "value"), 1);
    EXPECT_EQ(ini.Write("", "value"), 0);
    ProfAccess copy;
    copy = ini;
    EXPECT_EQ(static_cast<int>(copy.Read("count", 5)), -12);
    EXPECT_EQ(copy.Read("none", 5), 5u);
    EXPECT_EQ(copy.Read("name", out10, sizeof out10, nullptr), 1);
    EXPECT_STREQ(out10, "value");
    copy.Open("Other", nullptr);
    EXPECT_EQ(copy.Read("name", out10, sizeof out10, nullptr), 1);
    EXPECT_STREQ(out10, "");
}

TEST(ImpMultiSupport, ThreadCounts) {
    const DWORD processors = GetNumberOfProcessors();
    EXPECT_GE(processors, 1u);
    EXPECT_LE(processors, plat::GetNumberOfProcessors());
    SetMaxThread(8);
    EXPECT_EQ(GetMinLineLength(), 16);
    EXPECT_EQ(GetMaxThread(100, 0), 6u);
    EXPECT_EQ(GetMaxThread(10, 0), 1u);
    EXPECT_EQ(GetMaxThread(0, 3), 3u);
    EXPECT_EQ(SetMinLineLength(4), 16);
    EXPECT_EQ(GetMaxThread(20, 0), 5u);
    // A line length of 0 or below sets no bound by lines instead of dividing by it.
    SetMinLineLength(0);
    EXPECT_EQ(GetMaxThread(100, 0), 8u);
    SetMinLineLength(-3);
    EXPECT_EQ(GetMaxThread(100, 2), 2u);
    SetMinLineLength(16);
    EXPECT_EQ(SetMaxThread(0), 8u);  // settles again on the next use
    EXPECT_EQ(SetMaxThreadLimit(1), 0u);
    EXPECT_EQ(GetMaxThread(), 1u);
    SetMaxThreadLimit(0);
    SetMaxThread(0);
    EXPECT_EQ(GetMaxThread(), processors);
}

// The 4.3BSD additive feedback generator written with its two pointers.
std::vector<int> BsdRandom(unsigned seed, int n) {
    uint32_t state[31];
    state[0] = seed;
    for (int i = 1; i < 31; ++i) state[i] = 1103515245u * state[i - 1] + 12345u;
    int f = 3;
    int r = 0;
    auto next = [&] {
        state[f] += state[r];
        uint32_t out = state[f] >> 1;
        f = (f + 1) % 31;
        r = (r + 1) % 31;
        return static_cast<int>(out);
    };
    for (int i = 0; i < 310; ++i) next();
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(next());
    return out;
}

TEST(ImpRandom, FollowsTheBsdGenerator) {
    for (unsigned seed : {1u, 12345u}) {
        imp_srand(static_cast<int>(seed));
        std::vector<int> got;
        for (int i = 0; i < 100; ++i) got.push_back(imp_rand());
        EXPECT_EQ(got, BsdRandom(seed, 100)) << seed;
        for (int v : got) EXPECT_GE(v, 0);
    }
}

TEST(CPmCounter, MeasuresIntervals) {
    CPmCounter c;
    EXPECT_GT(c.getFreq(), 0);
    EXPECT_GE(c.getTick(), 0);
    EXPECT_GE(c.getSec(), 0.0);
    EXPECT_LT(c.getSec(), 60.0);
}

TEST(DllLoader, LoadsAndFindsEntries) {
    DllLoader none;
    EXPECT_EQ(none.GetProcAddress("x"), nullptr);
    EXPECT_EQ(none.Load("no-such-module.so"), 0);
    EXPECT_EQ(none.Handle(), nullptr);

    DllLoader lib;
    ASSERT_EQ(lib.Load(BARIMAGE_PATH), 1);
    auto* srand = reinterpret_cast<unsigned (*)(int)>(lib.GetProcAddress("imp_srand"));
    auto* rand = reinterpret_cast<int (*)()>(lib.GetProcAddress("imp_rand"));
    ASSERT_NE(srand, nullptr);
    ASSERT_NE(rand, nullptr);
    EXPECT_EQ(lib.GetProcAddress("no_such_entry"), nullptr);
    srand(1);
    const int first = rand();
    imp_srand(1);
    EXPECT_EQ(imp_rand(), first);  // the same library, already loaded
}

}  // namespace
