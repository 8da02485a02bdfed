// The diagnosis page: without the outside library it is a display with its
// message and a disabled button; a library lacking an entry counts as
// missing; with the library the diagnosis runs around the scanner's
// diagnostic session and its report is shown.
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/PanelDiagnosis.h"
#include "panel/panelapp/tests/PanelTestSupport.h"

#include "platform/testsupport/WindowShot.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>

namespace {

class DiagnosisPageTest : public DevSetPanelTest {
protected:
    void SetUp() override {
        DevSetPanelTest::SetUp();
        m_folderBefore = std::filesystem::current_path();
    }
    void TearDown() override {
        std::filesystem::current_path(m_folderBefore);
        CDiagnosis::DiagwerkFolderOverride().clear();
        DevSetPanelTest::TearDown();
    }
    template <class T>
    static T* Ctl(QWidget* w, int id) {
        T* c = w->findChild<T*>(QString::number(id));
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    std::filesystem::path m_folderBefore;
};

TEST_F(DiagnosisPageTest, WithoutTheLibraryThePageOnlyShowsItsMessage) {
    Current(model::Xantu);
    CDiagnosis::DiagwerkFolderOverride() = programFolder;  // no library there
    CDiagnosis page;
    ASSERT_TRUE(page.CreatePage());
    EXPECT_FALSE(page.IsLoaded());
    EXPECT_EQ(Ctl<QLabel>(&page, 1060)->text().toStdString(),
              "The diagnosis can't be executed because the Diagwerk is not installed");
    EXPECT_FALSE(Ctl<QPushButton>(&page, 1061)->isEnabled());
    EXPECT_TRUE(Ctl<QPlainTextEdit>(&page, 1093)->toPlainText().isEmpty());
    page.OnDiagnose();  // nothing to run
    EXPECT_TRUE(page.m_strReport.empty());
    // The installation's own folder holds no library either.
    EXPECT_EQ(page.LoadDiagwerk(), -1);
    plat::test::TakeWindowShot(&page, "panelapp_CDiagnosis");
}

TEST_F(DiagnosisPageTest, ALibraryLackingAnEntryIsUnloaded) {
    // A file named as the library that exports none of its entries.
    const std::string folder = plat::test::MakeTempDir("diagwerk");
    std::filesystem::copy_file(KORVANE_TEST_PLUGIN_A, plat::JoinPath(folder, "Diagwerk.so"));
    CDiagnosis page;
    EXPECT_EQ(page.LoadDiagwerk(folder), -2);
    EXPECT_FALSE(page.IsLoaded());
    EXPECT_EQ(page.diagwerk_GetDiagnosticInfo, nullptr);
}

TEST_F(DiagnosisPageTest, TheDiagnosisRunsAndItsReportIsShown) {
    Current(model::Xantu);
    CDiagnosis::DiagwerkFolderOverride() = KORVANE_TEST_DIAGWERK_FOLDER;
    CDiagnosis page;
    ASSERT_TRUE(page.CreatePage());
    ASSERT_TRUE(page.IsLoaded());
    // The library's folder is the current folder from now on.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), KORVANE_TEST_DIAGWERK_FOLDER));
    EXPECT_EQ(Ctl<QLabel>(&page, 1060)->text().toStdString(), "To diagnose the scanner device:");
    EXPECT_TRUE(Ctl<QPushButton>(&page, 1061)->isEnabled());
    const std::string before = page.m_strReport;
    EXPECT_EQ(before.substr(before.size() - 4), "\r\n\r\n");
    Ctl<QPushButton>(&page, 1061)->click();
    EXPECT_NE(page.m_strReport, before);
    EXPECT_EQ(page.m_strReport.find("Diagnoses run: "), 0u);
    // The panel held no exclusive access after the session.
    const uint16_t h = frame->CurrentInfo()->GetScannerHandle();
    EXPECT_TRUE(rztwc_StartDeviceExclusive(h));
    rztwc_EndDeviceExclusive(h);
}

TEST_F(DiagnosisPageTest, TamorAndEntryModelsGetNoDiagnoseButton) {
    for (const char* product : {model::Tamor, model::Kelvar}) {
        Current(product);
        CDiagnosis::DiagwerkFolderOverride() = KORVANE_TEST_DIAGWERK_FOLDER;
        CDiagnosis page;
        ASSERT_TRUE(page.CreatePage());
        EXPECT_FALSE(Ctl<QPushButton>(&page, 1061)->isEnabled()) << product;
        EXPECT_FALSE(Ctl<QLabel>(&page, 1060)->isEnabled()) << product;
        EXPECT_FALSE(page.m_strReport.empty()) << product;  // the report is still shown
    }
}

}  // namespace
