// Set-up shared by the extension's tests: the offscreen application, the
// simulated scanner's device list, the device opened as a sheet opens it,
// and the installer's registration of the extension module.
#pragma once

#include "panel/shellext/PageSet.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/BuildProfile.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"
#include "simscanner/SimScanner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace shellext_test {

// The one QApplication of the test program, offscreen unless told otherwise.
inline void EnsureApp() {
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "shellext_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// The application, the simulated scanner loaded, and message boxes that
// answer without a user. Call under ASSERT_NO_FATAL_FAILURE.
inline void StartUiOnSimScanner() {
    EnsureApp();
    ASSERT_GE(SimScannerDeviceCount(), 0);
    plat::SetMessageBoxHeadless(true);
}

// The simulated scanner's list with one device of these lines.
inline void WriteDevice0(const std::string& lines) {
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"),
                                      "[Devices]\nCount=1\n[Device0]\n" + lines + "\n"));
}

// One device named SimScanner-0000 with these further lines.
inline void UseNamedDevice(const std::string& lines) { WriteDevice0("InternalName=SimScanner-0000\n" + lines); }

// The page set's device access for SimScanner-0000, as a sheet starts it.
inline void OpenSimDevice() {
    std::memcpy(shellext::ThePageSet().deviceName, u"SimScanner-0000", sizeof u"SimScanner-0000");
    shellext::InitDeviceAccess();
}

// The page set as AddPages leaves it for an administrator, the Device Set
// page's record on the device, and the device check passed.
inline void OpenDeviceSetSheet() {
    shellext::ReleaseStiDevice();
    OpenSimDevice();
    shellext::ThePageSet().adminFlag = 1;
    shellext::PageRecordOf(shellext::kPageDeviceSet).sti = shellext::ThePageSet().sti;
    shellext::RunDeviceCheck();
    ASSERT_EQ(shellext::ThePageSet().deviceState, 0);
}

// A page's or dialog's control by its id.
template <class T>
T* Ctl(QWidget& w, int id) {
    T* c = w.findChild<T*>(QString::number(id));
    EXPECT_NE(c, nullptr) << id;
    return c;
}
// The text of an edit or label by its id; "?" without one.
inline QString Text(QWidget& w, int id) {
    if (auto* e = w.findChild<QLineEdit*>(QString::number(id))) return e->text();
    if (auto* l = w.findChild<QLabel*>(QString::number(id))) return l->text();
    return "?";
}
inline void Click(QWidget& w, int id) { Ctl<QAbstractButton>(w, id)->click(); }

// The build profile of that name; null when there is none.
inline const shellext::BuildProfile* FindBuild(const char* name) {
    for (const shellext::BuildProfile* p = shellext::BuildProfiles(); p->name; ++p)
        if (std::strcmp(p->name, name) == 0) return p;
    return nullptr;
}

// The installer's registration of the extension module.
inline void RegisterDulvaPanel() {
    plat::HMODULE module = plat::LoadLibraryA(KORVANE_DULVAPANEL_PATH);
    ASSERT_NE(module, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(plat::GetProcAddress(module, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), plat::S_OK);
}

}  // namespace shellext_test
