// The administrator login: the stored form of the password, the two
// dialogs' checks and messages, and the View Only switch of the frame, with
// the password file read back by a new start of the panel.
#include "panel/panelapp/AdminLogin.h"
#include "panel/panelapp/LaterParts.h"
#include "panel/panelapp/PanelPasswordHash.h"
#include "panel/panelapp/tests/PanelTestSupport.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/testsupport/WindowShot.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class AdminLoginTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        Devices({});
        Restart();
        std::remove(frame->PasswordFilePath().c_str());
        Restart();
    }
    void TearDown() override {
        frame.reset();
        PanelTest::TearDown();
    }
    void Restart() {
        frame.reset();
        frame = std::make_unique<CMainFrame>(true, false);
    }
    std::string Key(const char* key) const {
        char value[512] = {};
        plat::GetPrivateProfileString("panelapp", key, "<none>", value, sizeof value, frame->PasswordFilePath().c_str());
        return value;
    }
    static std::string LastBox() {
        const auto boxes = plat::ShownMessageBoxes();
        return boxes.empty() ? std::string() : boxes.back().text;
    }
    // Runs the new-password dialog's OK with two texts.
    static std::string NewPassword(const char* text, const char* confirm, bool* accepted = nullptr) {
        plat::ClearShownMessageBoxes();
        CAdminLogin2 d;
        d.NewEdit()->setText(text);
        d.ConfirmEdit()->setText(confirm);
        d.OnOK();
        if (accepted) *accepted = d.result() == QDialog::Accepted;
        return LastBox();
    }
    // The current-password dialog's OK; a new-password dialog it opens is
    // answered by `inner` (null: cancelled).
    static int Login(const char* text, std::function<void(CAdminLogin2*)> inner = nullptr, bool* innerOpened = nullptr) {
        plat::ClearShownMessageBoxes();
        auto opened = std::make_shared<bool>(false);
        QTimer::singleShot(0, [inner, opened] {
            auto* d = dynamic_cast<CAdminLogin2*>(QApplication::activeModalWidget());
            if (!d) return;
            *opened = true;
            if (inner)
                inner(d);
            else
                d->reject();
        });
        CAdminLogin d;
        d.Edit()->setText(text);
        d.setResult(0);
        d.OnOK();
        // A timer that found no dialog to answer runs out here.
        QCoreApplication::processEvents();
        if (innerOpened) *innerOpened = *opened;
        return d.result();
    }
    std::unique_ptr<CMainFrame> frame;
};

TEST(PanelPasswordHash, StoredFormAndChecks) {
    const std::string a = MakePanelPasswordHash("Secret42");
    const std::string b = MakePanelPasswordHash("Secret42");
    EXPECT_EQ(a.rfind("pbkdf2-sha256$", 0), 0u);
    EXPECT_EQ(a.find("Secret42"), std::string::npos);
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_TRUE(IsPanelPasswordHash(a));
    EXPECT_TRUE(PanelPasswordMatches(a, "Secret42", false));
    EXPECT_TRUE(PanelPasswordMatches(b, "Secret42", false));
    EXPECT_FALSE(PanelPasswordMatches(a, "secret42", false));
    EXPECT_FALSE(PanelPasswordMatches(a, "", true));
    // Clear text of an earlier version, compared whole and case-sensitively,
    // and only where an administrator alone can have written it.
    EXPECT_TRUE(PanelPasswordMatches("Old1", "Old1", true));
    EXPECT_FALSE(PanelPasswordMatches("Old1", "old1", true));
    EXPECT_FALSE(PanelPasswordMatches("Old1", "Old1", false));
    EXPECT_FALSE(PanelPasswordMatches("", "", true));
    // Damaged digests match nothing.
    for (const char* bad : {"pbkdf2-sha256$0$AAAA$AAAA", "pbkdf2-sha256$20000$!!$AAAA", "pbkdf2-sha256$x$y",
                            "pbkdf2-sha256$99999999$AAAA$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="})
        EXPECT_FALSE(PanelPasswordMatches(bad, "pbkdf2-sha256", true)) << bad;
}

TEST_F(AdminLoginTest, NewPasswordChecksItsEntries) {
    struct Case {
        const char* text;
        const char* confirm;
        const char* message;
    } const cases[] = {
        {"abc", "abcd", "Enter the password again."},
        {"abcd", "abce", "The password is incorrect."},
        {"ab-cd", "ab-cd", "Use only available characters.\nAvailable characters: alphanumeric characters [a-z],[A-Z],[0-9]"},
        {"ab cd", "ab cd", "Use only available characters.\nAvailable characters: alphanumeric characters [a-z],[A-Z],[0-9]"},
        {"", "", "Enter the password again."},  // nothing to remove
    };
    for (const Case& c : cases) {
        bool accepted = true;
        EXPECT_EQ(NewPassword(c.text, c.confirm, &accepted), c.message) << c.text;
        EXPECT_FALSE(accepted) << c.text;
        EXPECT_EQ(Key("AdminString"), "<none>");
    }
    // The boxes take 32 characters, not a 33rd.
    CAdminLogin2 d;
    d.NewEdit()->setText(QString(33, 'a'));
    EXPECT_EQ(d.NewEdit()->text().size(), 32);
}

// A new password is stored as a digest with the file's other fields; the
// next start is in View Only mode; the stored password leaves it, a wrong
// one does not; both boxes empty remove the password.
TEST_F(AdminLoginTest, PasswordSetViewOnlyLeftAndRemoved) {
    const std::string password(32, 'Z');
    bool accepted = false;
    EXPECT_EQ(NewPassword(password.c_str(), password.c_str(), &accepted), "A new password has been created.");
    EXPECT_TRUE(accepted);
    EXPECT_EQ(Key("Info"), "password");
    EXPECT_EQ(Key("Level"), "1");
    EXPECT_TRUE(IsPanelPasswordHash(Key("AdminString")));
    EXPECT_EQ(Key("AdminString").find(password), std::string::npos);
    EXPECT_FALSE(frame->IsViewOnly());  // the mode changes at the next start

    Restart();
    EXPECT_TRUE(frame->IsViewOnly());
    EXPECT_EQ(Key("ViewMode"), "1");
    frame->ViewModeExitFlag() = 1;
    EXPECT_EQ(Login("wrong"), QDialog::Rejected);
    EXPECT_EQ(LastBox(), "The password is incorrect.");
    EXPECT_EQ(frame->ViewModeExitFlag(), 0);
    EXPECT_TRUE(frame->IsViewOnly());
    frame->ViewModeExitFlag() = 1;
    EXPECT_EQ(Login(password.c_str()), QDialog::Accepted);
    EXPECT_FALSE(frame->IsViewOnly());

    // The password change route opens the new-password dialog; both boxes
    // empty remove the password.
    bool opened = false;
    EXPECT_EQ(Login(password.c_str(), [](CAdminLogin2* d) { d->OnOK(); }, &opened), QDialog::Accepted);
    EXPECT_TRUE(opened);
    EXPECT_EQ(LastBox(), "Password has been reset.");
    EXPECT_EQ(Key("AdminString"), "");
    EXPECT_EQ(Key("ViewMode"), "0");
    Restart();
    EXPECT_FALSE(frame->IsViewOnly());
}

TEST_F(AdminLoginTest, LoginMessagesAndMissingFile) {
    EXPECT_EQ(Login(""), 0);
    EXPECT_EQ(LastBox(), "Enter the password again.");
    // No password file (gone while a password was in force): no entry
    // passes.
    EXPECT_EQ(Login("anything"), 0);
    EXPECT_EQ(LastBox(), "Failed to obtain the password.");
    ASSERT_TRUE(plat::WritePrivateProfileString("panelapp", "Info", "password", frame->PasswordFilePath().c_str()));
    EXPECT_EQ(Login("anything"), 0);
    EXPECT_EQ(LastBox(), "Failed to obtain the password.");
}

// A value an earlier version stored in clear text still opens the dialogs;
// setting a new password stores the digest.
TEST_F(AdminLoginTest, ClearTextOfAnEarlierVersionIsReplacedByADigest) {
    ASSERT_TRUE(plat::WritePrivateProfileString("panelapp", "AdminString", "Old1", frame->PasswordFilePath().c_str()));
    EXPECT_EQ(Login("old1"), QDialog::Rejected);
    bool opened = false;
    auto setNew = [](CAdminLogin2* d) {
        d->NewEdit()->setText("New2");
        d->ConfirmEdit()->setText("New2");
        d->OnOK();
    };
    EXPECT_EQ(Login("Old1", setNew, &opened), QDialog::Accepted);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(IsPanelPasswordHash(Key("AdminString")));
    EXPECT_TRUE(PanelPasswordMatches(Key("AdminString"), "New2", false));
}

// A recovery password of the installation opens the password change but
// never leaves View Only mode.
TEST_F(AdminLoginTest, RecoveryPasswordOnlyOnThePasswordChangeRoute) {
    ASSERT_TRUE(plat::WritePrivateProfileString("panelapp", "AdminString", MakePanelPasswordHash("Admin1").c_str(),
                                                frame->PasswordFilePath().c_str()));
    EXPECT_FALSE(MatchesRecoveryPassword("abcde-fghij"));  // none is built in
    ASSERT_TRUE(plat::WritePrivateProfileString("ENV", "RECOVERY_PASSWORD2", MakePanelPasswordHash("abcde-fghij").c_str(),
                                                PanelEnvIniPath().c_str()));
    // An entry in clear text is not taken.
    ASSERT_TRUE(plat::WritePrivateProfileString("ENV", "RECOVERY_PASSWORD1", "plainrecov", PanelEnvIniPath().c_str()));
    EXPECT_FALSE(MatchesRecoveryPassword("plainrecov"));
    // Only a text of the recovery form counts, whatever digest is configured.
    for (const char* text : {"abcdefgh", "abcdefghijkl", "Abcdefghij", "ab-cd-efgh", "abcdefghi1"}) {
        ASSERT_TRUE(plat::WritePrivateProfileString("ENV", "RECOVERY_PASSWORD3", MakePanelPasswordHash(text).c_str(),
                                                    PanelEnvIniPath().c_str()));
        EXPECT_FALSE(MatchesRecoveryPassword(text)) << text;
    }
    ASSERT_TRUE(plat::WritePrivateProfileString("ENV", "RECOVERY_PASSWORD3", MakePanelPasswordHash("abcdefghij").c_str(),
                                                PanelEnvIniPath().c_str()));
    EXPECT_TRUE(MatchesRecoveryPassword("abcdefghij"));
    Restart();
    ASSERT_TRUE(frame->IsViewOnly());
    frame->ViewModeExitFlag() = 1;
    EXPECT_EQ(Login("abcde-fghij"), QDialog::Rejected);
    EXPECT_EQ(LastBox(), "The password is incorrect.");
    EXPECT_TRUE(frame->IsViewOnly());
    bool opened = false;
    EXPECT_EQ(Login("abcde-fghij", nullptr, &opened), QDialog::Accepted);
    EXPECT_TRUE(opened);
}

TEST_F(AdminLoginTest, ViewOnlyCommandInFullControl) {
    plat::ClearShownMessageBoxes();
    ToggleViewOnlyMode(frame.get());
    EXPECT_EQ(LastBox(), "Set a password.");
    EXPECT_FALSE(frame->IsViewOnly());
    ASSERT_TRUE(plat::WritePrivateProfileString("panelapp", "AdminString", MakePanelPasswordHash("Admin1").c_str(),
                                                frame->PasswordFilePath().c_str()));
    ToggleViewOnlyMode(frame.get());
    EXPECT_TRUE(frame->IsViewOnly());
    EXPECT_EQ(Key("ViewMode"), "1");
    EXPECT_EQ(frame->BusyFlag(CMainFrame::kBusyViewOnly), 0);
}

// "&View Only mode" in View Only mode asks for the stored password and
// writes Full control into the file.
TEST_F(AdminLoginTest, ViewOnlyCommandLeavesViewOnlyWithThePassword) {
    ASSERT_TRUE(plat::WritePrivateProfileString("panelapp", "AdminString", MakePanelPasswordHash("Admin1").c_str(),
                                                frame->PasswordFilePath().c_str()));
    Restart();
    ASSERT_TRUE(frame->IsViewOnly());
    for (const char* entry : {"Admin2", "Admin1"}) {
        QTimer::singleShot(0, [entry] {
            auto* d = dynamic_cast<CAdminLogin*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->Edit()->setText(entry);
            d->OnOK();
        });
        ToggleViewOnlyMode(frame.get());
        EXPECT_EQ(frame->ViewModeExitFlag(), 0);
    }
    EXPECT_FALSE(frame->IsViewOnly());
    EXPECT_EQ(Key("ViewMode"), "0");
}

// The password file deleted while a password was in force: no entry leaves
// View Only mode.
TEST_F(AdminLoginTest, ViewOnlyStaysWhenThePasswordFileWentMissing) {
    ASSERT_TRUE(plat::WritePrivateProfileString("panelapp", "AdminString", MakePanelPasswordHash("Admin1").c_str(),
                                                frame->PasswordFilePath().c_str()));
    Restart();
    ASSERT_TRUE(frame->IsViewOnly());
    std::remove(frame->PasswordFilePath().c_str());
    QTimer::singleShot(0, [] {
        auto* d = dynamic_cast<CAdminLogin*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->Edit()->setText("anything");
        d->OnOK();
        if (QApplication::activeModalWidget() == d) d->reject();
    });
    ToggleViewOnlyMode(frame.get());
    EXPECT_TRUE(frame->IsViewOnly());
    EXPECT_EQ(LastBox(), "Failed to obtain the password.");
    EXPECT_EQ(frame->ViewModeExitFlag(), 0);
}

// Clear text in a password file any user may rewrite opens nothing; from
// the administrator's own file it still does.
TEST_F(AdminLoginTest, ClearTextCountsOnlyFromTheAdministratorsFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a file of the administrator's";
    const std::string file = frame->PasswordFilePath();
    ASSERT_TRUE(plat::WritePrivateProfileString("panelapp", "AdminString", "Mine1", file.c_str()));
    ::chmod(file.c_str(), 0666);
    EXPECT_EQ(Login("Mine1"), QDialog::Rejected);
    EXPECT_EQ(LastBox(), "The password is incorrect.");
    ::chmod(file.c_str(), 0644);
    ::chmod(plat::DirName(file).c_str(), 0755);
    EXPECT_EQ(Login("Mine1", [](CAdminLogin2* d) { d->reject(); }), QDialog::Accepted);
}

TEST_F(AdminLoginTest, ScreenshotPasswordDialogs) {
    CAdminLogin login;
    plat::test::TakeWindowShot(&login, "panelapp_CAdminLogin");
    CAdminLogin2 login2;
    plat::test::TakeWindowShot(&login2, "panelapp_CAdminLogin2");
}

}  // namespace
