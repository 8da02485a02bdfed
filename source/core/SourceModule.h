// Module-wide services of twsource: the files beside the module and the
// switches read from vdwReadThreadParam.ini.
#pragma once

#include "platform/base/Types.h"

#include <string>

namespace twsource {

// The folder of the twsource module and a file in it ("name" may hold a
// sub-folder: "OnxipCore/OnxipShare.dll").
std::string ModuleFolder();
std::string ModuleFile(const std::string& name);

// The full path of the settings file vdwReadThreadParam.ini beside the module.
std::string ReadThreadParamIni();

// Whether the scanner names get the " #n" suffix: DvnipIsNoSharp, else the
// settings file.
int IsNoSharpMode();

}  // namespace twsource
