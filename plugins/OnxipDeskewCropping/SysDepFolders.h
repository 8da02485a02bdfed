// The folder routine of the deskew-and-cropping plug-in. It is compiled into
// every module that uses it (the pipeline core among them), so "the module"
// is always the module that holds this code; the plug-in itself reads only
// the module folder. Linux has no Windows folder, documents folder or
// desktop folder that the platform layer can name, so those texts stay
// empty, as the routine leaves every folder the system cannot name.
#pragma once

#include <cstdint>
#include <string>

namespace onxdc::SysDep {

// The folder texts, '/' separated, none with a trailing separator.
struct Folders {
    std::string module;     // folder of the module file; empty when it cannot be had
    std::string windows;    // empty: no Windows folder here
    std::string roaming;    // roaming application data + "/Vondra"
    std::string local;      // local application data + "/Vondra" (created)
    std::string log;        // local + "/Log" (created)
    std::string common;     // all-users application data + "/Vondra"
    std::string documents;  // empty: not named by the platform layer
    std::string desktop;    // empty: not named by the platform layer
    std::string other;      // the folder under the Windows folder: empty
};

// Fills the folder texts once per process (later calls return at once) and
// creates the local and log folders. Never fails: returns 0.
int32_t InitFolders();
// The folder texts (InitFolders runs first when it has not yet).
const Folders& GetFolders();
// A copy of the module folder, without a trailing separator (InitFolders
// runs first when needed).
std::string GetModuleDir();

}  // namespace onxdc::SysDep
