// The registration station: keeps the per-device TWAIN data-source files of
// the driver folder in step with the connected scanners, directly or
// through the registration service.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvrtwmkic {

// The command line and the settings file.
struct Options {
    bool reconstruct = false;
    bool station = false;
    bool logging = false;
    bool messages = false;
    bool uninstZorq = false;
    bool uninstKvr = false;
    bool devnodes = false;
    bool classic = false;
    uint32_t delaySeconds = 0;
    uint32_t pollingMs = 1000;
    uint32_t dsMask = 20;
    uint32_t nameMode = 0;
    uint32_t stiMode = 0;
};

// Reads the switches of the command-line arguments (tokens split at blanks,
// '/' and '-', compared without case) and then the settings file.
Options ReadOptions(const std::vector<std::string>& args, const std::string& settingsFile);

// The settings file of a module: its Windows file name ("KVRTWMKIC.exe",
// "mkdirall.dll") with the last three characters replaced by "ini", beside
// it; "" for a path of five characters or less.
std::string SettingsFileOf(const std::string& modulePath);

// One row of the model table.
struct ModelRow {
    uint32_t number = 0;
    std::string name;
    std::vector<std::string> groups;
};
// The model table of a folder: "vdScannerEx.id", else "vdScanner.id".
std::vector<ModelRow> ReadModelTable(const std::string& folder);
// The first row whose name equals description without regard to case.
const ModelRow* FindModel(const std::vector<ModelRow>& table, const std::string& description);
// The device's group: the last group of the row whose group file in the
// driver folder supports the model; "" without a group list. False when the
// row has groups and none supports the model.
bool GroupOf(const ModelRow& row, const std::string& driverFolder, std::string& group);

// The data source's product name for a local name under the "Name" "mode";
// false with mode 3 (no product name). setupRunning tells whether the mutex
// "KvrtwSetupMutexObject" exists.
bool ProductName(uint32_t mode, const std::string& localName, bool setupRunning, std::string& name);

// The messages of the station (string table numbers 1000-2006), in Japanese
// when the user's language is.
std::string Message(int number, bool japanese);

// What the station needs of the services around it.
class Station {
public:
    Station(Options options, bool japanese);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Step 1.4: service mode when the station program and the service
    // control library are in the driver folder; makes sure the service runs.
    void BindService();
    bool ServiceMode() const { return serviceMode_; }

    // One construction; returns 1 when it ran.
    int Construct();
    // Builds the data-source files (the construction's step 3); returns the
    // number of devices handled.
    int BuildFiles();
    // Station mode: lives until its window is destroyed or the logon ends.
    void RunStation();
    // Removal mode; returns the removal function's result.
    int RunRemoval(bool zorq);

    void Show(int number, unsigned type = 0) const;

private:
    struct Impl;
    Impl* impl_;
    Options options_;
    bool japanese_;
    bool serviceMode_ = false;
};

}  // namespace kvrtwmkic
