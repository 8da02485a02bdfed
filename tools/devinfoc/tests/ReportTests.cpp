// The outputs of a scanner: the report's layout (text mode, both element
// forms, the always-written versions, the status block, values written as
// held), the network framing, the life-log file, the error-log copy with and
// without overwrite, file failures, and the error history.
#include "tools/devinfoc/Collector.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace devinfoc::report_tests {
namespace {

namespace fs = std::filesystem;

// The report as written, CR LF turned back into line breaks; "<bad>" when
// a line break stands without its CR.
std::string ReadReport(const std::string& path) {
    std::string text = plat::test::ReadFile(path), out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return "<bad>";
        if (text[i] != '\r') out += text[i];
    }
    return out;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Outputs : ::testing::Test {
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        folder = plat::test::MakeTempDir("out");
        windows = plat::test::MakeTempDir("windows");
        InstallFolders f;
        f.windows = f.system = windows;
        collector.SetInstallFolders(f);
        data.reportPath = folder + "/devinfoc.xml";
        data.logPath = folder + "/devinfoc.log";
        errorLog = plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData), "Korvane/Kvrtwain/Dump");
    }
    void WriteErrorLog(const std::string& text) {
        ASSERT_TRUE(plat::CreateDirectories(errorLog));
        ASSERT_TRUE(plat::test::WriteFile(errorLog + "/rztErlog.log", text));
    }
    std::string folder, windows, errorLog;
    AppOptions app;
    MainDialogData data;
    Collector collector{app, data, nullptr};
};

using Report = Outputs;

TEST_F(Report, LocalReportLayout) {
    DeviceValueSet& v = data.values;
    v[V::Model] = "SIMSCAN DX100";
    v.Set(V::Destination, "JP");
    v.NotAvailable(V::Imprinter);
    v[V::Package] = kUnknown;  // always written in the available form
    v.Set(V::AdapterSoftware, "2.0.0.0");
    data.devStatus = "Device <b> & \"c\"";
    data.logStatus = "There is no scanner error";
    collector.WriteReportLocal(false, true);
    EXPECT_EQ(data.cmdStatus, "Success to create log file");
    const std::string text = ReadReport(data.reportPath);
    ASSERT_NE(text, "<bad>");
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<scanner><!-- scanner model name -->\n"
                         "<model>\nSIMSCAN DX100\n</model>\n<!-- serial number -->\n<n_serial/>\n"
                         "<!-- destination code -->\n<nb_dest>\nJP\n</nb_dest>\n<!-- firmware number-->\n<firmware/>\n"
                         "<!-- imprinter firmware number-->\n<imprinter/>\n<!-- date of the first scan-->\n<first_num/>\n",
                         0),
              0u)
        << text;
    EXPECT_TRUE(Has(text, "<!-- Data Source version number (Korvane package) -->\n<package>\nUnknown\n</package>\n"));
    EXPECT_TRUE(Has(text, "<!-- Quillon Software version -->\n<quillon_ver>\n2.0.0.0\n</quillon_ver>\n<status>\n"));
    EXPECT_TRUE(Has(text, "<!-- warning for Vertical Line Detection -->\n<nb_wn_vertical/>\n"
                          "<!-- Physical Connection Information -->\n"));
    EXPECT_FALSE(Has(text, "Lifelog_size"));
    // The status block holds the texts byte for byte, unescaped.
    EXPECT_TRUE(Has(text, "<status>\n<!-- device status -->\n<dev_status>\nDevice <b> & \"c\"\n</dev_status>\n"
                          "<!-- Log File status -->\n<cmd_status>\nSuccess to create log file\n</cmd_status>\n"
                          "<!-- Scanner Error History Log File status -->\n<err_status>\nThere is no scanner error\n"
                          "</err_status>\n</status>\n</scanner>\n"));
    EXPECT_EQ(text.size() - text.rfind("</scanner>\n"), 11u);
    // The element order of the report.
    const char* order[] = {"<model>", "<n_serial/>", "<nb_dest>", "<firmware/>", "<imprinter/>", "<first_num/>",
                           "<nb_pages/>", "<nb_pages_FB/>", "<nb_clean/>", "<nb_brake/>", "<nb_pick/>",
                           "<nb_separator/>", "<nb_pad/>", "<nb_feed/>", "<nb_assist/>", "<nb_inkpos/>",
                           "<nb_inkpre/>", "<nb_inkfront/>", "<nb_inkback/>", "<nb_lf_brake/>", "<nb_lf_pick/>",
                           "<nb_lf_separator/>", "<nb_lf_pad/>", "<nb_lf_feed/>", "<nb_lf_assist/>",
                           "<nb_cyc_clean/>", "<nb_conf_clean/>", "<nb_wn_brake/>", "<nb_wn_pick/>",
                           "<nb_wn_separator/>", "<nb_wn_pad/>", "<nb_wn_feed/>", "<nb_wn_assist/>", "<nb_wn_ink/>",
                           "<nb_wn_vertical/>", "<phys_info/>", "<eml_mode/>", "<eml_org_name/>", "<KQV/>",
                           "<KQV_ver/>", "<quillon_IP/>", "<quillon_name/>", "<package>", "<Drevin_IP_TWAIN_Ver>",
                           "<Drevin_IP_TWAINx64_Ver>", "<ISIS_ver>", "<Drevin_IP_ISIS_Ver>", "<minidriver>",
                           "<xqp_ver>", "<quillon_ver>", "<status>"};
    std::size_t at = 0;
    for (const char* element : order) {
        const std::size_t found = text.find(element, at);
        ASSERT_NE(found, std::string::npos) << element;
        at = found;
    }
}

TEST_F(Report, NetworkReportOpensAndClosesTheRootOnce) {
    collector.SetRunKind(RunKind::AllAdapters);
    for (int n = 1; n <= 3; ++n) {
        data.firstMarker = n == 1;
        data.lastMarker = n == 3;
        data.values[V::Model] = "SIMSCAN DX10" + std::to_string(n);
        collector.WriteReportNetwork(false, true, n);
    }
    const std::string text = ReadReport(data.reportPath);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Quillon><scanner1><!-- scanner model name -->\n", 0),
              0u);
    EXPECT_TRUE(Has(text, "</scanner1>\n<scanner2><!-- scanner model name -->\n<model>\nSIMSCAN DX102\n"));
    EXPECT_TRUE(Has(text, "</scanner3>\n</Quillon>"));
    EXPECT_EQ(text.substr(text.size() - 10), "</Quillon>");
    EXPECT_EQ(text.find("<Quillon>"), text.rfind("<Quillon>"));
    EXPECT_EQ(text.find("<?xml"), text.rfind("<?xml"));
    // A single adapter's part is unnumbered.
    data.firstMarker = data.lastMarker = 1;
    collector.WriteReportNetwork(false, true, 0);
    const std::string one = ReadReport(data.reportPath);
    EXPECT_TRUE(Has(one, "<Quillon><scanner><!--"));
    EXPECT_TRUE(Has(one, "</scanner>\n</Quillon>"));
}

TEST_F(Report, ExtendedInformationWritesTheLifeLogBesideTheReport) {
    app.extInfo = 1;
    for (int i = 0; i < 256; ++i) data.lifeLog[i] = static_cast<std::uint8_t>(i * 3);
    collector.WriteReportLocal(false, true);
    EXPECT_TRUE(Has(ReadReport(data.reportPath), "<!-- Life Time Log Information -->\n<Lifelog_size>\n256\n</Lifelog_size>\n"
                                                 "<!-- Physical Connection Information -->"));
    const std::string bin = plat::test::ReadFile(folder + "/devinfoc.bin");
    ASSERT_EQ(bin.size(), 256u);
    EXPECT_EQ(static_cast<std::uint8_t>(bin[255]), static_cast<std::uint8_t>(255 * 3));
    // A life-log size of 0 writes neither.
    data.lifeLogSize = 0;
    fs::remove(folder + "/devinfoc.bin");
    collector.WriteReportLocal(false, true);
    EXPECT_FALSE(Has(ReadReport(data.reportPath), "Lifelog_size"));
    EXPECT_FALSE(fs::exists(folder + "/devinfoc.bin"));
}

TEST_F(Report, WithoutOutputOnlyTheErrorLogIsCopied) {
    WriteErrorLog("[HWERR]\r\n");
    collector.CopyErrorLog();
    collector.WriteReportLocal(true, false);
    EXPECT_EQ(data.cmdStatus, "Not creating log file");
    EXPECT_EQ(data.logStatus, "Success to create scanner error log file");
    EXPECT_FALSE(fs::exists(data.reportPath));
    EXPECT_EQ(plat::test::ReadFile(data.logPath), "[HWERR]\r\n");
    // A silent run says nothing at all.
    data.cmdStatus = kUnknown;
    collector.WriteReportLocal(false, false);
    EXPECT_EQ(data.cmdStatus, kUnknown);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
}

TEST_F(Report, TheErrorLogCopyKeepsAnEarlierCopyUnlessToldToReplaceIt) {
    collector.CopyErrorLog();
    EXPECT_EQ(data.logStatus, "There is no scanner error");
    EXPECT_EQ(app.exitCode, 0);
    WriteErrorLog("first");
    collector.CopyErrorLog();
    EXPECT_EQ(data.logStatus, "Success to create scanner error log file");
    WriteErrorLog("second");
    collector.CopyErrorLog();
    EXPECT_EQ(data.logStatus, "Fail to create scanner error log file");
    EXPECT_EQ(app.exitCode, -1);
    EXPECT_EQ(plat::test::ReadFile(data.logPath), "first");
    data.overwriteFlag = 1;
    collector.CopyErrorLog();
    EXPECT_EQ(data.logStatus, "Success to create scanner error log file");
    EXPECT_EQ(plat::test::ReadFile(data.logPath), "second");
    // In an all-adapters run only the current adapter copies.
    collector.SetRunKind(RunKind::AllAdapters);
    data.currentMarker = 0;
    collector.CopyErrorLog();
    EXPECT_EQ(data.logStatus, kUnknown);
}

TEST_F(Report, AReportThatCannotBeCreatedFailsTheRun) {
    data.reportPath = folder + "/missing/devinfoc.xml";
    collector.WriteReportLocal(true, true);
    EXPECT_EQ(app.exitCode, -1);
    EXPECT_EQ(data.cmdStatus, "Fail to create log file");
    const auto boxes = plat::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "OpenFile Error:" + data.reportPath);
    EXPECT_EQ(boxes[0].type & plat::MB_ICONMASK, plat::MB_ICONERROR);
}

TEST_F(Report, TheErrorHistoryGoesIntoTheReportWhenAskedFor) {
    data.historyOption = 1;
    ASSERT_TRUE(plat::CreateDirectories(windows + "/twain_32/kvrscan32/dump"));
    ASSERT_TRUE(plat::CreateDirectories(windows + "/twain_32/kvrscan32/FXL"));
    ASSERT_TRUE(plat::test::WriteFile(windows + "/twain_32/kvrscan32/dump/rzterlog.log",
                                      "[HWERR]\r\n20240102030405=Paper jam   ABCDEFGH\r\n"
                                      "20240102030506=Cover open  12345678\r\n"));
    ASSERT_TRUE(plat::test::WriteFile(windows + "/twain_32/kvrscan32/FXL/RZTERGUID.ini",
                                      "[ErType]\r\n78023456=Cover\r\n"));
    collector.WriteReportLocal(false, true);
    const std::string text = ReadReport(data.reportPath);
    EXPECT_EQ(data.logStatus, "Specified not to output log file");
    EXPECT_FALSE(Has(text, "err_status"));
    EXPECT_TRUE(Has(text, "</status>\n<!-- Scanner Error History Log -->\n<err_history>\n"
                          "<!-- Error Code on Paper jam -->\n<Date_20240102030405>\nGH0BCDEF\n</Date_20240102030405>\n"
                          "<!-- Error Code on Cover open -->\n<Date_20240102030506>\nCover\n</Date_20240102030506>\n"
                          "</err_history>\n</scanner>\n"))
        << text;
}

TEST_F(Report, HistoryFormatErrors) {
    data.historyOption = 1;
    ASSERT_TRUE(plat::CreateDirectories(windows + "/twain_32/kvrscan32/dump"));
    const std::string log = windows + "/twain_32/kvrscan32/dump/rzterlog.log";
    // A key shorter than 14 characters: the scan stops at once.
    ASSERT_TRUE(plat::test::WriteFile(log, "[HWERR]\r\n2024=Paper jam   ABCDEFGH\r\n"));
    collector.WriteReportLocal(true, true);
    EXPECT_TRUE(Has(ReadReport(data.reportPath), "<err_history>\n</err_history>\n"));
    ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(plat::ShownMessageBoxes()[0].text, "Illeagal Error Dump File Format:0x1");
    EXPECT_EQ(data.cmdStatus, "Illeagal Error Dump File Format:0x1");
    // A value too short for a code: the local report goes on with the value
    // as the code and no text.
    plat::ClearShownMessageBoxes();
    ASSERT_TRUE(plat::test::WriteFile(log, "[HWERR]\r\n20240102030405=ABC\r\n"));
    collector.WriteReportLocal(true, true);
    EXPECT_TRUE(Has(ReadReport(data.reportPath), "<!-- Error Code on  -->\n<Date_20240102030405>\n"));
    EXPECT_EQ(data.cmdStatus, "Illeagal Error Dump File Format:0x2");
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    // The network report shows it and stops.
    collector.SetRunKind(RunKind::OneAdapter);
    data.firstMarker = data.lastMarker = 1;
    collector.WriteReportNetwork(true, true, 0);
    EXPECT_TRUE(Has(ReadReport(data.reportPath), "<err_history>\n</err_history>\n"));
    EXPECT_EQ(plat::ShownMessageBoxes().size(), 1u);
}

}  // namespace
}  // namespace devinfoc::report_tests
