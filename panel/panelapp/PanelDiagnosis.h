// The "Diagnosis" page of the main dialog: runs the maker's outside
// diagnosis library around the scanner's diagnostic session and shows the
// library's report.
#pragma once

#include "panel/panelapp/DevSet2Host.h"

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class CDiagnosis : public CPanelPage {
public:
    CDiagnosis();
    ~CDiagnosis() override;

    bool OnInitDialog() override;
    // Loads "Diagwerk.dll" from `folder` (empty: the installation's "Xqp"
    // folder under twain_32/kvrscan32): 0 loaded, -1 not found or not
    // loadable, -2 one of the six entries missing (the library is freed).
    int LoadDiagwerk(const std::string& folder = std::string());
    void FreeDiagwerk();
    // The "&Diagnose" button.
    void OnDiagnose();
    bool IsLoaded() const { return m_hDiagwerk != nullptr; }

    std::string m_strReport;

    using SetOutputFileNameFn = int (*)(const char*);
    using StartDiagnosisFn = int (*)();
    using OutputLogFileFn = int (*)();
    using GetEnvironmentalInfoFn = int (*)(char*, int);
    using GetCareerInfoFn = int (*)(char*, int);
    using GetDiagnosticInfoFn = int (*)(char*, int);
    SetOutputFileNameFn diagwerk_SetOutputFileName = nullptr;
    StartDiagnosisFn diagwerk_StartDiagnosis = nullptr;
    OutputLogFileFn diagwerk_OutputLogFile = nullptr;
    GetEnvironmentalInfoFn diagwerk_GetEnvironmentalInfo = nullptr;
    GetCareerInfoFn diagwerk_GetCareerInfo = nullptr;
    GetDiagnosticInfoFn diagwerk_GetDiagnosticInfo = nullptr;
    void* m_hDiagwerk = nullptr;

    // The folder the library is looked for in by OnInitDialog (tests point
    // it elsewhere; empty: the installation's folder).
    static std::string& DiagwerkFolderOverride();

protected:
    void BuildControls() override;

private:
    void RefreshReport();

    QLabel* m_label = nullptr;
    QPushButton* m_diagnose = nullptr;
    QPlainTextEdit* m_report = nullptr;
};
