// A collection run of the device information collector: the outside
// library's records of one scanner or of every scanner behind the network
// adapters, interpreted into the main dialog's values, then the error-log
// copy and the report written for each. No window code here: the dialog
// reaches the run through CollectorView.
#pragma once

#include "tools/devinfoc/DeviceValues.h"
#include "tools/devinfoc/SoftwareVersions.h"

#include "platform/outside/RztScInfo/RztScInfo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace devinfoc {

inline constexpr char kAppTitle[] = "devinfoc";

// What the application object holds for the run (its command line, the
// library and the exit code).
struct AppOptions {
    std::int32_t exitCode = 0;
    bool overwrite = false;        // "ow"
    void* library = nullptr;       // RztScInfo, loaded at start
    std::string baseName;          // output base name
    std::string folder;            // output folder
    bool silent = false;
    std::optional<std::string> target;  // the adapter target after "Quillon"
    bool adapterOption = false;
    std::uint16_t extInfo = 0;     // "AddExtInfo"
};

// The dialog side of a run: pushing the values into the controls, and the
// owner of the boxes (null for none).
class CollectorView {
public:
    virtual ~CollectorView() = default;
    virtual void RefreshMainDialog() = 0;
    virtual void RefreshTabPages() = 0;
    virtual void* BoxOwner() = 0;
};

// The answer records of one scanner, as handed to the library.
struct DeviceRecords {
    std::int32_t serial = 0;
    char modelName[rzt::kModelNameBytes] = {};
    rzt::CounterInfo counters{};
    rzt::FirmRevInfo firmware{};
    rzt::AdapterInfo adapter{};
    rzt::KqvInfo kqv{};
    rzt::EmulationInfo emulation{};
    rzt::PhysicalInfo physical{};
    rzt::LifeCounterInfo lifeCounters{};
    rzt::LifeWarningInfo lifeWarnings{};
    std::array<std::uint8_t, rzt::kSerialAnswerBytes> serialAnswer{};
    rzt::SerialRequest serialRequest{rzt::kSerialKindText, nullptr};
    std::array<std::uint8_t, rzt::kLifeLogBytes> lifeLog{};

    // The serial request of kind 2 with its zeroed answer.
    void PrepareSerialRequest() {
        serialAnswer.fill(0);
        serialRequest = rzt::SerialRequest{rzt::kSerialKindText, serialAnswer.data()};
    }
};

enum class RunKind { Local, OneAdapter, AllAdapters };

// True once any scanner of the process answered with status 0 or 26.
bool SuccessSeen();
// For tests, which run many collectors in one process.
void ClearSuccessSeenForTests();

// The Vemor model name: its scanners report their roller and ink values in
// other record fields.
inline constexpr char kVemorModel[] = "SIMSCAN VM100";

class Collector {
public:
    Collector(AppOptions& app, MainDialogData& data, CollectorView* view) : app_(app), data_(data), view_(view) {}

    // One run: binds the library's entry points (none missing, else exit
    // code 1 and nothing happens), resets the values and markers and
    // collects the scanner or scanners the options name.
    void Collect(bool interactive, bool output);

    // The steps of a run, for the run and the tests. Interpret takes the
    // kind of run it belongs to.
    void Interpret(bool interactive, std::int32_t status, const DeviceRecords& records, const std::uint8_t* lifeLog);
    void GatherVersions(const std::string& model);
    void CopyErrorLog();
    void WriteReportLocal(bool interactive, bool output);
    void WriteReportNetwork(bool interactive, bool output, int number);
    void SetRunKind(RunKind kind) { kind_ = kind; }
    // The installation the versions are read from (this system's by default).
    void SetInstallFolders(const InstallFolders& folders) { folders_ = folders; }

private:
    // The dialog refreshes: the main dialog's after the interpretation and
    // the copy, the pages' at the end of a scanner (refresh rule: in an
    // all-adapters run only for the current adapter).
    bool RefreshAllowed() const { return kind_ != RunKind::AllAdapters || data_.currentMarker != 0; }
    void RefreshMain();
    void RefreshPages();
    void Box(const std::string& text, unsigned icon);
    void FinishScanner(bool interactive, bool output, std::int32_t status, const DeviceRecords& records, int number);
    void WriteReport(bool interactive, bool output, bool network, int number);
    // The report's scanner element; false when an error-history format
    // error stopped it (network report).
    bool ReportBody(std::string& out, bool interactive, bool network);
    bool ErrorHistory(std::string& out, bool interactive, bool network);
    void RunLocal(bool interactive, bool output);
    void RunOneAdapter(bool interactive, bool output);
    void RunAllAdapters(bool interactive, bool output);

    struct Entries {
        rzt::GetDevInfoAllProc getDevInfoAll = nullptr;
        rzt::NetworkScannerStartUpProc startUp = nullptr;
        rzt::NetworkScannerGetInfoProc getInfo = nullptr;
        rzt::NetworkScannerCleanUpProc cleanUp = nullptr;
    };
    bool Bind();
    std::int32_t CallGetDevInfoAll(DeviceRecords& r);

    AppOptions& app_;
    MainDialogData& data_;
    CollectorView* view_;
    RunKind kind_ = RunKind::Local;
    InstallFolders folders_ = InstallFolders::OfThisSystem();
    Entries entries_;
};

// The adapter settings folder of the adapter software (with a trailing
// separator); "" when it cannot be determined.
std::string AdapterSettingsFolder();

}  // namespace devinfoc
