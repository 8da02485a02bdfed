#include "setup/RztChkCpu/CpuClass.h"

namespace rztchkcpu {

int ClassOfSignature(unsigned s) {
    switch (s) {
        case 0x400: case 0x410: case 0x420: case 0x430: case 0x440: case 0x450: case 0x470: case 0x480: case 0x1480:
            return 1;
        case 0x510: case 0x520: case 0x1510: case 0x1520: case 0x1530: return 2;
        case 0x540: case 0x1540: return 3;
        case 0x610: return 4;
        case 0x630: case 0x650: case 0x660: case 0x1630: return 5;
        case 0x670: case 0x680: case 0x690: return 6;
        default: return 99;
    }
}

}  // namespace rztchkcpu
