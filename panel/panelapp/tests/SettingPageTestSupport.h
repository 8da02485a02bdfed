// Shared fixtures of the tests of the Device Setting pages: the main dialog
// on a simulated scanner, its list lines, the pages' controls by id, the
// scanner's setting bytes and the options file.
#pragma once

#include "panel/panelapp/DevSet2Host.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/SettingPages.h"
#include "panel/panelapp/XqpDialog.h"
#include "panel/panelapp/tests/PanelTestSupport.h"

#include "platform/config/Ini.h"
#include "simscanner/SimScanner.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTreeWidget>

#include <string>
#include <vector>

// The main dialog of the Device Setting pages on the current scanner: its
// list lines, the pages' controls by id, the scanner's setting bytes and the
// options file.
class DevSetDialogTest : public DevSetPanelTest {
protected:
    // Opens the main dialog on the current scanner and runs its posted work.
    void Open() {
        dialog = std::make_unique<CXqpDialog>(nullptr, true);
        ASSERT_TRUE(dialog->OnInitDialog());
        QCoreApplication::processEvents();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        QTreeWidget* list = dialog->Host()->List();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.push_back((list->topLevelItem(i)->text(0) + "=" + list->topLevelItem(i)->text(1)).toStdString());
        return out;
    }
    // The value of the first line named `name`; "<none>" without one.
    std::string Line(const std::string& name) const {
        for (const std::string& l : Lines())
            if (l.compare(0, name.size() + 1, name + "=") == 0) return l.substr(name.size() + 1);
        return "<none>";
    }
    int IndexOf(const std::string& name) const {
        const auto lines = Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].compare(0, name.size() + 1, name + "=") == 0) return static_cast<int>(i);
        return -1;
    }
    // A page's window made as the tree's selection makes it.
    CDevSetPage* Shown(int item) const {
        CDevSetPage* p = dialog->SettingPage(item);
        if (p) { EXPECT_TRUE(p->CreatePage()); }
        return p;
    }
    template <class T>
    static T* Ctl(QWidget* w, int id) {
        T* c = w ? w->findChild<T*>(QString::number(id)) : nullptr;
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    static uint8_t Device(int offset) {
        uint8_t b = 0;
        EXPECT_EQ(SimScannerGetMemory(0, 0, static_cast<uint32_t>(offset), &b, 1), 0);
        return b;
    }
    static void SetDevice(int offset, int value) {
        ASSERT_EQ(SimScannerControl(0, ("eeprom " + std::to_string(offset) + " " + std::to_string(value)).c_str()), 0);
    }
    void Apply() {
        dialog->ApplyButton()->click();
        QCoreApplication::processEvents();
    }
    void Option(const char* section, const char* key, const char* value) {
        plat::WritePrivateProfileStringA(section, key, value, (programFolder + "/panelapp.ini").c_str());
    }
};

// The maintenance, time-out, alarm, automatic crop, cleaning,
// colour-detection and intelligent multifeed pages: no full firmware
// revision read yet, and only the pages the dialog attached.
class SettingPageTest : public DevSetDialogTest {
protected:
    void SetUp() override {
        DevSetDialogTest::SetUp();
        FirmwareRevisionFull().clear();
    }
    // The page of an item as the main dialog attached it (null when the
    // model does not offer it).
    CDevSetPage* Page(int item) const {
        CDevSetPage* p = dialog->SettingPage(item);
        return p && p->m_pHost ? p : nullptr;
    }
};
