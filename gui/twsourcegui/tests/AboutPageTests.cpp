// The about page: the ISIS connector's records, the certification logo's
// animation and the TWAIN version, on the page as the window builds it.
#include "gui/twsourcegui/dialogs/AboutIsis.h"
#include "gui/twsourcegui/dialogs/Ui_VersionDialog.h"
#include "gui/twsourcegui/dialogs/VersionDialog.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"

#include "platform/testsupport/WindowShot.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace about_page_tests {

namespace {

using guitest::App;

// Records of 256 bytes each: the type byte, then the text (a long one
// fills its record without a terminator).
std::vector<char> Records(const std::vector<std::string>& texts) {
    // The zero fill is what ends the short texts, because std::string::copy writes no terminator.
    // It also stops at the record size: a 301-character text is cut to 256 bytes and cannot spill
    // into the next record.
    std::vector<char> records(texts.size() * AboutIsis::kRecordSize, '\0');
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i].copy(records.data() + i * AboutIsis::kRecordSize, AboutIsis::kRecordSize);
    return records;
}

// QPixmap has no comparison of its own, so both are converted to QImage, which compares content.
bool SameImage(const QLabel* label, const char* resource) {
    return label->pixmap().toImage() == QPixmap(QLatin1String(resource)).toImage();
}

constexpr char kCert1[] = ":/AddHookMode/Resources/Isis/Logo/cert1.png";
constexpr char kCert2[] = ":/AddHookMode/Resources/Isis/Logo/cert2.png";
constexpr char kNotCert[] = ":/AddHookMode/Resources/Isis/Logo/not-cert.png";

TEST(AboutIsis, ParsesComponentsFlagsAndVersionLines) {
    const std::string full(300, 'x');  // a text that fills its record to the end
    // The first byte sorts the records: V is a version line, C a component whose name and value
    // are split at the tab, F the certification flag. The X record is dropped, which leaves two
    // lines and three components.
    const auto records = Records({"VConnector 2.1", "CDriver\t1.4.0", "CNoTab", "Xignored", "Ff", "Ftrue", "VBuild 7",
                                  "C" + full});
    AboutIsis about(records.data(), static_cast<int>(records.size() / AboutIsis::kRecordSize));
    EXPECT_EQ(about.GetVersionLine(0), "Connector 2.1");
    EXPECT_EQ(about.GetVersionLine(1), "Build 7");
    EXPECT_EQ(about.GetVersionLineCount(), 2);
    EXPECT_TRUE(about.IsCertified());  // the last flag decides
    IsisComponentInformationTableList* c = about.GetComponents();
    ASSERT_EQ(c->Count(), 3);
    EXPECT_STREQ(c->GetName(0), "Driver");
    EXPECT_STREQ(c->GetValue(0), "1.4.0");
    EXPECT_STREQ(c->GetName(1), "NoTab");
    EXPECT_STREQ(c->GetValue(1), "");
    // The type byte takes one of the 256 bytes, so 255 of the 300 characters remain.
    EXPECT_EQ(std::string(c->GetName(2)), std::string(255, 'x'));  // no read past the record
    // An index past the last component yields an empty string, not a null pointer.
    EXPECT_STREQ(c->GetName(3), "");

    // The reverse order of the flags above: here the last one says false.
    const auto uncertified = Records({"Ftrue", "Ffalse"});
    EXPECT_FALSE(AboutIsis(uncertified.data(), 2).IsCertified());
    // A count of 0 wins over the data: the buffer starts with a true flag, but it must not be
    // read.
    EXPECT_FALSE(AboutIsis(uncertified.data(), 0).IsCertified());
    // A null buffer has to give an empty list even when the count claims five records.
    EXPECT_EQ(AboutIsis(nullptr, 5).GetComponents()->Count(), 0);
}

TEST(AboutIsisLogo, CyclesItsFramesOnlyWhileStarted) {
    // Comes before the labels and pixmaps, since Qt needs its application object first.
    App();
    QLabel a, b;
    AboutIsisLogo logo;
    logo.AddFrame(QPixmap(kCert1));
    logo.AddFrame(QPixmap(kCert2));
    logo.AddLabel(&a);
    logo.AddLabel(&b);
    logo.Start();  // no timer yet: nothing happens
    EXPECT_TRUE(a.pixmap().isNull());
    // Setting the interval creates the timer but does not run it; that takes another Start.
    logo.SetInterval(500);
    ASSERT_NE(logo.GetTimer(), nullptr);
    EXPECT_FALSE(logo.GetTimer()->isActive());
    logo.Start();
    EXPECT_TRUE(logo.GetTimer()->isActive());
    EXPECT_EQ(logo.GetTimer()->interval(), 500);
    // Start shows the first frame at once, on both labels, without waiting for a tick.
    EXPECT_TRUE(SameImage(&a, kCert1));
    EXPECT_TRUE(SameImage(&b, kCert1));
    // Called directly, so the test advances frames without waiting 500 ms. Two frames mean the
    // second call wraps round to the first.
    logo.TimerEvent();
    EXPECT_TRUE(SameImage(&b, kCert2));
    logo.TimerEvent();  // back to the first
    EXPECT_TRUE(SameImage(&a, kCert1));
    logo.Stop();
    EXPECT_FALSE(logo.GetTimer()->isActive());
}

TEST(VersionDialog, ACertifiedConnectorAnimatesItsLogoWhileShown) {
    App();
    QWidget window;
    // The window is the parent and deletes the page, so there is no delete here.
    auto* page = new VersionDialog(&window);
    const auto records =
        Records({"VISIS connector 3.0", "VRelease 12", "Ft", "Cpixtran\t3.0.1", "Cdriver\t1.4.0.2511", "Cscanner"});
    page->Update(1, records.data(), 6);
    Ui_VersionDialog& f = *page->GetForm();
    EXPECT_EQ(f.label_IsisVersionL1->text(), "ISIS connector 3.0");
    EXPECT_EQ(f.label_IsisVersionL2->text(), "Release 12");
    // The window has not been shown yet, so isVisible would be false for every part; isHidden
    // tells which ones were hidden explicitly.
    EXPECT_TRUE(f.AboutTwainVersionFrame->isHidden());
    EXPECT_TRUE(f.AboutTwainLogoFrame->isHidden());
    EXPECT_TRUE(f.line_Twain->isHidden());
    EXPECT_FALSE(f.AboutIsisComponentFrame->isHidden());
    EXPECT_TRUE(f.label_BuildTime->isHidden());
    EXPECT_TRUE(f.label_NotCerfified->text().isEmpty());
    ASSERT_NE(page->GetLogo(), nullptr);
    // Update prepares the animation, but the timer must rest until the page is shown.
    EXPECT_FALSE(page->GetLogo()->GetTimer()->isActive());
    // Three components: three rows, no headers, the table three rows high.
    QTableWidget* table = f.tableWidget_ComponentsInformation;
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->item(1, 1)->text(), "1.4.0.2511");
    // The last component has no tab, yet its value cell must exist, with empty text.
    EXPECT_EQ(table->item(2, 1)->text(), "");
    EXPECT_TRUE(table->horizontalHeader()->isHidden());
    EXPECT_TRUE(table->verticalHeader()->isHidden());
    EXPECT_EQ(table->maximumHeight(), table->rowHeight(0) * 3);
    EXPECT_FALSE(f.label_IsisNotice->text().isEmpty());

    window.show();
    // Showing the window reaches the page as its child and starts the timer; hiding it below must
    // stop the timer again.
    EXPECT_TRUE(page->GetLogo()->GetTimer()->isActive());
    EXPECT_TRUE(SameImage(f.label_IsisLogo, kCert1));
    // Frame 0 is on display, so the next tick takes frame 1.
    EXPECT_EQ(page->GetLogo()->GetNextIndex(), 1);
    EXPECT_EQ(table->styleSheet(), "QFrame{background-color: rgb(200,200,200);}");
    window.hide();
    EXPECT_FALSE(page->GetLogo()->GetTimer()->isActive());
    // The style sheet is applied on the first show only.
    table->setStyleSheet(QString());
    window.show();
    EXPECT_TRUE(table->styleSheet().isEmpty());
    // Filling again keeps only the newest animation.
    const AboutIsisLogo* first = page->GetLogo();
    // Only the first four of the six records are passed: two version lines, the flag and one
    // component, hence a single row. The rows of the first call must be gone.
    page->Update(1, records.data(), 4);
    EXPECT_EQ(table->rowCount(), 1);
    ASSERT_NE(page->GetLogo(), nullptr);
    // The earlier pointer serves only as an address to compare and is not followed, as its object
    // may no longer exist.
    EXPECT_NE(page->GetLogo(), first);
}

TEST(VersionDialog, AnUncertifiedConnectorShowsTheNoticeAndNoAnimation) {
    App();
    QWidget window;
    auto* page = new VersionDialog(&window);
    // There is no F record at all, which counts as uncertified, just like a false flag.
    const auto records = Records({"VOnly one line", "Cdriver\t1.0"});
    page->Update(1, records.data(), 2);
    Ui_VersionDialog& f = *page->GetForm();
    EXPECT_EQ(page->GetLogo(), nullptr);
    EXPECT_EQ(f.label_NotCerfified->text(), AboutIsis::NotCertifiedText());
    // Four line breaks, so the notice has five lines.
    EXPECT_EQ(f.label_NotCerfified->text().count('\n'), 4);
    EXPECT_TRUE(SameImage(f.label_IsisLogo, kNotCert));
    EXPECT_TRUE(f.label_IsisVersionL2->text().isEmpty());  // fewer lines than two
    // With no logo object, showing and hiding must neither fail nor replace the picture.
    window.show();
    window.hide();
    EXPECT_TRUE(SameImage(f.label_IsisLogo, kNotCert));
}

TEST(VersionDialog, TheTwainPageShowsTheVersionOfTheInstallation) {
    App();
    QWidget window;
    auto* page = new VersionDialog(&window);
    // Set before Update, which fills the page; the text must still be there afterwards.
    page->SetProductText("Korvane TWAIN");
    page->Update(0, nullptr, 0);
    Ui_VersionDialog& f = *page->GetForm();
    EXPECT_EQ(f.label_ProductName->text(), "Korvane TWAIN");
    EXPECT_FALSE(f.AboutTwainVersionFrame->isHidden());
    EXPECT_FALSE(f.AboutTwainLogoFrame->isHidden());
    // The casts give the frames and lines of different classes one common type, which the braced
    // list needs. The object name in the message tells which part failed.
    for (QWidget* w : {static_cast<QWidget*>(f.AboutIsisVersionFrame), static_cast<QWidget*>(f.AboutIsisLogoFrame),
                       static_cast<QWidget*>(f.AboutIsisComponentFrame), static_cast<QWidget*>(f.AboutIsisNoticeFrame),
                       static_cast<QWidget*>(f.line_IsisLogo), static_cast<QWidget*>(f.line_IsisComponents),
                       static_cast<QWidget*>(f.line_IsisNotice)})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    // The tree has no ProductInfo.ini: the file version of twsource.
    EXPECT_TRUE(QRegularExpression(R"(^\d+\.\d+\.\d+ \(Build \d+\)$)").match(f.label_Version->text()).hasMatch())
        << f.label_Version->text().toStdString();
    EXPECT_FALSE(f.label_TwainLogo->pixmap().isNull());
}

// Kind 2 is neither TWAIN (0) nor ISIS (1), so the parts of both stay unhidden and no version is
// filled in.
TEST(VersionDialog, AnotherKindLeavesThePartsAsBuilt) {
    App();
    // Without a parent the page can live on the stack.
    VersionDialog page(nullptr);
    page.Update(2, nullptr, 0);
    Ui_VersionDialog& f = *page.GetForm();
    EXPECT_FALSE(f.AboutTwainVersionFrame->isHidden());
    EXPECT_FALSE(f.AboutIsisVersionFrame->isHidden());
    EXPECT_FALSE(f.AboutIsisComponentFrame->isHidden());
    EXPECT_TRUE(f.label_BuildTime->isHidden());
    EXPECT_TRUE(f.label_Version->text().isEmpty());
}

// Pictures of the TWAIN page and of a certified connector's page under Xvfb.
TEST(VersionDialog, ScreenshotOfTheAboutPages) {
    App();
    const auto records = Records({"VISIS connector 3.0", "VRelease 12", "Ft", "Cpixtran\t3.0.1", "Cdriver\t1.4.0.2511"});
    // Both kinds get the same records and the matching count of 5; kind 0 shows the TWAIN page all
    // the same.
    for (int type : {0, 1}) {
        // Created inside the loop, so each picture starts from a fresh page and the previous one
        // is destroyed with its window.
        QWidget window;
        window.resize(300, 752);
        // The layout stretches the page over the whole window; without it the page would keep its
        // own size in the picture.
        auto* layout = new QVBoxLayout(&window);
        auto* page = new VersionDialog(&window);
        layout->addWidget(page);
        page->SetProductText("Korvane TWAIN driver");
        page->Update(type, records.data(), 5);
        window.show();
        // A child is visible only once its window is shown, so this is checked after show and
        // before the picture is taken.
        EXPECT_TRUE(page->isVisible());
        plat::test::TakeWindowShot(&window, type == 0 ? "twsourcegui_about_twain" : "twsourcegui_about_isis_certified");
    }
}

}  // namespace

}  // namespace about_page_tests
