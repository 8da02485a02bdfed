// twlogtool: saves the TWAIN driver's dump files with a memo for support.
#include "tools/twlogtool/Twlogtool.h"

#include "platform/module/VersionInfo.h"

KORVANE_MODULE_VERSION("1.0.0.0");

int main() { return twlogtool::RunTwlogtool(); }
