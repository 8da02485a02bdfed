// KVRTWCM64: the x64 relay of the ASPI pass-through's SCSI requests.
// Started by the pass-through with its process id as the only argument.
#include "panel/KVRTWCM64/RelayMain.h"

int main(int argc, char** argv) {
    // The client's command line starts with a blank: the suffix may come as
    // the first or the second argument, after an empty program name.
    std::string suffix;
    for (int i = 1; i < argc && suffix.empty(); ++i) suffix = argv[i];
    if (suffix.empty()) return 1;
    return relay::RelayMain(suffix);
}
