// The set-up as a user meets it, on a tree installed with `cmake --install`
// into a temporary prefix: the install step registers one data source per
// attached scanner where the TWAIN manager looks, the registration daemon
// (the station with its service) follows the scanners as they come and go
// and answers on its pipe, the manager finds the sources and scans through
// them, and removal leaves nothing behind. Every program runs from the
// installed tree, on the test's own state root and manager folder.
#include "setup/tests/installed/InstalledTree.h"
#include "platform/base/Text.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/NamedPipe.h"
#include "platform/kernel/Sync.h"
#include "platform/service/Service.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace installed_setup_tests {

using namespace plat;
using namespace setup_test;

namespace fs = std::filesystem;

constexpr char kClassKey[] = "System\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";

bool ServiceRegistered() {
    SC_HANDLE m = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE s = m ? OpenServiceA(m, "KVRTWSVIC", SERVICE_QUERY_STATUS) : nullptr;
    if (s) CloseServiceHandle(s);
    if (m) CloseServiceHandle(m);
    return s != nullptr;
}

// The TwainDS value of the class entry of the device with a friendly name.
std::string TwainDsOf(const std::string& friendly) {
    RegKey key;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) return {};
    for (DWORD i = 0;; ++i) {
        char sub[64];
        DWORD n = sizeof sub;
        if (RegEnumKeyEx(key.get(), i, sub, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return {};
        const std::string path = plat::Cat({kClassKey, "\\", sub});
        if (RegReadString(HKEY_LOCAL_MACHINE, path, "FriendlyName", "") == friendly)
            return RegReadString(HKEY_LOCAL_MACHINE, path + "\\DeviceData", "TwainDS", "");
    }
}

// The manager's sources as the test application lists them: the name each
// goes by (the second field of its line).
std::vector<std::string> ListedSources() {
    ::setenv("KORVANE_TWAIN_SOURCES", PublicationFolder().c_str(), 1);
    const Ran list = RunProgram(TreeProgram("twainapp"), {"list"});
    ::unsetenv("KORVANE_TWAIN_SOURCES");
    EXPECT_EQ(list.exitCode, 0) << list.output;
    std::vector<std::string> names;
    size_t at = 0;
    while (at < list.output.size()) {
        const size_t end = std::min(list.output.find('\n', at), list.output.size());
        const std::string line = list.output.substr(at, end - at);
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) names.push_back(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
        at = end + 1;
    }
    return names;
}

// The pages a scan of every sheet in the feeder through a source delivered.
int PagesScannedFrom(const std::string& source) {
    const std::string out = test::MakeTempDir("pages");
    ::setenv("KORVANE_TWAIN_SOURCES", PublicationFolder().c_str(), 1);
    const Ran scan = RunProgram(TreeProgram("twainapp"), {"scan", source, "--out", out});
    ::unsetenv("KORVANE_TWAIN_SOURCES");
    EXPECT_EQ(scan.exitCode, 0) << source << ": " << scan.output;
    int pages = 0;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".bmp") ++pages;
    return pages;
}

TEST(CmakeInstall, RanTheInstallStepAndItsRemovalLeavesNothing) {
    // The install rules ran the step on the fixture's own state root and
    // manager folder (InstallForTests.cmake).
    const std::string root = KORVANE_SETUP_FIXTURE_ROOT, dsm = KORVANE_SETUP_FIXTURE_DSM;
    EXPECT_EQ(PublicDsmFinds(dsm), std::vector<std::string>{dsm + "/korvane-scanner-driver/Kvrvd0000.ds"});
    EXPECT_EQ(test::ReadFile(dsm + "/korvane-scanner-driver/Kvrvd0000.target"), fs::canonical(DriverFolder()).string() + "\n");
    const std::string saved = test::CurrentStateRoot();
    ::setenv("KORVANE_ROOT", root.c_str(), 1);
    EXPECT_TRUE(ServiceRegistered());
    ::setenv("KORVANE_TWAIN_DSM_FOLDER", dsm.c_str(), 1);
    const Ran r = RunProgram(SetupProgram("kvrsetup"), {"remove"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(ServiceRegistered());
    ::setenv("KORVANE_ROOT", saved.c_str(), 1);
    ::unsetenv("KORVANE_TWAIN_DSM_FOLDER");
    EXPECT_TRUE(PublicDsmFinds(dsm).empty());
    EXPECT_FALSE(fs::exists(dsm + "/korvane-scanner-driver"));
}

TEST_F(InstalledTree, InstallRegistersEachScannerAndRemovalLeavesNothing) {
    WriteDevices({{36, "SimScanner-0000", "Korvane", 1}, {38, "SimScanner-0001", "Korvane", 2}});
    Ran r = RunProgram(SetupProgram("kvrsetup"), {"install"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(RegisteredFiles(), (std::vector<std::string>{"Kvrvd0000.ds", "Kvrvd0200.ds"}));
    EXPECT_EQ(PublicDsmFinds(Dsm()),
              (std::vector<std::string>{Publication("Kvrvd0000.ds"), Publication("Kvrvd0200.ds")}));
    // Each publication is a link to the data source the registration made.
    for (const char* name : {"Kvrvd0000.ds", "Kvrvd0200.ds"})
        EXPECT_TRUE(fs::equivalent(Publication(name), JoinPath(DriverFolder(), name))) << name;
    EXPECT_TRUE(ServiceRegistered());
    // The devices point at their data sources' product names.
    EXPECT_EQ(TwainDsOf("SIMSCAN DX100"), "Drevin IP SIMSCAN DX100");
    EXPECT_EQ(TwainDsOf("SIMSCAN DX200"), "Drevin IP SIMSCAN DX200");
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\Vondra\\Product", "InstallVersion", ""),
              KORVANE_PACKAGE_VERSION);
    // Each source scans its own scanner, the one listed first too.
    EXPECT_EQ(PagesScannedFrom("Korvane SIMSCAN DX100 + Vondra"), 1);
    EXPECT_EQ(PagesScannedFrom("Korvane SIMSCAN DX200 + Vondra"), 2);

    // A second install, with the service running, changes nothing.
    r = RunProgram(SetupProgram("kvrsetup"), {"install"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(RegisteredFiles(), (std::vector<std::string>{"Kvrvd0000.ds", "Kvrvd0200.ds"}));

    r = RunProgram(SetupProgram("kvrsetup"), {"remove"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(RegisteredFiles().empty());
    EXPECT_TRUE(PublicDsmFinds(Dsm()).empty());
    EXPECT_TRUE(fs::is_empty(Dsm()));
    EXPECT_FALSE(ServiceRegistered());
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\Vondra\\Product", "InstallVersion", "gone"), "gone");
    EXPECT_FALSE(ServiceProcessRuns());
    // And a removal with nothing installed reports nothing wrong.
    r = RunProgram(SetupProgram("kvrsetup"), {"remove"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(InstalledTree, RemovalSaysWhenTheServiceStaysRegistered) {
    ASSERT_EQ(RunProgram(SetupProgram("kvrsetup"), {"install"}).exitCode, 0);
    ASSERT_TRUE(ServiceRegistered());
    // Without the service control library the service cannot be removed:
    // the rest is, and the removal fails saying so.
    const std::string library = JoinPath(DriverFolder(), "KVRSTMKIC.so"), aside = library + ".aside";
    fs::rename(library, aside);
    Ran r = RunProgram(SetupProgram("kvrsetup"), {"remove"});
    fs::rename(aside, library);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("KVRTWSVIC is still registered"), std::string::npos) << r.output;
    EXPECT_TRUE(ServiceRegistered());
    EXPECT_TRUE(RegisteredFiles().empty());
    r = RunProgram(SetupProgram("kvrsetup"), {"remove"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(ServiceRegistered());
}

// The package's maintainer scripts, with its paths (the tree in /usr/lib,
// the state root /var/lib/korvane, the manager's folder) turned into the
// test's, without the
// system's service manager and with the given local start policy (none when
// empty).
std::string Script(const std::string& name, const std::string& stateRoot, const std::string& policy = {}) {
    std::string text = test::ReadFile(std::string(KORVANE_DEBIAN_SCRIPTS) + "/" + name);
    text = test::ReplacePattern(text, "/usr/lib/twain/korvane", Tree());
    text = test::ReplacePattern(text, "/var/lib/korvane", stateRoot);
    text = test::ReplacePattern(text, "/usr/local/lib/twain", Dsm());
    text = test::ReplacePattern(text, "/run/systemd/system", "/nonexistent/systemd");
    text = test::ReplacePattern(text, "/usr/sbin/policy-rc.d", policy.empty() ? "/nonexistent/policy-rc.d" : policy);
    const std::string path = JoinPath(test::MakeTempDir("scripts"), name);
    EXPECT_TRUE(test::WriteFile(path, text));
    return path;
}

// Whether the registration station runs on a state root.
bool StationRunsOn(const std::string& stateRoot) {
    const std::string saved = test::CurrentStateRoot();
    ::setenv("KORVANE_ROOT", stateRoot.c_str(), 1);
    const bool runs = FindWindow("KvrtwMkic", nullptr) != nullptr;
    ::setenv("KORVANE_ROOT", saved.c_str(), 1);
    return runs;
}

TEST_F(InstalledTree, ThePackagesMaintainerScriptsInstallRemoveAndPurge) {
    const std::string stateRoot = JoinPath(test::CurrentStateRoot(), "package-state");
    const std::string postinst = Script("postinst", stateRoot), prerm = Script("prerm", stateRoot),
                      postrm = Script("postrm", stateRoot);
    // Whatever fails below, no daemon of the test stays behind.
    struct Removal {
        std::string prerm, root;
        ~Removal() {
            if (fs::exists(root)) RunProgram("/bin/sh", {prerm, "remove"});
        }
    } removal{prerm, stateRoot};

    // Where the local policy forbids starting services (an image being
    // built), the set-up's steps run and no daemon starts; it says so.
    const std::string forbid = JoinPath(test::MakeTempDir("policy"), "policy-rc.d");
    ASSERT_TRUE(test::WriteFile(forbid, "#!/bin/sh\nexit 101\n"));
    fs::permissions(forbid, fs::perms::owner_all);
    const Ran held = RunProgram("/bin/sh", {Script("postinst", stateRoot, forbid), "configure"});
    EXPECT_EQ(held.exitCode, 0) << held.output;
    EXPECT_NE(held.output.find("keeps the registration daemon from starting"), std::string::npos) << held.output;
    EXPECT_EQ(RegisteredFiles(), std::vector<std::string>{"Kvrvd0000.ds"});  // the default device of its state root
    EXPECT_FALSE(StationRunsOn(stateRoot));

    // Without a service manager the daemon starts as a process of its own;
    // a second install, with it running, keeps it and what is registered.
    Ran r = RunProgram("/bin/sh", {postinst, "configure"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Eventually([&] { return StationRunsOn(stateRoot); }));
    r = RunProgram("/bin/sh", {postinst, "configure"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("asked for a construction"), std::string::npos) << r.output;
    EXPECT_TRUE(StationRunsOn(stateRoot));
    EXPECT_EQ(RegisteredFiles(), std::vector<std::string>{"Kvrvd0000.ds"});
    EXPECT_EQ(PublicDsmFinds(Dsm()), std::vector<std::string>{Publication("Kvrvd0000.ds")});
    // An upgrade: the old version's prerm takes the registration and the
    // daemon away and keeps the product's record, which the new version's
    // install step reports.
    r = RunProgram("/bin/sh", {prerm, "upgrade", "1.7.1"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(StationRunsOn(stateRoot));
    EXPECT_TRUE(RegisteredFiles().empty());
    r = RunProgram("/bin/sh", {postinst, "configure", KORVANE_PACKAGE_VERSION});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(std::string("installed before: PD01:") + KORVANE_PACKAGE_VERSION), std::string::npos) << r.output;
    EXPECT_TRUE(Eventually([&] { return StationRunsOn(stateRoot); }));
    EXPECT_EQ(PublicDsmFinds(Dsm()), std::vector<std::string>{Publication("Kvrvd0000.ds")});
    EXPECT_TRUE(fs::is_directory(stateRoot));
    // The machine's state: the registry store and the password folder only
    // an administrator writes; the common data folders take users' own
    // files (sticky).
    const auto mode = [&](const char* relative) {
        return static_cast<unsigned>(fs::status(JoinPath(stateRoot, relative)).permissions() & fs::perms::mask);
    };
    for (const char* folder : {"registry/HKLM", "ProgramData/Korvane/Kvrtwain/Xqp"})
        EXPECT_EQ(mode(folder), 0755u) << folder;
    for (const char* folder : {"ProgramData", "ProgramData/Korvane", "ProgramData/Korvane/Kvrtwain",
                               "ProgramData/Korvane/Vondra", "ProgramData/Korvane/VondraISIS"})
        EXPECT_EQ(mode(folder), 01777u) << folder;
    // The removal ends the daemon and removes what the registration made;
    // a second one, with the daemon stopped, finds nothing wrong.
    EXPECT_EQ(RunProgram("/bin/sh", {prerm, "remove"}).exitCode, 0);
    EXPECT_FALSE(StationRunsOn(stateRoot));
    EXPECT_TRUE(RegisteredFiles().empty());
    EXPECT_TRUE(PublicDsmFinds(Dsm()).empty());
    EXPECT_TRUE(fs::is_empty(Dsm()));
    r = RunProgram("/bin/sh", {prerm, "remove"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(RunProgram("/bin/sh", {postrm, "remove"}).exitCode, 0);
    EXPECT_FALSE(fs::exists(Dsm()));  // the manager's folder, empty, goes
    EXPECT_TRUE(fs::is_directory(stateRoot));  // a removal keeps the state
    EXPECT_EQ(RunProgram("/bin/sh", {postrm, "purge"}).exitCode, 0);
    EXPECT_FALSE(fs::exists(stateRoot));
}

TEST_F(InstalledTree, ATreeBelowTheManagersFolderIsFoundWhereItIs) {
    // As `cmake --install` to /usr/local puts it: the tree lies below the
    // manager's folder, so the tree's own data source and the copies in the
    // driver folder are what it finds.
    const std::string twain = std::string(KORVANE_SETUP_PREFIX) + "/lib/twain";
    ::setenv("KORVANE_TWAIN_DSM_FOLDER", twain.c_str(), 1);
    WriteDevices({{36, "SimScanner-0000"}});
    Ran r = RunProgram(SetupProgram("kvrsetup"), {"install"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string tree = fs::canonical(Tree()).string();
    const std::vector<std::string> found = PublicDsmFinds(twain);
    EXPECT_EQ(found, (std::vector<std::string>{tree + "/twain_32/Kvrvondra/Kvrvd0000.ds", tree + "/twsource.ds"}));
    // Nothing with ".ds" in its name is a link the manager would skip.
    for (const std::string& entry : DsNamedEntries(twain)) {
        struct stat st {};
        ASSERT_EQ(::lstat(entry.c_str(), &st), 0) << entry;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << entry << " is no regular file";
    }
    EXPECT_EQ(DsNamedEntries(twain), found);
    EXPECT_FALSE(fs::exists(twain + "/korvane-scanner-driver"));
    // The tree's own data source loads through the manager and scans: the
    // manager, searching that folder, stops at the first folder that holds
    // a source, the top of the tree.
    ::setenv("KORVANE_TWAIN_SOURCES", twain.c_str(), 1);
    const Ran list = RunProgram(TreeProgram("twainapp"), {"list"});
    ASSERT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find("SIMSCAN DX100"), std::string::npos) << list.output;
    const size_t tab = list.output.find('\t');
    ASSERT_NE(tab, std::string::npos) << list.output;
    const std::string name = list.output.substr(tab + 1, list.output.find('\t', tab + 1) - tab - 1);
    const std::string out = test::MakeTempDir("pages");
    const Ran scan = RunProgram(TreeProgram("twainapp"), {"scan", name, "--count", "1", "--out", out});
    ::unsetenv("KORVANE_TWAIN_SOURCES");
    EXPECT_EQ(scan.exitCode, 0) << scan.output;
    EXPECT_TRUE(fs::exists(out + "/page_0001.bmp")) << scan.output;
    r = RunProgram(SetupProgram("kvrsetup"), {"remove"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(RegisteredFiles().empty());
}

TEST_F(InstalledTree, TheManagerListsThePublishedSourceByTheScannersNameAndScans) {
    WriteDevices({{36, "SimScanner-0000"}});
    ASSERT_EQ(RunProgram(SetupProgram("kvrsetup"), {"install"}).exitCode, 0);
    ::setenv("KORVANE_TWAIN_SOURCES", PublicationFolder().c_str(), 1);
    const Ran list = RunProgram(TreeProgram("twainapp"), {"list"});
    ::unsetenv("KORVANE_TWAIN_SOURCES");
    ASSERT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find("SIMSCAN DX100"), std::string::npos) << list.output;
    // The name the source goes by: the second field of its line.
    const size_t tab = list.output.find('\t');
    ASSERT_NE(tab, std::string::npos);
    const std::string name = list.output.substr(tab + 1, list.output.find('\t', tab + 1) - tab - 1);
    const std::string out = test::MakeTempDir("pages");
    ::setenv("KORVANE_TWAIN_SOURCES", PublicationFolder().c_str(), 1);
    const Ran scan = RunProgram(TreeProgram("twainapp"), {"scan", name, "--count", "1", "--out", out});
    ::unsetenv("KORVANE_TWAIN_SOURCES");
    EXPECT_EQ(scan.exitCode, 0) << scan.output;
    EXPECT_TRUE(fs::exists(out + "/page_0001.bmp")) << scan.output;
}

// Two scanners of one model: each gets a data source of its own (instances
// 0 and 1), listed under its own name, and each source scans its own
// scanner, whichever was listed or opened before (the devices' hoppers hold
// different counts of sheets).
TEST_F(InstalledTree, TwoScannersOfOneModelScanEachThroughItsOwnSource) {
    WriteDevices({{36, "SimScanner-0000", "Korvane", 1}, {36, "SimScanner-0001", "Korvane", 3}});
    ASSERT_EQ(RunProgram(SetupProgram("kvrsetup"), {"install"}).exitCode, 0);
    EXPECT_EQ(RegisteredFiles(), (std::vector<std::string>{"Kvrvd0000.ds", "Kvrvd0001.ds"}));
    const std::vector<std::string> names = ListedSources();
    ASSERT_EQ(names.size(), 2u);
    const auto second = std::find_if(names.begin(), names.end(),
                                     [](const std::string& n) { return n.find(" #2") != std::string::npos; });
    ASSERT_NE(second, names.end()) << names[0] << " / " << names[1];
    const std::string first = names[second == names.begin() ? 1 : 0];
    EXPECT_EQ(first.find('#'), std::string::npos) << first;
    EXPECT_EQ(PagesScannedFrom(first), 1) << first;
    EXPECT_EQ(PagesScannedFrom(*second), 3) << *second;
    // And again the other way round, the sheets put back.
    WriteDevices({{36, "SimScanner-0000", "Korvane", 2}, {36, "SimScanner-0001", "Korvane", 4}});
    EXPECT_EQ(PagesScannedFrom(*second), 4) << *second;
    EXPECT_EQ(PagesScannedFrom(first), 2) << first;
    EXPECT_EQ(RunProgram(SetupProgram("kvrsetup"), {"remove"}).exitCode, 0);
    EXPECT_TRUE(RegisteredFiles().empty());
}

TEST_F(InstalledTree, TheDaemonFollowsScannersAndAnswersOnItsPipe) {
    WriteDevices({{36, "SimScanner-0000"}});
    ASSERT_EQ(RunProgram(SetupProgram("kvrsetup"), {"install"}).exitCode, 0);
    Daemon daemon;
    ASSERT_TRUE(daemon.Start());
    // A scanner arrives: its data source is registered within seconds.
    WriteDevices({{36, "SimScanner-0000"}, {38, "SimScanner-0001"}});
    EXPECT_TRUE(Eventually([] { return RegisteredFiles() == std::vector<std::string>{"Kvrvd0000.ds", "Kvrvd0200.ds"}; }));
    EXPECT_TRUE(Eventually([&] { return PublicDsmFinds(Dsm()).size() == 2; }));
    // One goes: its data source and its publication go.
    WriteDevices({{38, "SimScanner-0001"}});
    EXPECT_TRUE(Eventually([] { return RegisteredFiles() == std::vector<std::string>{"Kvrvd0200.ds"}; }));
    EXPECT_TRUE(Eventually([&] { return PublicDsmFinds(Dsm()) == std::vector<std::string>{Publication("Kvrvd0200.ds")}; }));

    // The device-control source's requests are answered on the service's pipe.
    for (const char* request : {"Restart", "Kill"}) {
        SCOPED_TRACE(request);
        EXPECT_EQ(AskServicePipe("\\\\.\\pipe\\KvrtwMkic_Kvrvondra_32", request), " ");
    }
    // An install step while the daemon runs asks it for a construction and
    // keeps what is registered.
    const Ran again = RunProgram(SetupProgram("kvrsetup"), {"install"});
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_NE(again.output.find("asked for a construction"), std::string::npos) << again.output;
    EXPECT_EQ(RegisteredFiles(), std::vector<std::string>{"Kvrvd0200.ds"});
    // A second station ends at once, saying why.
    const Ran second = RunProgram(StationProgram(), {"Station", "Message"});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(test::ReadFile(JoinPath(test::CurrentStateRoot(), "eventlog/ui.log")).find("KvrtwSetup.exe is already running."),
              std::string::npos);
    EXPECT_TRUE(daemon.Stop());
    EXPECT_EQ(RunProgram(SetupProgram("kvrsetup"), {"remove"}).exitCode, 0);
    EXPECT_TRUE(RegisteredFiles().empty());
    EXPECT_TRUE(PublicDsmFinds(Dsm()).empty());
    EXPECT_FALSE(ServiceProcessRuns());
}

TEST_F(InstalledTree, ConstructionRules) {
    ASSERT_EQ(RunProgram(SetupProgram("kvrsetup"), {"install"}).exitCode, 0);
    // Another vendor's scanner is left out and its file goes as stale; a
    // "Kvrtw" file of instance 99 without a counterpart stays, a "Kvrvd"
    // one does not.
    WriteDevices({{36, "SimScanner-0000", "Other"}});
    for (const char* name : {"Kvrvd0000.ds", "Kvrtw0599.ds", "Kvrvd0599.ds"})
        ASSERT_TRUE(test::WriteFile(JoinPath(DriverFolder(), name), "x"));
    Ran r = RunProgram(StationProgram(), {"Reconstruct", "Message"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(RegisteredFiles(), std::vector<std::string>{"Kvrtw0599.ds"});
    EXPECT_NE(test::ReadFile(JoinPath(test::CurrentStateRoot(), "eventlog/ui.log")).find("There is no connected device."),
              std::string::npos);
    // While a data source holds its mutex nothing changes.
    WriteDevices({{36, "SimScanner-0000"}});
    HANDLE running = CreateMutex(nullptr, FALSE, "KvrtwainMutexObeject");
    r = RunProgram(StationProgram(), {"Reconstruct", "Message"});
    CloseHandle(running);
    EXPECT_EQ(RegisteredFiles(), std::vector<std::string>{"Kvrtw0599.ds"});
    EXPECT_NE(test::ReadFile(JoinPath(test::CurrentStateRoot(), "eventlog/ui.log")).find("Korvane TWAIN32 is already running."),
              std::string::npos);
    r = RunProgram(StationProgram(), {"Reconstruct"});
    EXPECT_EQ(RegisteredFiles(), (std::vector<std::string>{"Kvrtw0599.ds", "Kvrvd0000.ds"}));
}

}  // namespace installed_setup_tests
