// What differs between the three builds of the 32-bit generation of the
// operation-panel shell extension: identifiers, version, model table,
// registration scripts, page set and the diagnostic command set. One source
// set serves all three; each build's module selects its own data when it
// loads.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/Com.h"

namespace shellext32 {

struct ModelTableRow;

struct Build32 {
    const char* name;
    const char* version;
    plat::CLSID wiaUiExtension;
    plat::CLSID shellExt;
    plat::CLSID deviceUiClass;
    plat::GUID typeLibrary;
    bool hasScripts;        // carries registration scripts 101 and 102
    bool devicePages;       // Diagnosis, Device Info, Device Set and About pages
    bool systemLanguageSearch;  // third step of the language-module search
    int lastDiagnosticKind; // 12 or 5
    bool earlyDeviceSet;    // the earlier Device Set page: offsets on the page, 240 setting bytes
    const ModelTableRow* (*modelTable)();
};

// The build the module runs as (xantupanel unless another was selected).
const Build32& TheBuild32();
// Makes the named build the module's: false for an unknown name.
bool SelectBuild32(const char* name);

}  // namespace shellext32
