// twainapp through its library, against the test double source.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/testsupport/TestSupport.h"
#include "platform/twain/app/BmpWriter.h"
#include "platform/twain/app/CapNames.h"
#include "platform/twain/app/Containers.h"
#include "platform/twain/app/PipelineLog.h"
#include "platform/twain/app/TwainApp.h"
#include "platform/twain/tests/FakeSource.h"
#include "platform/twain/tests/TwainTestSupport.h"

namespace {

struct Result {
  int code;
  std::string out, err;
};

Result RunApp(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = twainapp::RunTwainApp(args, out, err);
  return {code, out.str(), err.str()};
}

class TwainApp : public ::testing::Test {
 protected:
  void SetUp() override {
    twtest::UseTestSources();
    ::unsetenv("FAKE_SOURCE_FAIL_ENABLE");
    ::unsetenv("FAKE_SOURCE_PAGES");
  }
};

TEST_F(TwainApp, ListAndIdentity) {
  Result r = RunApp({"list"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\tFake Scanner\tKorvane Tests\tTest Doubles\t1.0\tTWAIN 2.4\n"), std::string::npos) << r.out;

  // By its product name, a part of it, or a part of its manufacturer or family.
  for (const char* name : {"Fake Scanner", "fake", "korvane tests", "Doubles"}) {
    r = RunApp({"identity", name});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("ProductName: Fake Scanner\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("SupportedGroups: 0x40000003\n"), std::string::npos) << r.out;
  }
  r = RunApp({"identity", "No Such Scanner"});
  EXPECT_EQ(r.code, twainapp::kExitFailed);
  EXPECT_EQ(r.err, "twainapp: identity: no source named \"No Such Scanner\"\n");
}

TEST_F(TwainApp, CapabilitiesGetAndSet) {
  Result r = RunApp({"caps", "Fake Scanner"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Values that stand for something are shown by name.
  EXPECT_EQ(r.out,
            "CAP_XFERCOUNT (0x0001): -1\n"
            "ICAP_XFERMECH (0x0103): TWSX_NATIVE\n"
            "ICAP_XRESOLUTION (0x1118): 200\n");

  r = RunApp({"get", "Fake Scanner", "0x1118"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "ICAP_XRESOLUTION: 200\n");

  // A set lasts for the session only, and says so: the next get does not see it.
  r = RunApp({"set", "Fake Scanner", "ICAP_XRESOLUTION", "300.5"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "ICAP_XRESOLUTION = 300.5\n(for this session only: the source forgets it when twainapp closes it; give "
            "it to scan as --set ICAP_XRESOLUTION=300.5)\n");
  // Values by name.
  r = RunApp({"set", "Fake Scanner", "ICAP_XFERMECH", "TWSX_MEMORY"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "ICAP_XFERMECH = TWSX_MEMORY");
  // A misspelt name is unknown, with the nearest known one.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"get", "Fake Scanner", "ICAP_XRESOLUTON"},
                                               {"scan", "Fake Scanner", "--set", "icap_xresolution=300"}}) {
    r = RunApp(args);
    EXPECT_EQ(r.code, twainapp::kExitUsage);
    EXPECT_NE(r.err.find("unknown capability"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("did you mean ICAP_XRESOLUTION?"), std::string::npos) << r.err;
  }

  // The source's refusal comes back with its condition code.
  r = RunApp({"get", "Fake Scanner", "ICAP_BRIGHTNESS"});
  EXPECT_EQ(r.code, twainapp::kExitFailed);
  EXPECT_EQ(r.err, "twainapp: get: ICAP_BRIGHTNESS failed: TWRC_FAILURE, TWCC_CAPUNSUPPORTED (13)\n");
  // A value that does not fit the capability's item type is a usage error.
  r = RunApp({"set", "Fake Scanner", "ICAP_XFERMECH", "70000"});
  EXPECT_EQ(r.code, twainapp::kExitUsage);
  EXPECT_NE(r.err.find("TWTY_UINT16: a decimal number from 0 to 65535"), std::string::npos) << r.err;
}

// --help asks for the help wherever it stands, never for a source so named;
// a source is named before the options.
TEST_F(TwainApp, HelpAnywhereAndTheSourceFirst) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"scan", "--help"},
                                               {"scan", "Fake Scanner", "--count", "2", "--help"},
                                               {"get", "-h"}}) {
    const Result r = RunApp(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("usage: twainapp"), std::string::npos) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
  }
  const Result r = RunApp({"scan", "--out", "pages", "Fake Scanner"});
  EXPECT_EQ(r.code, twainapp::kExitUsage);
  EXPECT_NE(r.err.find("the source comes before the options"), std::string::npos) << r.err;
}

// An option the transfer has no use for is named on the terminal, and the
// scan goes on.
TEST_F(TwainApp, IgnoredOptionsAreNamed) {
  const std::string out = plat::test::MakeTempDir();
  const Result r = RunApp({"scan", "Fake Scanner", "--out", out, "--count", "1", "--format", "tiff"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "twainapp: scan: --format is the file format of a file transfer (--xfer file): ignored\n");
  EXPECT_TRUE(std::filesystem::exists(out + "/page_0001.bmp"));
  // --compression with a native transfer is named and not set.
  const Result native = RunApp({"scan", "Fake Scanner", "--out", out, "--count", "1", "--compression", "jpeg"});
  ASSERT_EQ(native.code, 0) << native.err;
  EXPECT_NE(native.err.find("--compression is for memory and file transfers"), std::string::npos) << native.err;
  EXPECT_EQ(native.out.find("ICAP_COMPRESSION"), std::string::npos) << native.out;
}

TEST_F(TwainApp, ScanWritesNativeTransfersAsBmpFiles) {
  const std::string out = plat::test::MakeTempDir() + "/pages";
  Result r = RunApp({"scan", "Fake Scanner", "--out", out});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("scanned 2 page(s)"), std::string::npos) << r.out;
  for (int page = 1; page <= 2; ++page) {
    const std::string bmp = plat::test::ReadFile(out + "/page_000" + std::to_string(page) + ".bmp");
    const size_t stride = ((kFakePageWidth * 24 + 31) / 32) * 4;
    ASSERT_EQ(bmp.size(), 14 + 40 + stride * kFakePageHeight);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bmp[10]), 54);  // pixels follow the two headers
    EXPECT_EQ(static_cast<unsigned char>(bmp.back()), page);  // page n is filled with n
  }

  // --count stops early.
  ::setenv("FAKE_SOURCE_PAGES", "5", 1);
  const std::string out2 = plat::test::MakeTempDir();
  r = RunApp({"scan", "fake", "--out", out2, "--count", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("scanned 1 page(s)"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out2 + "/page_0002.bmp"));
}

// Capabilities named on the scan command line are set, in order, before the
// source is enabled; a refusal stops the scan before any page.
TEST_F(TwainApp, ScanSetsCapabilitiesFirst) {
  const std::string out = plat::test::MakeTempDir();
  Result r = RunApp({"scan", "Fake Scanner", "--out", out, "--set", "ICAP_XRESOLUTION=300", "--count", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("ICAP_XRESOLUTION = 300\n"), 0u) << r.out;
  EXPECT_TRUE(std::filesystem::exists(out + "/page_0001.bmp"));

  r = RunApp({"scan", "Fake Scanner", "--out", out, "--pixel", "gray"});
  EXPECT_EQ(r.code, twainapp::kExitFailed);
  EXPECT_EQ(r.err, "twainapp: scan: ICAP_PIXELTYPE failed: TWRC_FAILURE, TWCC_CAPUNSUPPORTED (13)\n");
  EXPECT_TRUE(r.out.empty());
}

TEST_F(TwainApp, ScanFailsCleanlyWithTheSourcesConditionCode) {
  ::setenv("FAKE_SOURCE_FAIL_ENABLE", "20", 1);
  Result r = RunApp({"scan", "Fake Scanner", "--out", plat::test::MakeTempDir()});
  EXPECT_EQ(r.code, twainapp::kExitFailed);
  EXPECT_EQ(r.err, "twainapp: scan: MSG_ENABLEDS failed: TWRC_FAILURE, TWCC_PAPERJAM (20)\n");
  // The double does no memory transfer: the failure names it.
  ::unsetenv("FAKE_SOURCE_FAIL_ENABLE");
  r = RunApp({"scan", "Fake Scanner", "--out", plat::test::MakeTempDir(), "--xfer", "memory"});
  EXPECT_EQ(r.code, twainapp::kExitFailed);
  EXPECT_NE(r.err.find("TWCC_BADPROTOCOL"), std::string::npos) << r.err;
}

TEST_F(TwainApp, CommandLineErrors) {
  const std::vector<std::vector<std::string>> usage = {
      {},
      {"frobnicate"},
      {"identity"},
      {"get", "Fake Scanner"},
      {"get", "Fake Scanner", "NOT_A_CAP"},
      {"scan"},
      {"scan", "Fake Scanner", "--xfer", "fax"},
      {"scan", "Fake Scanner", "--count", "0"},
      {"scan", "Fake Scanner", "--bogus"},
      {"scan", "Fake Scanner", "--set", "ICAP_XRESOLUTION"},
      {"scan", "Fake Scanner", "--set", "NOT_A_CAP=1"},
      {"scan", "Fake Scanner", "--pixel", "purple"},
      {"scan", "Fake Scanner", "--dpi", "5"},
      {"scan", "Fake Scanner", "--duplex", "maybe"},
      {"scan", "Fake Scanner", "--format", "gif"},
      {"scan", "Fake Scanner", "--count"},
      {"scan", "Fake Scanner", "--out"},
      {"scan", "Fake Scanner", "--ui"},  // no display: nobody would see the window
  };
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  for (const auto& args : usage) {
    const Result r = RunApp(args);
    EXPECT_EQ(r.code, twainapp::kExitUsage) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  // An option without its value says so, not that it is unknown.
  EXPECT_EQ(RunApp({"scan", "Fake Scanner", "--count"}).err, "twainapp: scan: --count needs a value; see --help\n");
  const Result help = RunApp({"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* cmd : {"list", "identity", "caps", "get", "set", "scan"})
    EXPECT_NE(help.out.find("  " + std::string(cmd) + " "), std::string::npos) << cmd;
}

TEST(TwainAppValues, ItemsParseAndFormatByType) {
  struct Case {
    TW_UINT16 type;
    const char* text;
    const char* shown;  // nullptr: must not parse
  };
  // Integers are decimal (a leading 0 is no octal, no hexadecimal guess) and
  // refused beyond their type; a TW_FIX32 beyond its 16.16 fields is refused,
  // not wrapped (32767.99999 once became -32768).
  const Case cases[] = {
      {TWTY_INT16, "-1", "-1"},        {TWTY_INT16, "40000", nullptr},   {TWTY_UINT16, "0x10", nullptr},
      {TWTY_UINT16, "010", "10"},      {TWTY_UINT16, "-1", nullptr},     {TWTY_UINT16, " 1", nullptr},
      {TWTY_UINT32, "4294967295", "4294967295"},                         {TWTY_UINT32, "4294967296", nullptr},
      {TWTY_INT32, "-2147483649", nullptr},
      {TWTY_BOOL, "true", "TRUE"},     {TWTY_BOOL, "2", nullptr},        {TWTY_FIX32, "1.5", "1.5"},
      {TWTY_FIX32, "-0.25", "-0.25"},  {TWTY_FIX32, "1e9", nullptr},     {TWTY_FIX32, "abc", nullptr},
      {TWTY_FIX32, "32767.99999", nullptr},                              {TWTY_FIX32, "32767.99998", "32768"},
      {TWTY_FIX32, "-32768", "-32768"},                                  {TWTY_FIX32, "-32768.001", nullptr},
      {TWTY_FRAME, "0,0,8.5,11", "0,0,8.5,11"},                          {TWTY_FRAME, "0,0,8.5", nullptr},
      {TWTY_FRAME, "0,0,8.5,40000", nullptr},
      {TWTY_STR32, "hello", "\"hello\""},
      {TWTY_STR32, "0123456789012345678901234567890123", nullptr},
      {TWTY_HANDLE, "1", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes;
    const bool ok = twainapp::ParseItem(c.type, c.text, bytes);
    EXPECT_EQ(ok, c.shown != nullptr) << c.type << " " << c.text;
    if (ok && c.shown != nullptr) {
      EXPECT_EQ(twainapp::FormatItem(c.type, bytes.data()), c.shown) << c.text;
    }
  }
  // Negative fixed-point values keep the standard's layout; the largest keeps its fields.
  const TW_FIX32 f = twainapp::ToFix32(-0.25);
  EXPECT_EQ(f.Whole, -1);
  EXPECT_EQ(f.Frac, 0xC000);
  std::vector<unsigned char> largest;
  ASSERT_TRUE(twainapp::ParseItem(TWTY_FIX32, "32767.99998", largest));
  TW_FIX32 l{};
  std::memcpy(&l, largest.data(), sizeof l);
  EXPECT_EQ(l.Whole, 32767);
  EXPECT_EQ(l.Frac, 0xFFFF);
  // The values of a capability by name; a number stays a number.
  std::vector<unsigned char> item;
  ASSERT_TRUE(twainapp::ParseItem(TWTY_UINT16, "TWPT_RGB", item, ICAP_PIXELTYPE));
  EXPECT_EQ(twainapp::FormatItem(TWTY_UINT16, item.data(), ICAP_PIXELTYPE), "TWPT_RGB");
  EXPECT_EQ(twainapp::FormatItem(TWTY_UINT16, item.data()), "2");
  EXPECT_FALSE(twainapp::ParseItem(TWTY_UINT16, "TWPT_RGB", item, ICAP_COMPRESSION));
  ASSERT_TRUE(twainapp::ParseItem(TWTY_INT32, "TWBP_AUTO", item, ICAP_AUTODISCARDBLANKPAGES));
  EXPECT_EQ(twainapp::FormatItem(TWTY_INT32, item.data(), ICAP_AUTODISCARDBLANKPAGES), "TWBP_AUTO");
}

TEST(TwainAppValues, ContainersAsText) {
  TW_ENUMERATION* e = nullptr;
  alignas(4) unsigned char buf[64] = {};
  e = reinterpret_cast<TW_ENUMERATION*>(buf);
  e->ItemType = TWTY_UINT16;
  e->NumItems = 3;
  e->CurrentIndex = 1;
  e->DefaultIndex = 0;
  const TW_UINT16 items[3] = {0, 1, 2};
  std::memcpy(buf + offsetof(TW_ENUMERATION, ItemList), items, sizeof items);
  EXPECT_EQ(twainapp::FormatContainer(TWON_ENUMERATION, buf, offsetof(TW_ENUMERATION, ItemList) + 6),
            "1 (default 0; one of 0, 1, 2)");
  EXPECT_EQ(twainapp::FormatContainer(TWON_ENUMERATION, buf, offsetof(TW_ENUMERATION, ItemList) + 6, ICAP_PIXELTYPE),
            "TWPT_GRAY (default TWPT_BW; one of TWPT_BW, TWPT_GRAY, TWPT_RGB)");
  // A count that runs past the readable bytes is refused, not read.
  EXPECT_EQ(twainapp::FormatContainer(TWON_ENUMERATION, buf, offsetof(TW_ENUMERATION, ItemList) + 4),
            "(bad enumeration)");
  TW_RANGE r{};
  r.ItemType = TWTY_INT32;
  r.MinValue = static_cast<TW_UINT32>(-100);
  r.MaxValue = 100;
  r.StepSize = 1;
  r.DefaultValue = 0;
  r.CurrentValue = 5;
  EXPECT_EQ(twainapp::FormatContainer(TWON_RANGE, &r, sizeof r), "5 (default 0; -100 to 100 in steps of 1)");
  // An array of capabilities (CAP_SUPPORTEDCAPS) names them.
  alignas(4) unsigned char list[32] = {};
  auto* a = reinterpret_cast<TW_ARRAY*>(list);
  a->ItemType = TWTY_UINT16;
  a->NumItems = 2;
  const TW_UINT16 caps[2] = {ICAP_XRESOLUTION, 0x8A01};
  std::memcpy(list + offsetof(TW_ARRAY, ItemList), caps, sizeof caps);
  EXPECT_EQ(twainapp::FormatContainer(TWON_ARRAY, list, offsetof(TW_ARRAY, ItemList) + 4, CAP_SUPPORTEDCAPS),
            "[ICAP_XRESOLUTION, 0x8A01]");
}

// Values that stand for something are named wherever the vocabulary has a
// name; a vendor value of a named capability shows as hex, and is read back.
TEST(TwainAppValues, ValuesByName) {
  const struct {
    TW_UINT16 cap;
    TW_INT32 value;  // as FormatItem reads the item
    const char* name;
  } cases[] = {
      {CAP_SUPPORTEDDATS, static_cast<TW_INT32>(DG_CONTROL << 16 | DAT_CAPABILITY), "DG_CONTROL/DAT_CAPABILITY"},
      {CAP_SUPPORTEDDATS, static_cast<TW_INT32>(DG_IMAGE << 16 | DAT_EXTIMAGEINFO), "DG_IMAGE/DAT_EXTIMAGEINFO"},
      {ICAP_SUPPORTEDEXTIMAGEINFO, TWEI_BARCODETEXT, "TWEI_BARCODETEXT"},
      {ICAP_SUPPORTEDEXTIMAGEINFO, 0x8801, "0x8801"},
      {CAP_LANGUAGE, -1, "TWLG_USERLOCALE"},
      {ICAP_JPEGPIXELTYPE, TWPT_GRAY, "TWPT_GRAY"},
      {ICAP_BITDEPTHREDUCTION, static_cast<TW_INT16>(0x8001), "0x8001"},
      {ICAP_BITDEPTHREDUCTION, TWBR_DIFFUSION, "TWBR_DIFFUSION"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(twainapp::ValueName(c.cap, c.value), c.name) << c.cap;
    TW_INT32 back = 0;
    if (c.cap != CAP_SUPPORTEDDATS && c.cap != ICAP_SUPPORTEDEXTIMAGEINFO) {
      EXPECT_TRUE(twainapp::ParseValueName(c.cap, c.name, back)) << c.name;
      EXPECT_EQ(back, c.value) << c.name;
    }
  }
  EXPECT_EQ(twainapp::ValueName(ICAP_XRESOLUTION, 300), "");  // plain numbers stay numbers
}

TEST(TwainAppValues, MemoryRowsBecomeABottomUpBgrDib) {
  // 2 x 2 RGB, top row red then green, bottom row blue then white.
  const std::vector<unsigned char> rows = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  const std::vector<unsigned char> dib = twainapp::DibFromRows(2, 2, 24, 0, rows, 6);
  ASSERT_EQ(dib.size(), 40u + 2 * 8);
  const unsigned char* bits = dib.data() + 40;
  // First DIB row is the bottom image row: blue, white in BGR.
  EXPECT_EQ(std::vector<unsigned char>(bits, bits + 6), (std::vector<unsigned char>{255, 0, 0, 255, 255, 255}));
  EXPECT_EQ(std::vector<unsigned char>(bits + 8, bits + 14), (std::vector<unsigned char>{0, 0, 255, 0, 255, 0}));
  EXPECT_EQ(twainapp::PackedDibSize(dib.data(), dib.size()), dib.size());
  EXPECT_EQ(twainapp::PackedDibSize(dib.data(), dib.size() - 1), 0u);  // claims more than there is
  EXPECT_TRUE(twainapp::DibFromRows(2, 2, 24, 0, rows, 5).empty());     // rows shorter than the width
  // Strip by strip, with the resolution in pixels per metre; rows past the
  // bitmap's last are left out.
  twainapp::DibPage page;
  ASSERT_TRUE(page.Start(2, 2, 24, 0, 200, 300));
  ASSERT_TRUE(page.PutRows(1, 2, rows.data() + 6, 6));
  ASSERT_TRUE(page.PutRows(0, 1, rows.data(), 6));
  EXPECT_EQ(std::vector<unsigned char>(page.data(), page.data() + page.size()),
            twainapp::DibFromRows(2, 2, 24, 0, rows, 6, 200, 300));
  int32_t perMetre[2] = {};
  std::memcpy(perMetre, page.data() + 24, sizeof perMetre);
  EXPECT_EQ(perMetre[0], 7874);   // 200 dpi
  EXPECT_EQ(perMetre[1], 11811);  // 300 dpi
  EXPECT_FALSE(page.PutRows(0, 1, rows.data(), 5));
  // The block serves the next page: a row that did not come is cleared,
  // whatever the page before left there.
  ASSERT_TRUE(page.Start(2, 2, 24, 0, 200, 300));
  ASSERT_TRUE(page.PutRows(0, 1, rows.data(), 6));
  page.Finish();
  const unsigned char* bottom = page.data() + 40;
  EXPECT_EQ(std::vector<unsigned char>(bottom, bottom + 8), std::vector<unsigned char>(8, 0));
  // Colour rows of every width, the wide ones through the shuffles (five
  // pixels at a time, and 32 where the processor has AVX2, with the rest
  // after them), turn alike.
  for (int32_t width : {1, 5, 6, 7, 11, 16, 31, 32, 33, 37, 38, 63, 64, 70, 101}) {
    std::vector<unsigned char> row(3 * width);
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<unsigned char>(i * 7 + i / 256);
    const std::vector<unsigned char> dib = twainapp::DibFromRows(width, 1, 24, 0, row, row.size());
    ASSERT_FALSE(dib.empty());
    for (int32_t x = 0; x < width; ++x) {
      EXPECT_EQ(dib[40 + 3 * x], row[3 * x + 2]) << width << " " << x;
      EXPECT_EQ(dib[40 + 3 * x + 1], row[3 * x + 1]) << width << " " << x;
      EXPECT_EQ(dib[40 + 3 * x + 2], row[3 * x]) << width << " " << x;
    }
    for (size_t pad = 3 * width; pad < dib.size() - 40; ++pad) EXPECT_EQ(dib[40 + pad], 0) << width;
  }
}

}  // namespace

// A page's file is written whole or not at all: a write cut short (here by a
// file-size limit, as a full disk would) leaves nothing under the page's
// name and no partial file, and a page that is written leaves only itself.
TEST(TwainAppValues, APageFileIsWrittenWholeOrNotAtAll) {
  const std::string dir = plat::test::MakeTempDir("pagefile");
  const std::vector<unsigned char> rows(3 * 64 * 64, 0x80);
  const std::vector<unsigned char> dib = twainapp::DibFromRows(64, 64, 24, 0, rows, 3 * 64);
  ASSERT_FALSE(dib.empty());
  std::string error;
  const std::string whole = dir + "/page_0001.bmp";
  ASSERT_TRUE(twainapp::WriteDibAsBmp(whole, dib.data(), dib.size(), error)) << error;
  EXPECT_EQ(std::filesystem::file_size(whole), 14 + dib.size());

  const std::string cut = dir + "/page_0002.bmp";
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = twainapp::WriteDibAsBmp(cut, dib.data(), dib.size(), error);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  // The message says what stopped the write, not only that it failed.
  EXPECT_EQ(error, "cannot write " + cut + ": " + std::strerror(EFBIG));
  const std::string lost = dir + "/gone/page_0003.bmp";
  EXPECT_FALSE(twainapp::WriteDibAsBmp(lost, dib.data(), dib.size(), error));
  EXPECT_EQ(error, "cannot write " + lost + ": " + std::strerror(ENOENT));

  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"page_0001.bmp"});
}

namespace {

std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FileNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Rows written straight into the page's file as they arrive give the bytes
// of the whole bitmap written at once: every depth, widths with and without
// row padding, strips of any size, pages taller than one of the writer's
// blocks of rows; rows that never came are zeros, rows past the last are
// left out, a strip sent again replaces the first. The same in a folder on
// a memory file system, where the file is sized without taking its blocks.
TEST(TwainAppValues, RowsWrittenAsTheyComeGiveTheBitmapsBytes) {
  std::vector<std::string> dirs = {plat::test::MakeTempDir("bmpfile")};
  struct Removed {
    std::filesystem::path path;
    ~Removed() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  } shm;
  std::error_code ec;
  const std::filesystem::path inMemory = "/dev/shm/korvane_bmpfile_" + std::to_string(::getpid());
  if (std::filesystem::is_directory("/dev/shm") && std::filesystem::create_directory(inMemory, ec)) {
    shm.path = inMemory;
    dirs.push_back(inMemory.string());
  }
  for (const std::string& dir : dirs) {
    SCOPED_TRACE(dir);
    const struct {
      int32_t width, height;
      int bits;
      uint32_t strip;  // rows per strip
    } cases[] = {
        {1, 3, 24, 1},       {5, 7, 24, 3},       {33, 4, 24, 4},     {7, 9, 8, 2},        {13, 5, 1, 5},
        {1000, 400, 24, 37}, {2480, 450, 8, 64}, {4, 6, 24, 4},      {2480, 100, 24, 35},
        // Strips of less than a page of the file, and rows of nearly one.
        {2000, 30, 8, 1},    {1364, 12, 24, 2},
    };
    int n = 0;
    // PutRows with rows longer than needed, and PutRowsInPlace with rows as
    // long as the file's: turned and written where they are when the file's
    // rows have no padding, else as PutRows.
    for (const bool inPlace : {false, true}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits) +
                     (inPlace ? " in place" : ""));
        const size_t needRow = (static_cast<size_t>(c.width) * c.bits + 7) / 8;
        const size_t bytesPerRow = inPlace ? (needRow + 3) / 4 * 4 : needRow + 3;
        std::vector<unsigned char> rows(bytesPerRow * c.height);
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<unsigned char>(i * 7 + i / 251);
        const std::string path = dir + "/page_" + std::to_string(++n) + ".bmp";
        std::string error;
        twainapp::BmpFileWriter file;
        ASSERT_TRUE(file.Start(path, c.width, c.height, c.bits, 0, 300, 200, error)) << error;
        auto put = [&](uint32_t y, uint32_t count, std::vector<unsigned char> strip, size_t rowBytes) {
          return inPlace ? file.PutRowsInPlace(y, count, strip.data(), rowBytes)
                         : file.PutRows(y, count, strip.data(), rowBytes);
        };
        // The second strip never comes, the third comes twice (first with
        // other bytes), and the last runs past the page's end.
        std::vector<unsigned char> expected = rows;
        const uint32_t height = static_cast<uint32_t>(c.height);
        for (uint32_t y = 0; y < height; y += c.strip) {
          const uint32_t count = std::min(c.strip, height - y);
          if (y == c.strip) {
            std::fill(expected.begin() + y * bytesPerRow, expected.begin() + (y + count) * bytesPerRow, 0);
            continue;
          }
          if (y == 2 * c.strip) {
              ASSERT_TRUE(put(y, count, std::vector<unsigned char>(count * bytesPerRow, 0x5A), bytesPerRow));
          }
          std::vector<unsigned char> strip(rows.begin() + y * bytesPerRow, rows.begin() + (y + count) * bytesPerRow);
          strip.resize(c.strip * bytesPerRow, 0xEE);
          ASSERT_TRUE(put(y, c.strip, strip, bytesPerRow));
        }
        EXPECT_FALSE(put(0, 1, rows, bytesPerRow - 4));  // shorter than the width
        ASSERT_TRUE(file.Finish(error)) << error;
        std::vector<unsigned char> dib = twainapp::DibFromRows(c.width, c.height, c.bits, 0, expected, bytesPerRow, 300, 200);
        ASSERT_FALSE(dib.empty());
        const std::string whole = path + ".whole";
        ASSERT_TRUE(twainapp::WriteDibAsBmp(whole, dib.data(), dib.size(), error)) << error;
        EXPECT_TRUE(FileBytes(path) == FileBytes(whole));
        std::filesystem::remove(whole);
      }
    }
    // Only the pages are left, no partial file.
    EXPECT_EQ(FileNames(dir).size(), 2 * std::size(cases));
  }
  std::string error;
  EXPECT_FALSE(twainapp::BmpFileWriter().Start(dirs[0] + "/x.bmp", 0, 1, 24, 0, 0, 0, error));  // no such image
  EXPECT_EQ(error, "");
}

// A file that cannot be made or written says why, and leaves nothing under
// the page's name or as a partial file; a page given up leaves nothing.
TEST(TwainAppValues, ABitmapFileThatCannotBeWrittenLeavesNothing) {
  const std::string dir = plat::test::MakeTempDir("bmpfail");
  std::string error;
  twainapp::BmpFileWriter file;
  const std::string lost = dir + "/gone/page_0001.bmp";
  EXPECT_FALSE(file.Start(lost, 64, 64, 24, 0, 0, 0, error));
  EXPECT_EQ(error, "cannot write " + lost + ": " + std::strerror(ENOENT));

  const std::string big = dir + "/page_0002.bmp";
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool started = file.Start(big, 64, 64, 24, 0, 0, 0, error);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(started);
  EXPECT_EQ(error, "cannot write " + big + ": " + std::strerror(EFBIG));

  const std::vector<unsigned char> row(3 * 64, 0x80);
  ASSERT_TRUE(file.Start(dir + "/page_0003.bmp", 64, 64, 24, 0, 0, 0, error)) << error;
  ASSERT_TRUE(file.PutRows(0, 1, row.data(), row.size()));
  file.Abandon();
  EXPECT_FALSE(file.PutRows(1, 1, row.data(), row.size()));
  EXPECT_EQ(FileNames(dir), std::vector<std::string>{});
}

// The next pages' files made ahead: the writer that takes one writes the
// same bytes as one that makes its own, files made for pages that did not
// come are removed, and one that could not be made is made (and fails,
// saying why) by the writer as before.
TEST(TwainAppValues, APageFileMadeAheadIsTakenOrRemoved) {
  const std::string dir = plat::test::MakeTempDir("bmpahead");
  const std::vector<unsigned char> rows(3 * 40 * 30, 0x3C);
  std::string error;
  twainapp::PageFileAhead ahead;
  twainapp::BmpFileWriter file;
  for (const bool madeAhead : {true, false}) {
    const std::string path = dir + (madeAhead ? "/page_0001.bmp" : "/page_0002.bmp");
    if (madeAhead) ahead.Open(path);
    const int made = ahead.Take(path);
    EXPECT_EQ(made >= 0, madeAhead);
    ASSERT_TRUE(file.Start(path, 40, 30, 24, 0, 300, 300, error, made)) << error;
    ASSERT_TRUE(file.PutRows(0, 30, rows.data(), 3 * 40));
    ASSERT_TRUE(file.Finish(error)) << error;
  }
  EXPECT_TRUE(FileBytes(dir + "/page_0001.bmp") == FileBytes(dir + "/page_0002.bmp"));

  // Made for pages 3 and 4, page 4 taken: page 3's partial file goes. A
  // page not made ahead takes nothing and leaves the others made.
  ahead.Open(dir + "/page_0003.bmp");
  ahead.Open(dir + "/page_0004.bmp");
  ahead.Open(dir + "/page_0004.bmp");  // made once
  ahead.Open(dir + "/page_0005.bmp");
  const int four = ahead.Take(dir + "/page_0004.bmp");
  ASSERT_GE(four, 0);
  ::close(four);
  // Page 5's file is still being made on its own thread.
  for (int waited = 0; waited < 5000 && !std::filesystem::exists(dir + "/page_0005.bmp.part"); waited += 2)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(FileNames(dir), (std::vector<std::string>{"page_0001.bmp", "page_0002.bmp", "page_0004.bmp.part",
                                                      "page_0005.bmp.part"}));
  std::filesystem::remove(dir + "/page_0004.bmp.part");
  EXPECT_EQ(ahead.Take(dir + "/page_0003.bmp"), -1);
  ahead.Drop();
  {
    twainapp::PageFileAhead left;
    left.Open(dir + "/page_0006.bmp");
  }
  EXPECT_EQ(FileNames(dir), (std::vector<std::string>{"page_0001.bmp", "page_0002.bmp"}));

  const std::string lost = dir + "/gone/page_0007.bmp";
  ahead.Open(lost);
  const int made = ahead.Take(lost);
  EXPECT_EQ(made, -1);
  EXPECT_FALSE(file.Start(lost, 40, 30, 24, 0, 300, 300, error, made));
  EXPECT_EQ(error, "cannot write " + lost + ": " + std::strerror(ENOENT));
}

namespace {

// An X display whose socket is there but takes no client (bound, never
// listening): a display that refuses the connection. Its number, or -1
// when the socket folder cannot be written.
class RefusingDisplay {
 public:
  RefusingDisplay() {
    for (int n = 600 + static_cast<int>(getpid() % 300); n < 1000 && number_ < 0; ++n) {
      const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
      std::error_code ec;
      std::filesystem::create_directories("/tmp/.X11-unix", ec);
      if (std::filesystem::exists(path, ec)) continue;
      fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
      if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        number_ = n;
        path_ = path;
      } else if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
      }
    }
  }
  ~RefusingDisplay() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) std::remove(path_.c_str());
  }
  RefusingDisplay(const RefusingDisplay&) = delete;
  RefusingDisplay& operator=(const RefusingDisplay&) = delete;
  std::string Name() const { return ":" + std::to_string(number_); }
  bool Made() const { return number_ >= 0; }

 private:
  int number_ = -1, fd_ = -1;
  std::string path_;
};

// --ui on a display that refuses the connection, or without one: the scan
// says what is wrong with the display and ends with the usage code (Qt
// would abort the process), before any source is opened.
TEST(TwainAppDisplay, UiOnADisplayThatRefusesTheConnectionSaysSo) {
  RefusingDisplay display;
  if (!display.Made()) GTEST_SKIP() << "/tmp/.X11-unix cannot be written";
  const char* const keep[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* k : keep)
    if (const char* v = std::getenv(k)) saved.emplace_back(k, v);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
  setenv("DISPLAY", display.Name().c_str(), 1);
  const Result refused = RunApp({"scan", "Nobody", "--ui"});
  unsetenv("DISPLAY");
  const Result none = RunApp({"scan", "Nobody", "--ui"});
  for (const auto& [k, v] : saved) setenv(k.c_str(), v.c_str(), 1);
  EXPECT_EQ(refused.code, twainapp::kExitUsage);
  EXPECT_NE(refused.err.find("--ui needs a display (DISPLAY or WAYLAND_DISPLAY) to show the source's window: the X "
                             "display " + display.Name() + " (DISPLAY) refuses the connection"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(none.code, twainapp::kExitUsage);
  EXPECT_NE(none.err.find("no display is set (DISPLAY or WAYLAND_DISPLAY)"), std::string::npos) << none.err;
}

}  // namespace

namespace {

// The pipeline log's notes of pages left as scanned: only the lines written
// since the mark, the message part, each text once.
TEST(PipelineLogNotes, NewNotesAreTakenOnceEach) {
  const std::string dir = plat::test::MakeTempDir("pipelinelog");
  const std::string path = dir + "/OnxipCore.log";
  const std::string note =
      "init_ocr_context folder=\"/x/dic\" orientation detection off: model.dat refused; the pages are left as scanned";
  ASSERT_TRUE(plat::test::WriteFile(path, "2024/01/01 10:00:00, 1, 1, " + note + "\r\n"));
  twainapp::PipelineLog log(path);
  log.Mark();
  std::ofstream(path, std::ios::app) << "2024/01/01 10:00:01, 2, 1, " << note << "\r\n"
                                     << "2024/01/01 10:00:01, 2, 4, auto_page_direction_detection rc=0\r\n"
                                     << "2024/01/01 10:00:02, 3, 1, " << note << "\r\n";
  const std::vector<std::string> notes = log.NewNotes(3);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], note);
  EXPECT_TRUE(log.NewCauses(3).empty());
}

}  // namespace
