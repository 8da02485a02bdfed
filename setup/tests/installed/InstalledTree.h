// The installed tree of the set-up's tests and what they do with it: run
// its programs (on the test's state root and manager folder), lay out the
// simulated scanner's devices, look at what is registered and at what the
// public TWAIN manager would find.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace setup_test {

std::string Tree();          // <prefix>/lib/twain/korvane
std::string DriverFolder();  // the tree's twain_32/Kvrvondra
std::string SetupProgram(const std::string& name);
std::string TreeProgram(const std::string& name);
std::string StationProgram();

struct Ran {
    int exitCode = -1;
    std::string output;  // standard output and error
};
// Runs a program and waits for it (bounded by 120 s).
Ran RunProgram(const std::string& program, const std::vector<std::string>& args);

struct SimDevice {
    int model;
    std::string internalName;
    std::string vendor = "Korvane";
    int pages = 0;  // sheets in its hopper; 0 the simulated scanner's default
};
// The simulated scanner's devices of the test's state root.
void WriteDevices(const std::vector<SimDevice>& devices);

// The data-source files the registration made in the driver folder, sorted.
std::vector<std::string> RegisteredFiles();

// What the public TWAIN manager loads below a folder: regular files (never
// symbolic links) with ".ds" in their names, at any depth; sorted.
std::vector<std::string> PublicDsmFinds(const std::string& folder);
// Every entry below a folder with ".ds" in its name, whatever it is (links
// not followed); sorted.
std::vector<std::string> DsNamedEntries(const std::string& folder);

// The test's manager folder, its publication folder and a publication's path.
std::string Dsm();
std::string PublicationFolder();
std::string Publication(const std::string& name);

// Whether a registration service process runs on the test's state root.
bool ServiceProcessRuns();

// Asks the service's pipe and gives the answer ("" without one).
std::string AskServicePipe(const std::string& pipe, const std::string& request);

// Waits until the condition holds (bounded by 20 s).
bool Eventually(const std::function<bool()>& condition);

// The registration daemon: the station in station mode, as a process.
class Daemon {
public:
    ~Daemon();
    bool Start();
    // Asks the station to end (its window) and waits for it; true when it did.
    bool Stop();

private:
    int pid_ = -1;
};

// A program left running in the background (ended at the latest with the
// object).
class Background {
public:
    Background(const std::string& program, const std::vector<std::string>& args);
    ~Background();
    bool Running();

private:
    int pid_ = -1;
};

// A test on the installed tree: its own manager folder, and a driver folder
// without data sources before and after it (the removal step runs at its end).
class InstalledTree : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace setup_test
