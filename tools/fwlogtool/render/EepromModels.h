// The model names of the EEPROM layouts: the layout choice and each layout's
// model classes (first hit wins, plain substring tests).
#pragma once

namespace fwlogtool {

struct ModelClass {
    int cls = 0;
    bool flatbed = false;
};

ModelClass EepromClassA(const char* model);
ModelClass EepromClassB(const char* model);
int EepromClassC(const char* model);
ModelClass EepromClassD(const char* model);

}  // namespace fwlogtool
