// The versions of the driver parts installed for a scanner model: found
// through id files, INI files, built-in model tables and the registry, read
// from an INI text or from a module's version resource.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace devinfoc {

// Where the installation lies and what Windows it stands for.
struct InstallFolders {
    std::string windows;  // the Windows folder: the root of the installation tree
    std::string system;   // the system folder, where the mini driver lies
    std::uint32_t osMajor = 10, osMinor = 0;
    bool wow64 = false;   // a 32-bit process on 64-bit Windows

    // This system's: the tree's root for both folders (the mini driver lies
    // there), the platform's version, a native process.
    static InstallFolders OfThisSystem();
};

// "Not found" (no version resource, or no file), "Unknown version" (the
// resource or its fixed part cannot be read) or "a.b.c.d".
std::string FileVersionText(const std::string& path);

// The interface driver module of a model: nullopt when the model has no row,
// else its path in the system folder ("" when the row names no module for
// this Windows version).
std::optional<std::string> InterfaceDriverPath(const std::string& model, bool win64, const InstallFolders& f);

struct SoftwareVersions {
    std::string package;      // TWAIN data source
    std::string genTwain;     // generation driver, TWAIN
    std::string genTwainX64;  // generation driver, TWAIN x64
    std::string isisDriver;
    std::string genIsis;      // ISIS package
    std::string miniDriver;
    std::string panel;        // operation panel
    std::string adapterSoftware;
    int adapterSoftwareFlag = 0;
};

// The eight versions for a model name (empty when the library gave none).
SoftwareVersions GatherSoftwareVersions(const std::string& model, const InstallFolders& f);

}  // namespace devinfoc
