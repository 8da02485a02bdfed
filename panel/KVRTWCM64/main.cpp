// KVRTWCM64: the x64 relay of the ASPI pass-through's SCSI requests.
// Started by the pass-through with its process id as the only argument.
#include "panel/KVRTWCM64/RelayMain.h"

#include <cctype>
#include <string>

int main(int argc, char** argv) {
    // The client's command line starts with a blank so that the program
    // name is empty; where the splitting skips that blank, the suffix
    // stands in the program name's place. It is the last all-digit word.
    std::string suffix;
    for (int i = argc - 1; i >= 0 && suffix.empty(); --i) {
        const std::string a = argv[i];
        bool digits = !a.empty();
        for (char c : a) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (digits) suffix = a;
    }
    if (suffix.empty()) return 1;
    return relay::RelayMain(suffix);
}
