// The station's work: the service binding and requests, the construction
// of the data-source files, station mode and removal mode.
#include "setup/KVRTWMKIC/Station.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/config/Ini.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/NamedPipe.h"
#include "platform/kernel/Sync.h"
#include "platform/module/Module.h"
#include "platform/module/VersionInfo.h"
#include "platform/msi/Msi.h"
#include "platform/setupapi/SetupApi.h"
#include "platform/sti/Sti.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"
#include "setup/common/DsmPublication.h"
#include "setup/common/RegistrationRecords.h"
#include "setup/common/SetupPaths.h"
#include "setup/common/VersionText.h"

#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace kvrtwmkic {
namespace {

namespace fs = std::filesystem;
using namespace kvrsetup;

constexpr plat::UINT WM_CLOSE = 0x0010;
constexpr plat::UINT WM_DESTROY = 0x0002;
constexpr plat::UINT WM_QUERYENDSESSION = 0x0011;
constexpr plat::UINT kConstructMessage = 0x8001;
constexpr char kPlainPipe[] = "\\\\.\\pipe\\KvrtwMkic";
constexpr plat::DWORD kPipeAnswerBoundMs = 10000;

using ServiceFn = int (*)();

volatile sig_atomic_t g_endSession = 0;
void OnTerminate(int) { g_endSession = 1; }

// A data-source file the folder holds or the construction expects.
struct DsFile {
    std::string path;
    std::string group;
};

bool HasPrefixNoCase(const std::string& name, const char* family) {
    return plat::ToLowerAscii(name).find(plat::ToLowerAscii(family)) != std::string::npos;
}

// The two numbers of a name "<family>%02u%02u.ds" (exact family, as
// sscanf reads it); false for any other name.
bool NameNumbers(const std::string& name, const char* family, unsigned& model, unsigned& instance) {
    const std::string format = std::string(family) + "%02u%02u.ds%n";
    int used = 0;
    return std::sscanf(name.c_str(), format.c_str(), &model, &instance, &used) == 2 && used > 0 &&
           static_cast<size_t>(used) == name.size();
}

std::string FileName(const char* family, unsigned model, unsigned instance) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%02u%02u.ds", family, model % 100, instance % 100);
    return name;
}

bool MutexExists(const std::string& name) {
    plat::HANDLE m = plat::OpenMutex(plat::SYNCHRONIZE, plat::FALSE, name.c_str());
    if (!m) return false;
    plat::CloseHandle(m);
    return true;
}

// The "*.ds" files of a folder (names, as they are).
std::vector<std::string> DataSourceFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        if (it->is_directory(ec2)) continue;
        const std::string name = it->path().filename().string();
        if (MatchesNoCase(name, "*.ds")) names.push_back(name);
    }
    return names;
}

std::string Narrow(const plat::WCHAR* text, size_t max = 256) {
    return text ? plat::Utf16ToUtf8(std::u16string(text, plat::Utf16Length(text, max))) : std::string();
}

}  // namespace

struct Station::Impl {
    plat::HMODULE serviceLibrary = nullptr;
    ServiceFn open = nullptr, start = nullptr, close = nullptr;
    std::string driverFolder;
    std::string stationFolder;

    // The messages of station mode: what the window receives, handled on
    // the station's own thread.
    struct Event {
        enum Kind { DeviceChange, Construct, EndSession, Destroy } kind;
        plat::WPARAM change = 0;
        bool counts = true;
    };
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Event> events;
    std::atomic<bool> busy{false};

    void Post(Event e) {
        {
            std::lock_guard<std::mutex> g(lock);
            events.push_back(e);
        }
        wake.notify_all();
    }

    // Step 8: the service is started before each request; then the
    // request's objects are opened.
    void EnsureService() {
        if (open && open()) {
            if (start) start();
            if (close) close();
        }
    }

    // A file request on channel 0; false when its objects are missing or no
    // "done" came within the bound.
    bool FileRequest(bool copy, const std::string& source, const std::string& target) {
        EnsureService();
        plat::UniqueHandle section(plat::OpenFileMapping(plat::FILE_MAP_ALL_ACCESS, plat::FALSE, kSection0));
        plat::UniqueHandle request(plat::OpenEvent(plat::EVENT_ALL_ACCESS, plat::FALSE, copy ? kEventCopy0 : kEventDelete0));
        plat::UniqueHandle done(plat::OpenEvent(plat::EVENT_ALL_ACCESS, plat::FALSE, kEventDone0));
        if (!section || !request || !done) return false;
        auto* record =
            static_cast<FileRequestRecord*>(plat::MapViewOfFile(section.get(), plat::FILE_MAP_WRITE, 0, 0, sizeof(FileRequestRecord)));
        if (!record) return false;
        std::memset(record, 0, sizeof *record);
        plat::CopyTruncated(record->sourceName, sizeof record->sourceName, source);
        plat::CopyTruncated(record->targetName, sizeof record->targetName, target);
        plat::UnmapViewOfFile(record);
        plat::ResetEvent(done.get());
        plat::SetEvent(request.get());
        return plat::WaitForSingleObject(done.get(), kRequestWaitMs) == plat::WAIT_OBJECT_0;
    }

    bool RetargetRequest(const std::string& suffix, const std::string& productName, const std::string& friendly,
                         bool trim) {
        EnsureService();
        plat::UniqueHandle first(plat::OpenFileMapping(plat::FILE_MAP_ALL_ACCESS, plat::FALSE, kSectionRetarget1));
        plat::UniqueHandle request(plat::OpenEvent(plat::EVENT_ALL_ACCESS, plat::FALSE, kEventRetarget));
        plat::UniqueHandle done(plat::OpenEvent(plat::EVENT_ALL_ACCESS, plat::FALSE, kEventRetargetDone));
        if (!first || !request || !done) return false;
        RetargetRecord r{};
        plat::CopyTruncated(r.instanceSuffix, sizeof r.instanceSuffix, suffix);
        plat::CopyTruncated(r.twainDsName, sizeof r.twainDsName, productName);
        plat::CopyTruncated(r.friendlyName, sizeof r.friendlyName, friendly);
        if (void* view = plat::MapViewOfFile(first.get(), plat::FILE_MAP_WRITE, 0, 0, kRetargetFirstFormSize)) {
            std::memset(view, 0, kRetargetFirstFormSize);
            std::memcpy(view, &r, kRetargetFirstFormSize);
            plat::UnmapViewOfFile(view);
        } else {
            return false;
        }
        plat::UniqueHandle second(plat::OpenFileMapping(plat::FILE_MAP_ALL_ACCESS, plat::FALSE, kSectionRetarget2));
        if (second) {
            if (void* view = plat::MapViewOfFile(second.get(), plat::FILE_MAP_WRITE, 0, 0, kRetargetSecondFormSize)) {
                r.trimCapabilities = trim ? 1 : 0;
                std::memset(view, 0, kRetargetSecondFormSize);
                std::memcpy(view, &r, kRetargetSecondFormSize);
                plat::UnmapViewOfFile(view);
            }
        }
        plat::ResetEvent(done.get());
        plat::SetEvent(request.get());
        return plat::WaitForSingleObject(done.get(), kRequestWaitMs) == plat::WAIT_OBJECT_0;
    }
};

Station::Station(Options options, bool japanese) : impl_(new Impl), options_(options), japanese_(japanese) {
    impl_->driverFolder = DriverFolder();
    impl_->stationFolder = plat::ProgramFolder();
}

Station::~Station() {
    if (impl_->serviceLibrary) {
        if (impl_->close) impl_->close();
        plat::FreeLibrary(impl_->serviceLibrary);
    }
    delete impl_;
}

void Station::Show(int number, unsigned type) const {
    if (!options_.messages) return;
    plat::MessageBoxA(nullptr, Message(number, japanese_).c_str(), "KVRTWAIN Setup", type);
}

void Station::BindService() {
    const std::string station = ResolveBelow(impl_->driverFolder, plat::MapModuleName("KVRTWMKIC.exe"));
    plat::HMODULE library = plat::FileExists(station)
                                ? plat::LoadLibraryA(plat::JoinPath(impl_->driverFolder, "KVRSTMKIC.dll").c_str())
                                : nullptr;
    if (library) {
        impl_->open = reinterpret_cast<ServiceFn>(plat::GetProcAddress(library, "OpenKVRTWMKIC"));
        impl_->start = reinterpret_cast<ServiceFn>(plat::GetProcAddress(library, "StartKVRTWMKIC"));
        impl_->close = reinterpret_cast<ServiceFn>(plat::GetProcAddress(library, "CloseKVRTWMKIC"));
    }
    if (!library || !impl_->open || !impl_->start || !impl_->close) {
        if (library) plat::FreeLibrary(library);
        impl_->open = impl_->start = impl_->close = nullptr;
        serviceMode_ = false;
        return;
    }
    impl_->serviceLibrary = library;
    serviceMode_ = true;
    impl_->EnsureService();
}

int Station::Construct() {
    const std::string& folder = impl_->driverFolder;
    // 2.1 A running data source holds its mutexes.
    bool running = MutexExists("KvrtwainMutexObeject");
    for (const std::string& name : DataSourceFiles(folder)) {
        unsigned model = 0, instance = 0;
        if (running || !NameNumbers(name, "Kvrvd", model, instance)) continue;
        char a[40], b[40];
        std::snprintf(a, sizeof a, "KvrtwainMutex%02u%02u", model, instance);
        std::snprintf(b, sizeof b, "KvrtwStiMutex%02u%02u", model, instance);
        running = MutexExists(a) || MutexExists(b);
    }
    if (running) {
        Show(2006);
        return 0;
    }
    // 2.2 The model table of the driver folder.
    if (!plat::FileExists(ResolveBelow(folder, "vdScanner.id"))) {
        Show(2005);
        return 0;
    }
    // 2.3 Outside service mode the station writes the folder itself.
    if (!serviceMode_) {
        const std::string temp = plat::GetTempFileName(folder, "tmp");
        const int fd = temp.empty() ? -1 : ::open(temp.c_str(), O_RDWR);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (fd >= 0) ::close(fd);
            if (!temp.empty()) ::unlink(temp.c_str());
            Show(2003);
            return 0;
        }
        ::close(fd);
        ::unlink(temp.c_str());
    }
    Show(BuildFiles() > 0 ? 1000 : 1001);
    return 1;
}

int Station::BuildFiles() {
    const std::string& folder = impl_->driverFolder;
    const std::string slash = folder + "/";
    const uint32_t mask = options_.dsMask;
    // 3.1 The templates of the families asked for.
    const bool hasSi = (mask & 0x02) && plat::FileExists(ResolveBelow(folder, "Kvrsi32.wrp"));
    const bool hasVd = (mask & 0x04) && plat::FileExists(ResolveBelow(folder, "Kvrvdwrap.wrp"));
    const bool hasQ3 = (mask & 0x08) && plat::FileExists(ResolveBelow(folder, "Q3BCXDS1.WRP"));

    std::vector<DsFile> expected;
    auto deleteFile = [&](const std::string& name) {
        if (serviceMode_)
            impl_->FileRequest(false, name, name);
        else if (::unlink(plat::JoinPath(folder, name).c_str()) == 0 || !plat::FileExists(plat::JoinPath(folder, name)))
            Unpublish(name);
    };
    // 4. Deleting the files no scanner stands for.
    auto deleteStale = [&] {
        for (const std::string& name : DataSourceFiles(folder)) {
            const std::string path = plat::JoinPath(folder, name);
            bool keep = false;
            for (const DsFile& e : expected) keep = keep || plat::EqualsNoCase(e.path, path);
            for (const char* family : {"Kvrtw", "Kvrsi", "Q3BCX"}) {
                unsigned model = 0, instance = 0;
                if (keep || !NameNumbers(name, family, model, instance) || instance != 99) continue;
                bool counterpart = false;
                for (const DsFile& e : expected) {
                    unsigned m = 0, i = 0;
                    counterpart = counterpart || (NameNumbers(plat::BaseName(e.path), family, m, i) && m == model && i == 99);
                }
                keep = !counterpart;
            }
            if (!keep) deleteFile(name);
        }
    };

    // 3.2 The device list.
    plat::IStillImage* sti = nullptr;
    if (StiCreateInstanceW(nullptr, plat::STI_VERSION, &sti, nullptr) != plat::S_OK || !sti) return 0;
    plat::DWORD count = 0;
    void* list = nullptr;
    if (sti->GetDeviceList(plat::StiDeviceTypeDefault, 0, &count, &list) != plat::S_OK || !list) {
        plat::Sleep(5000);
        if (sti->GetDeviceList(plat::StiDeviceTypeDefault, 0, &count, &list) != plat::S_OK || !list) {
            deleteStale();
            sti->Release();
            return 0;
        }
    }
    // 3.3 The scanner the outside scanner-name library reports is left out.
    bool exclusion = false;
    std::string excluded;
    plat::HMODULE names = nullptr;
    if ((mask & 0x10) && plat::FileExists(ResolveBelow(SystemFolder(), plat::MapModuleName("KvrIsWcmn.dll")))) {
        names = plat::LoadLibraryA(plat::JoinPath(SystemFolder(), "KvrIsWcmn.dll").c_str());
        if (names) {
            exclusion = true;
            using GetName = int (*)(char*);
            if (auto get = reinterpret_cast<GetName>(plat::GetProcAddress(names, "IswGetScannerName"))) {
                char name[512] = {};
                if (get(name) == 0)
                    excluded = name;
                else
                    exclusion = false;
            }
        }
    }

    const std::vector<ModelRow> table = ReadModelTable(impl_->stationFolder);
    const bool setupRunning = MutexExists("KvrtwSetupMutexObject");
    int handled = 0;
    bool stopped = false;
    const auto* devices = static_cast<const plat::STI_DEVICE_INFORMATIONW*>(list);
    for (plat::DWORD i = 0; i < count && !stopped; ++i) {
        const plat::STI_DEVICE_INFORMATIONW& d = devices[i];
        // 3.4.1 Scanners of the maker only.
        const std::string vendor = Narrow(d.pszVendorDescription);
        if (vendor.size() < 7 || !plat::EqualsNoCase(vendor.substr(0, 7), "Korvane")) continue;
        // 3.4.2 A model of the table, supported by one of its groups.
        const ModelRow* row = FindModel(table, Narrow(d.pszDeviceDescription));
        std::string group;
        if (!row || !GroupOf(*row, folder, group)) continue;
        // 3.4.3 The device's data source value; without it nothing changes.
        char twainDs[513] = {};
        plat::DWORD size = 512, type = 0;
        if (sti->GetDeviceValue(d.szDeviceInternalName, u"TwainDS", &type, reinterpret_cast<plat::BYTE*>(twainDs), &size) !=
            plat::S_OK) {
            stopped = true;
            break;
        }
        // 3.4.4 The instance number from the local name.
        const std::string local = Narrow(d.pszLocalName);
        unsigned instance = 0;
        if (const size_t hash = local.find('#'); hash != std::string::npos)
            instance = static_cast<unsigned>(std::strtoul(local.c_str() + hash + 1, nullptr, 10)) - 1;
        // 3.4.5 The excluded scanner.
        if (exclusion && plat::EqualsNoCase(local, excluded)) continue;
        // 3.4.6 - 3.4.8 The device's entry points at the product name.
        const std::string internal = Narrow(d.szDeviceInternalName, plat::STI_MAX_INTERNAL_NAME_LENGTH);
        std::string product;
        if (internal.size() >= 4 && ProductName(options_.nameMode, local, setupRunning, product) && serviceMode_)
            impl_->RetargetRequest(internal.substr(internal.size() - 4), product, local, options_.stiMode == 1);
        // 3.4.9 The files the device is served by.
        if (mask & 0x01) expected.push_back({slash + FileName("Kvrtw", row->number, instance), group});
        if (hasSi) expected.push_back({slash + FileName("Kvrsi", row->number, instance), group});
        if (hasQ3) expected.push_back({slash + FileName("Q3BCX", row->number, instance), ""});
        if (hasVd) expected.push_back({slash + FileName("Kvrvd", row->number, instance), ""});
        ++handled;
    }
    if (!stopped) {
        // 3.5 The files of scanners that are gone.
        if (!DataSourceFiles(folder).empty()) deleteStale();
        // 3.6 - 3.7 The missing files, copied from their templates.
        if (handled > 0) {
            for (const DsFile& e : expected) {
                const std::string name = plat::BaseName(e.path);
                std::string source;
                if (HasPrefixNoCase(name, "Kvrtw"))
                    source = e.group.empty() ? "Kvrtw32.wrp" : "Kvrtw32_" + e.group + ".wrp";
                else if (HasPrefixNoCase(name, "Kvrsi"))
                    source = "Kvrsi32.wrp";
                else if (HasPrefixNoCase(name, "Q3BCX"))
                    source = "Q3BCXDS1.WRP";
                else if (HasPrefixNoCase(name, "Kvrvd"))
                    source = "Kvrvdwrap.wrp";
                else
                    continue;
                source = plat::BaseName(ResolveBelow(folder, source));
                if (serviceMode_) {
                    impl_->FileRequest(true, source, name);
                } else {
                    std::error_code ec;
                    fs::copy_file(plat::JoinPath(folder, source), e.path, fs::copy_options::none, ec);
                    if (plat::FileExists(e.path)) Publish(folder, name);
                }
            }
        }
    }
    plat::StiFreeBuffer(list);
    sti->Release();
    if (names) plat::FreeLibrary(names);
    return handled;
}

int Station::RunRemoval(bool zorq) {
    plat::HMODULE library = plat::LoadLibraryA("UninKvrtw.dll");
    int result = 0;
    if (library) {
        using Remove = int (*)();
        if (auto fn = reinterpret_cast<Remove>(plat::GetProcAddress(library, zorq ? "rztus_UninstZorq" : "rztus_UninstKvr")))
            result = fn();
        plat::FreeLibrary(library);
    }
    if (result == 1) Show(1004, plat::MB_ICONINFORMATION);
    return result;
}

namespace {

// Step 5.2: the uninstall entry of an older installation, through the
// outside uninstall library (skipped without it).
void UpkeepUninstallEntry() {
    plat::HMODULE library = plat::LoadLibraryA("Relicpurge.dll");
    if (!library) return;
    using GetGuid = int (*)(char*);
    using Confirm = int (*)(const char*);
    auto getGuid = reinterpret_cast<GetGuid>(plat::GetProcAddress(library, "GetMSIGUID"));
    if (getGuid) {
        char product[64] = {};
        getGuid(product);
        // The station's own version: "FileVersion", up to four numbers.
        unsigned major = 0;
        const std::u16string file = plat::Utf8ToUtf16(WindowsPath("twain_32\\Kvrvondra\\KVRTWMKIC.exe"));
        if (const plat::DWORD size = plat::GetFileVersionInfoSizeW(file.c_str(), nullptr)) {
            std::vector<char> block(size);
            void* text = nullptr;
            plat::UINT length = 0;
            if (plat::GetFileVersionInfoW(file.c_str(), 0, size, block.data()) &&
                plat::VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\FileVersion", &text, &length)) {
                const std::vector<std::string> parts =
                    SplitFields(plat::Utf16ToUtf8(static_cast<const plat::WCHAR*>(text)), ",.");
                if (!parts.empty()) major = static_cast<unsigned>(std::strtoul(parts[0].c_str(), nullptr, 10));
            }
        }
        if (major < 3) {
            plat::MSIHANDLE handle = 0;
            if (MsiOpenProductA(product, &handle) == plat::ERROR_SUCCESS) {
                char transforms[1025] = {};
                plat::DWORD n = 1024;
                MsiGetProductPropertyA(handle, "TRANSFORMS", transforms, &n);
                MsiCloseHandle(handle);
                if (auto confirm = reinterpret_cast<Confirm>(plat::GetProcAddress(library, "ShowConfirmMessage")))
                    confirm(transforms);
                MsiReinstallFeatureA(product, "KVRTWMKSVFile", plat::REINSTALLMODE_FILEOLDERVERSION);
            }
        }
    }
    plat::FreeLibrary(library);
}

// Step 5.3: the uninstall-string command to the plain pipe name.
void SendChangeUninstallString() {
    plat::HANDLE pipe = plat::CreateFileForPipe(kPlainPipe, plat::GENERIC_READ | plat::GENERIC_WRITE);
    if (pipe == plat::INVALID_HANDLE_VALUE) return;
    static constexpr char kCommand[] = "ChangeUninstallString";
    plat::DWORD n = 0;
    plat::WriteFile(pipe, kCommand, sizeof kCommand - 1, &n);
    plat::SetPipeReadTimeout(pipe, kPipeAnswerBoundMs);
    char answer[32];
    plat::ReadFile(pipe, answer, sizeof answer, &n);
    plat::CloseHandle(pipe);
}

}  // namespace

void Station::RunStation() {
    if (options_.delaySeconds) plat::Sleep(options_.delaySeconds * 1000);
    options_.messages = false;
    UpkeepUninstallEntry();
    SendChangeUninstallString();

    Impl& s = *impl_;
    // The window other processes reach the station by ("KvrtwMkic"); its
    // messages are handled on this thread.
    plat::HWND window = plat::CreateMessageWindow("KvrtwMkic", "KvrtwMkic", nullptr,
                                                  [&s](plat::UINT message, plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
                                                      if (message == kConstructMessage)
                                                          s.Post({Impl::Event::Construct});
                                                      else if (message == WM_QUERYENDSESSION)
                                                          s.Post({Impl::Event::EndSession});
                                                      else if (message == WM_CLOSE || message == WM_DESTROY)
                                                          s.Post({Impl::Event::Destroy});
                                                      return 0;
                                                  });
    // Device-interface notifications of the still-image class; node changes
    // come with them.
    plat::DEV_BROADCAST_DEVICEINTERFACE_A filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = plat::DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = plat::StillImageClassGuid();
    plat::HDEVNOTIFY notification = plat::RegisterDeviceChangeCallback(
        reinterpret_cast<const plat::DEV_BROADCAST_HDR*>(&filter),
        [&s](plat::WPARAM event, const plat::DEV_BROADCAST_HDR* header) {
            // Notifications during a construction are dropped.
            if (s.busy) return;
            bool counts = true;
            if (event == plat::DBT_DEVICEARRIVAL && header && header->dbch_devicetype == plat::DBT_DEVTYP_DEVICEINTERFACE)
                counts = reinterpret_cast<const plat::DEV_BROADCAST_DEVICEINTERFACE_A*>(header)->dbcc_classguid ==
                         plat::StillImageClassGuid();
            s.Post({Impl::Event::DeviceChange, event, counts});
        });

    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    auto construct = [&] {
        s.busy = true;
        Construct();
        s.busy = false;
    };
    // Create: a construction one period after start (not with "Classic").
    int pending = options_.classic ? 0 : 1;
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(options_.pollingMs);
    auto due = Clock::now() + period;
    bool ending = false;
    while (!ending) {
        Impl::Event e{Impl::Event::Destroy};
        bool have = false;
        {
            std::unique_lock<std::mutex> g(s.lock);
            // SIGTERM is looked at every 100 ms at least.
            auto until = Clock::now() + std::chrono::milliseconds(100);
            if (!options_.classic && due < until) until = due;
            s.wake.wait_until(g, until, [&] { return !s.events.empty(); });
            if (!s.events.empty()) {
                e = s.events.front();
                s.events.pop_front();
                have = true;
            }
        }
        if (g_endSession) {
            e = {Impl::Event::EndSession};
            have = true;
        }
        if (have) {
            switch (e.kind) {
                case Impl::Event::Construct:
                    if (!options_.classic) ++pending;
                    break;
                case Impl::Event::DeviceChange: {
                    const bool known = e.change == plat::DBT_DEVNODES_CHANGED || e.change == plat::DBT_DEVICEARRIVAL ||
                                       e.change == plat::DBT_DEVICEREMOVECOMPLETE;
                    if (!known || !e.counts || (e.change == plat::DBT_DEVNODES_CHANGED && options_.devnodes)) break;
                    if (options_.classic)
                        construct();
                    else
                        ++pending;
                    break;
                }
                case Impl::Event::EndSession:
                case Impl::Event::Destroy: ending = true; break;
            }
        }
        // Timer: one construction for any number of notifications.
        if (!options_.classic && !ending && Clock::now() >= due) {
            if (pending != 0 && !s.busy) construct();
            pending = 0;
            due = Clock::now() + period;
        }
    }
    if (notification) plat::UnregisterDeviceNotification(notification);
    if (window) plat::DestroyWindow(window);
}

}  // namespace kvrtwmkic
