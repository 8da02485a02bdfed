// The folder routine of the deskew-and-cropping plug-in. It is compiled into
// every module that uses it (the pipeline core among them), so "the module"
// is always the module that holds this code; the plug-in itself reads only
// the module folder. The Windows folder is the state root's "Windows" folder
// (where the rest of the driver keeps its Windows-folder files). Linux has
// no documents or desktop folder that the platform layer can name, so those
// texts stay empty, as the routine leaves every folder the system cannot
// name.
#pragma once

#include <cstdint>
#include <string>

namespace onxdc::SysDep {

// The folder texts, '/' separated, none with a trailing separator.
struct Folders {
    std::string module;     // folder of the module file; empty when it cannot be had
    std::string windows;    // the Windows folder
    std::string roaming;    // roaming application data + "/Vondra"
    std::string local;      // local application data + "/Vondra" (created)
    std::string log;        // local + "/Log" (created)
    std::string common;     // all-users application data + "/Vondra"
    std::string documents;  // empty: not named by the platform layer
    std::string desktop;    // empty: not named by the platform layer
    std::string other;      // the driver folder: windows + "/twain_32/Kvrscan32" (not created)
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
