/*
 * Runs the scanner diagnosis and shows the outcome as text in a read-only box. Start binds the
 * page to its window and device, shows the date of the last diagnosis and, for device type 15, may
 * load the Diagwerk library. Diagnose then uses the library if it is loaded, or else sends a self
 * test whose sense state ShowDiagnosisResult turns into text and a stored date. Start must come
 * first, since it sets up the library, the page record and date_.
 */
#include "panel/shellext/DiagnosisPage.h"

#include "panel/shellext/PageSet.h"
#include "panel/shellext/RegKeyHelper.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/SettingDialogs.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/LaterBuild.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/module/Module.h"
#include "platform/sti/Sti.h"
#include "platform/ui/MessageBox.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <cstring>

namespace shellext {
namespace diagnosis_page {

struct ErrorRow {
    int code;
    UINT stringId;
};
// Packs three values into one number: 0x03, 0x80, 0x01 becomes 0x038001. The lookup compares whole
// numbers, so a row ending in 0x00, 0x00 is no fallback for its group; 0x038005 gets string 1214.
constexpr int Code(int senseByte2, int asc, int ascq) { return senseByte2 << 16 | asc << 8 | ascq; }
// Searched in this order; the rows with a flag bit (0x40, 0x20) are
// beyond the 20 bits a result is looked up with.
constexpr ErrorRow kDiagnosisErrorTable[] = {
    {Code(0x00, 0x00, 0x00), 1100}, {Code(0x40, 0x00, 0x00), 1208}, {Code(0x20, 0x00, 0x00), 1209},
    {Code(0x02, 0x00, 0x00), 1210}, {Code(0x03, 0x80, 0x01), 1101}, {Code(0x03, 0x80, 0x02), 1102},
    {Code(0x03, 0x80, 0x03), 1103}, {Code(0x03, 0x80, 0x04), 1104}, {Code(0x03, 0x80, 0x07), 1105},
    {Code(0x03, 0x80, 0x08), 1106}, {Code(0x03, 0x80, 0x10), 1107}, {Code(0x03, 0x00, 0x00), 1209},
    {Code(0x04, 0x80, 0x01), 1151}, {Code(0x04, 0x80, 0x02), 1152}, {Code(0x04, 0x80, 0x04), 1153},
    {Code(0x04, 0x80, 0x05), 1154}, {Code(0x04, 0x80, 0x06), 1155}, {Code(0x04, 0x00, 0x00), 1211},
    {Code(0x05, 0x20, 0x00), 1201}, {Code(0x05, 0x24, 0x00), 1202}, {Code(0x05, 0x25, 0x00), 1203},
    {Code(0x05, 0x26, 0x00), 1204}, {Code(0x05, 0x2C, 0x02), 1207}, {Code(0x05, 0x2C, 0x00), 1205},
    {Code(0x05, 0x00, 0x00), 1212}, {Code(0x06, 0x00, 0x00), 1213}, {Code(0x0B, 0x80, 0x01), 1156},
    {Code(0x0B, 0x43, 0x00), 1206}, {-1, 0},
};

// The order is fixed by use: Diagnose calls entry 1 and ShowDiagwerkInfo entry 5, each through a
// cast. Moving a name would call the wrong function with the wrong signature.
const char* const kDiagwerkEntries[6] = {
    "diagwerk_SetOutputFileName", "diagwerk_StartDiagnosis",       "diagwerk_OutputLogFile",
    "diagwerk_GetEnvironmentalInfo", "diagwerk_GetCareerInfo", "diagwerk_GetDiagnosticInfo",
};
using StartDiagnosisFn = int (*)();
using GetDiagnosticInfoFn = int (*)(char* buffer, int size);

constexpr UINT kRegistryKey = 2092;

}  // namespace diagnosis_page

std::string DiagnosisErrorText(int code) {
    for (const auto& row : diagnosis_page::kDiagnosisErrorTable) {
        if (row.code == -1) break;
        if (row.code == code) return ModuleString(row.stringId);
    }
    return ModuleString(1214);
}

// -1 must be handled before the masking, which would turn it into 0xFFFFF. For 0x438001 the mask
// leaves 0x038001, which picks string 1101, and its group 3 picks the closing string 1310;
// 0x048001 closes with 1309.
std::string DiagnosisResultText(int code) {
    if (code == -1) return ModuleString(1303);
    if (code == 0) return ModuleString(1306);
    std::string text = ModuleString(1305);
    text += "\r\n\r\n";
    text += DiagnosisErrorText(code & 0xFFFFF);
    text += "\r\n\r\n";
    text += ModuleString((code & 0xF0000) == 0x30000 ? 1310 : 1309);
    return text;
}

std::string& DiagwerkFolderOverride() {
    static std::string folder;
    return folder;
}

std::string DiagwerkPath() {
    if (!DiagwerkFolderOverride().empty())
        return plat::JoinPath(DiagwerkFolderOverride(), plat::MapModuleName("Diagwerk.dll"));
    const std::string windows = plat::SystemWindowsFolder();
    if (windows.empty()) return {};
    std::string folder = plat::JoinPath(windows, "twain_32/kvrscan32/Xqp");
    if (folder.size() > 260) folder.resize(260);
    return plat::JoinPath(folder, plat::MapModuleName("Diagwerk.dll"));
}

// Returns 0 on success, -1 when the library cannot be loaded and -2 when an entry is absent.
// module is set last, so a non-null module means that all six entries were found.
int LoadDiagwerk(DiagwerkLibrary& library) {
    library = DiagwerkLibrary{};
    // The library is looked for in the data source's "Xqp" folder by its
    // path: the loader here does not search the current folder.
    const std::string path = DiagwerkPath();
    plat::HMODULE module = path.empty() ? nullptr : plat::LoadLibraryA(path.c_str());
    if (!module) return -1;
    for (int i = 0; i < 6; ++i) {
        library.entries[i] = reinterpret_cast<void*>(plat::GetProcAddress(module, diagnosis_page::kDiagwerkEntries[i]));
        if (!library.entries[i]) {
            plat::FreeLibrary(module);
            library = DiagwerkLibrary{};
            return -2;
        }
    }
    library.module = module;  // stays loaded for the rest of the process
    return 0;
}

// The object names are lookup keys: SetReport and Report find the box as 1026, Start finds the
// button as 4003. The click handler captures this, so the page must stay at its address while the
// button exists.
DiagnosisPage::DiagnosisPage() : widget_(new QWidget()) {
    QWidget* w = widget_.get();
    w->setObjectName("1021");
    w->setWindowTitle("Diagnosis");
    auto* grid = new QGridLayout(w);
    auto* label = new QLabel("To diagnose the scanner device:", w);
    label->setObjectName("1002");
    grid->addWidget(label, 0, 0);
    auto* button = new QPushButton("&Diagnose", w);
    button->setObjectName("4003");
    grid->addWidget(button, 0, 1);
    auto* group = new QGroupBox("Report:", w);
    grid->addWidget(group, 1, 0, 1, 2);
    auto* g = new QGridLayout(group);
    auto* report = new QPlainTextEdit(group);
    report->setObjectName("1026");
    report->setReadOnly(true);
    report->setMinimumSize(300, 140);
    g->addWidget(report, 0, 0);
    QObject::connect(button, &QPushButton::clicked, [this] { Diagnose(); });
}

DiagnosisPage::~DiagnosisPage() = default;

plat::HWND DiagnosisPage::Owner() const {
    return pageWindow_ ? pageWindow_ : plat::OwnerHandleOfWidget(widget_.get());
}

// Names the registry value for both loading and saving the date, so the cut at 64 UTF-16 units
// must be the same for both.
std::string DiagnosisPage::LocalName() const {
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    if (!GetStiDeviceInfo(ThePageSet().sti, &info) || !info || !info->pszLocalName) return {};
    std::u16string n(info->pszLocalName);
    if (n.size() > 64) n.resize(64);
    return plat::Utf16ToUtf8(n);
}

void DiagnosisPage::SetReport(const std::string& text) {
    auto* box = widget_->findChild<QPlainTextEdit*>("1026");
    QString t = QString::fromUtf8(text.c_str());
    t.replace("\r\n", "\n");
    box->setPlainText(t);
}

std::string DiagnosisPage::Report() const {
    auto* box = widget_->findChild<QPlainTextEdit*>("1026");
    return box->toPlainText().replace("\n", "\r\n").toStdString();
}

void DiagnosisPage::Start(plat::HWND pageWindow) {
    pageWindow_ = pageWindow;
    library_ = DiagwerkLibrary{};
    PageRecord& r = PageRecordOf(kPageDiagnosis);
    const LaterBuild* later = TheLaterBuild();
    // A failed load is not reported; it leaves module null, and Diagnose then takes the self-test
    // path.
    if (ThePageSet().deviceType == 15 && (!later || later->diagnosisLibrary)) LoadDiagwerk(library_);
    r.window = Owner();
    PreparePageDevice(&r, kPageDiagnosis, Owner());
    if (!r.sti) r.sti = ThePageSet().sti;
    ShowDiagnosisState();
    widget_->findChild<QPushButton*>("4003")->setEnabled(ThePageSet().adminFlag != 0);
    // Replaces the text ShowDiagnosisState has just put in the box, so the order decides which is
    // seen.
    if (library_.module) ShowDiagwerkInfo();
}

void DiagnosisPage::ShowDiagnosisState() {
    std::string text = ModuleString(1307);
    std::memset(date_, 0, sizeof date_);
    RegKeyHelper* reg = ThePageSet().regHelper;
    char stored[sizeof date_ + 1] = {};  // the 32-byte field and the helper's own end
    // At most 31 of the 32 bytes are copied, so date_ stays zero-terminated even when the stored
    // value fills its field. A failed query leaves date_ empty and the date line out.
    if (reg && reg->QueryString(diagnosis_page::kRegistryKey, LocalName().c_str(), stored, sizeof stored))
        std::memcpy(date_, stored, sizeof date_ - 1);
    if (date_[0]) {
        text += "\r\n";
        text += ModuleString(1308);
        text += date_;
    }
    SetReport(text);
}

void DiagnosisPage::SaveDiagnosisDate() {
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    // The last byte keeps the zero set by ShowDiagnosisState. strncpy pads with zeros, so a
    // shorter date leaves no remains of a longer one.
    std::strncpy(date_, date.toUtf8().constData(), sizeof date_ - 1);
    if (RegKeyHelper* reg = ThePageSet().regHelper)
        reg->SetStringValue(diagnosis_page::kRegistryKey, LocalName().c_str(), date_, sizeof date_, 1);
}

// Diagnose passes -1 when the device is not online, and the earlier date is then kept. Error
// results do store a date.
void DiagnosisPage::ShowDiagnosisResult(int code) {
    SetReport(DiagnosisResultText(code));
    if (code != -1) SaveDiagnosisDate();
}

void DiagnosisPage::ShowDiagwerkInfo() {
    if (!library_.module) return;
    // One byte larger than the size passed on, so the zero written at 1024 ends the text even when
    // the buffer is full.
    char info[1025] = {};
    reinterpret_cast<diagnosis_page::GetDiagnosticInfoFn>(library_.entries[5])(info, 1024);
    info[1024] = 0;
    SetReport(std::string(info) + "\r\n\r\n");
}

void DiagnosisPage::Diagnose() {
    PageRecord& r = PageRecordOf(kPageDiagnosis);
    if (library_.module) {
        reinterpret_cast<diagnosis_page::StartDiagnosisFn>(library_.entries[1])();
        ShowDiagwerkInfo();
        return;
    }
    if (IsScannerHeldByDriver()) {
        ShowDeviceUnavailableMessage(Owner());
        return;
    }
    if (!CheckDeviceOnline(&r, Owner())) {
        ShowDiagnosisResult(-1);
        return;
    }
    // The verdict is read from the sense state, so GetSenseState has to follow the self test
    // directly.
    SendSelfTest(&r);
    ShowDiagnosisResult(GetSenseState(&r));
}

}  // namespace shellext
