// The multi dropout colours page and its call of the tool library's custom
// dropout-colour dialog.
#include "panel/panelapp/MultiDropoutPage.h"

#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/PanelApp.h"

#include "companions/luttool/LutRecords.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/ui/MessageBox.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The page hands its records to the library as the library's own.
static_assert(sizeof(DropoutColorBlock) == sizeof(LutBlock));
static_assert(sizeof(DropoutColorEntry) == sizeof(LUT_PARAM));
static_assert(sizeof(LutToolCallRecord) == sizeof(LutCallRecord));
static_assert(sizeof(LutToolCallHeader) == sizeof(LutCallHeader));

namespace {

CDevSetCtrl& MultiDropoutCtrl() { return TheDevSetCtrl(); }

constexpr char kMultiDropoutNotConnected[] = "The scanner is not connected, or may be in use by another application.";
constexpr char kMultiDropoutExport[] = "qelet_Execute2";

// The dialog export: header, an argument it does not read, the colour block.
using MultiDropoutExecute2Fn = int (*)(const LutToolCallHeader*, uint32_t, DropoutColorBlock*);

uint16_t MultiDropoutScannerHandle() {
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    return d && d->HasDevice() ? d->GetScannerHandle() : 0;
}

}  // namespace

CDspMultiDropout::CDspMultiDropout()
    : CDevSetPage(221, "Multi dropout colors", 453, "Multi dropout colors", true) {}

void CDspMultiDropout::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 2; ++i) {
        m_radio[i] = new QRadioButton(this);
        m_radio[i]->setObjectName(QString::number(1066 + i));
        layout->addWidget(m_radio[i]);
        connect(m_radio[i], &QRadioButton::clicked, this, [this, i] { OnRadio(i); });
    }
    m_specify = new QPushButton(this);
    m_specify->setObjectName("1271");
    layout->addWidget(m_specify, 0, Qt::AlignLeft);
    connect(m_specify, &QPushButton::clicked, this, [this] { OnSpecifyColor(); });
    m_note = new QLabel(this);
    m_note->setObjectName("1200");
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    layout->addStretch();
}

void CDspMultiDropout::CheckMode(int mode) {
    for (int i = 0; i < 2; ++i) {
        m_radio[i]->setAutoExclusive(false);
        m_radio[i]->setChecked(i == (mode == 1 ? 1 : 0));
        m_radio[i]->setAutoExclusive(true);
    }
}

bool CDspMultiDropout::OnInitDialog() {
    CheckMode(MultiDropoutCtrl().GetMultiDropout());
    m_radio[0]->setText("Use driver settings");
    m_radio[1]->setText("Custom");
    m_specify->setText("Specify Color");
    m_note->setText("Note: When you specify [Custom] setting, do not enable Dropout Color in VRS.");
    return true;
}

std::string CDspMultiDropout::ValueText() {
    switch (MultiDropoutCtrl().GetMultiDropout()) {
    case 0: return "Use driver settings";
    case 1: return "Custom";
    default: return "";
    }
}

void CDspMultiDropout::OnRadio(int i) {
    MultiDropoutCtrl().SetMultiDropout(i == 1 ? 1 : 0);
    UpdateLine();
}

std::string CDspMultiDropout::LutToolPath() const {
    std::string windows = plat::SystemWindowsFolder();
    if (windows.empty()) return {};
    if (windows.size() > 260) windows.resize(260);
    return windows + "/twain_32/kvrscan32/Xqp/" + plat::MapModuleName("luttool.dll");
}

void CDspMultiDropout::FillEntries() {
    CDevSetCtrl& c = MultiDropoutCtrl();
    for (int k = 1; k <= kDropoutColors; ++k) {
        DropoutColorEntry& e = m_colorBlock.entries[k - 1];
        e.first = static_cast<uint8_t>(c.GetMultiDropoutValue(3 * k - 2));
        e.third = static_cast<uint8_t>(c.GetMultiDropoutValue(3 * k));
        e.second = static_cast<uint8_t>(c.GetMultiDropoutValue(3 * k - 1));
        e.one = 1;
        e.level = static_cast<uint8_t>(c.GetMultiDropoutLevel(k));
        plat::Put32(e.onFlag, static_cast<uint32_t>(c.GetMultiDropoutColor(k)));
    }
}

void CDspMultiDropout::WriteEntriesBack() {
    CDevSetCtrl& c = MultiDropoutCtrl();
    for (int k = 1; k <= kDropoutColors; ++k) {
        const DropoutColorEntry& e = m_colorBlock.entries[k - 1];
        c.SetMultiDropoutValue(3 * k - 2, e.first);
        c.SetMultiDropoutValue(3 * k - 1, e.second);
        c.SetMultiDropoutValue(3 * k, e.third);
        c.SetMultiDropoutLevel(k, e.level);
        c.SetMultiDropoutColorFlag(k);
        c.SetMultiDropoutColor(k, plat::Get32(e.onFlag) != 0 ? 1 : 0);
    }
}

void CDspMultiDropout::OnSpecifyColor() {
    const std::string path = LutToolPath();
    // The library stays loaded once it was used.
    plat::HMODULE module = path.empty() ? nullptr : plat::LoadLibraryA(path.c_str());
    if (!module) return;
    auto execute = reinterpret_cast<MultiDropoutExecute2Fn>(plat::GetProcAddress(module, kMultiDropoutExport));
    if (!execute) return;

    LutToolCallRecord record{};
    record.size = sizeof record;
    record.colorCount = kDropoutColors;
    const LutToolCallHeader header{1, &record};
    FillEntries();
    m_nColorDialogResult = execute(&header, 0, &m_colorBlock);
    if (m_nColorDialogResult == 1) m_bTablePending = true;
    // Written back whatever the answer: a cancelled dialog left the block as
    // it was, so the colours stay those of the image.
    WriteEntriesBack();
}

void CDspMultiDropout::OnOK() {
    // A table stays pending until the scanner took it, also when a later
    // dialog was cancelled or confirmed without a change.
    if (m_nColorDialogResult == 1 || m_bTablePending) {
        const uint16_t h = MultiDropoutScannerHandle();
        bool failed = true;
        if (rztwc_StartDeviceExclusive(h)) {
            const int32_t r = rztwc_SendLutData(h, m_colorBlock.table, 0);
            failed = r == -1 || r == -2;
        }
        rztwc_EndDeviceExclusive(h);
        if (failed) {
            plat::UINT type = plat::MB_OK | plat::MB_ICONERROR;
            if (ThePanelApp() && ThePanelApp()->m_rightToLeft) type |= plat::MB_RTLREADING | plat::MB_RIGHT;
            plat::MessageBoxA(plat::OwnerHandleOfWidget(this), kMultiDropoutNotConnected, AppName(), type);
        } else {
            m_bTablePending = false;
        }
    }
    CDevSetPage::OnOK();
}

int CDspMultiDropout::OnDevSetMessage(unsigned message, int wParam) {
    if (message == WM_DEVSET_RELOAD_ALT) {
        Refresh();
        return 0;
    }
    if (message != WM_DEVSET_RELOAD) return 0;
    CDevSetCtrl& c = MultiDropoutCtrl();
    if (wParam == 0) {
        c.SetMultiDropout(0);
        CheckMode(0);
        for (int k = 1; k <= kDropoutColors; ++k) {
            for (int i = 3 * k - 2; i <= 3 * k; ++i) c.SetMultiDropoutValue(i, 0);
            c.SetMultiDropoutLevel(k, 0);
            c.SetMultiDropoutColorFlag(k);
            c.SetMultiDropoutColor(k, 0);
        }
    } else {
        CheckMode(c.GetMultiDropout());
    }
    Refresh();
    return 0;
}

std::unique_ptr<CDevSetPage> MakeMultiDropoutPage(int item) {
    if (item == kItemMultiDropout) return std::make_unique<CDspMultiDropout>();
    return nullptr;
}
