// The diagnosis page around the outside diagnosis library.
#include "panel/panelapp/PanelDiagnosis.h"

#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"

#include "panel/devaccess/DevAccess.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

ICurrentDeviceInfo* DiagnosisCurrentDevice() {
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    return d && d->HasDevice() ? d : nullptr;
}

constexpr int kDiagnosisReportSize = 1024;

}  // namespace

std::string& CDiagnosis::DiagwerkFolderOverride() {
    static std::string folder;
    return folder;
}

CDiagnosis::CDiagnosis() : CPanelPage(156, "Diagnosis") {}

CDiagnosis::~CDiagnosis() { FreeDiagwerk(); }

void CDiagnosis::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName("1060");
    m_label->setWordWrap(true);
    m_diagnose = new QPushButton("&Diagnose", this);
    m_diagnose->setObjectName("1061");
    m_diagnose->setDefault(true);
    auto* group = new QGroupBox("Report", this);
    auto* box = new QVBoxLayout(group);
    m_report = new QPlainTextEdit(group);
    m_report->setObjectName("1093");
    m_report->setReadOnly(true);
    box->addWidget(m_report);
    layout->addWidget(m_label);
    layout->addWidget(m_diagnose);
    layout->addWidget(group, 1);
    connect(m_diagnose, &QPushButton::clicked, this, [this] { OnDiagnose(); });
}

int CDiagnosis::LoadDiagwerk(const std::string& folder) {
    FreeDiagwerk();
    std::string dir = folder;
    if (dir.empty()) {
        const std::string windows = plat::SystemWindowsFolder();
        if (windows.empty()) return -1;
        dir = plat::JoinPath(windows, "twain_32/kvrscan32/Xqp");
    }
    // The library works in its own folder: it becomes the process's current
    // folder and stays so (a folder that does not exist changes nothing).
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    const std::string path = plat::JoinPath(dir, plat::MapModuleName("Diagwerk.dll"));
    plat::HMODULE module = plat::LoadLibraryA(path.c_str());
    if (!module) return -1;
    auto entry = [module](const char* name) { return plat::GetProcAddress(module, name); };
    diagwerk_SetOutputFileName = reinterpret_cast<SetOutputFileNameFn>(entry("diagwerk_SetOutputFileName"));
    diagwerk_StartDiagnosis = reinterpret_cast<StartDiagnosisFn>(entry("diagwerk_StartDiagnosis"));
    diagwerk_OutputLogFile = reinterpret_cast<OutputLogFileFn>(entry("diagwerk_OutputLogFile"));
    diagwerk_GetEnvironmentalInfo = reinterpret_cast<GetEnvironmentalInfoFn>(entry("diagwerk_GetEnvironmentalInfo"));
    diagwerk_GetCareerInfo = reinterpret_cast<GetCareerInfoFn>(entry("diagwerk_GetCareerInfo"));
    diagwerk_GetDiagnosticInfo = reinterpret_cast<GetDiagnosticInfoFn>(entry("diagwerk_GetDiagnosticInfo"));
    if (!diagwerk_SetOutputFileName || !diagwerk_StartDiagnosis || !diagwerk_OutputLogFile ||
        !diagwerk_GetEnvironmentalInfo || !diagwerk_GetCareerInfo || !diagwerk_GetDiagnosticInfo) {
        m_hDiagwerk = module;
        FreeDiagwerk();
        return -2;
    }
    m_hDiagwerk = module;
    return 0;
}

void CDiagnosis::FreeDiagwerk() {
    if (m_hDiagwerk) plat::FreeLibrary(static_cast<plat::HMODULE>(m_hDiagwerk));
    m_hDiagwerk = nullptr;
    diagwerk_SetOutputFileName = nullptr;
    diagwerk_StartDiagnosis = nullptr;
    diagwerk_OutputLogFile = nullptr;
    diagwerk_GetEnvironmentalInfo = nullptr;
    diagwerk_GetCareerInfo = nullptr;
    diagwerk_GetDiagnosticInfo = nullptr;
}

bool CDiagnosis::OnInitDialog() {
    LoadDiagwerk(DiagwerkFolderOverride());
    m_label->setText("To diagnose the scanner device:");
    if (!IsLoaded()) {
        m_label->setText("The diagnosis can't be executed because the Diagwerk is not installed");
        m_diagnose->setEnabled(false);
    }
    const RztDeviceGroup g;
    if (g.IsTamorGroup() || g.IsEntryGroup()) {
        m_label->setEnabled(false);
        m_diagnose->setEnabled(false);
    }
    if (IsLoaded()) RefreshReport();
    m_report->setPlainText(QString::fromLocal8Bit(m_strReport.c_str()));
    return true;
}

void CDiagnosis::RefreshReport() {
    m_strReport.clear();
    if (!diagwerk_GetDiagnosticInfo) return;
    char buffer[kDiagnosisReportSize] = {};
    diagwerk_GetDiagnosticInfo(buffer, kDiagnosisReportSize);
    buffer[kDiagnosisReportSize - 1] = '\0';  // a report without its terminator is cut
    m_strReport.append(buffer, strnlen(buffer, kDiagnosisReportSize));
    m_strReport += "\r\n\r\n";
}

void CDiagnosis::OnDiagnose() {
    if (!IsLoaded()) return;
    ICurrentDeviceInfo* d = DiagnosisCurrentDevice();
    if (!d) return;
    const uint16_t h = d->GetScannerHandle();
    if (!rztwc_StartDeviceExclusive(h)) {
        rztwc_EndDeviceExclusive(h);
        return;
    }
    rztwc_PrepareDiagnostic(h);
    rztwc_EndDeviceExclusive(h);
    diagwerk_StartDiagnosis();
    RefreshReport();
    m_report->setPlainText(QString::fromLocal8Bit(m_strReport.c_str()));
    if (rztwc_StartDeviceExclusive(h)) rztwc_CleanupDiagnostic(h);
    rztwc_EndDeviceExclusive(h);
}
