#include "tools/fwlogtool/render/EepromModels.h"

#include "tools/fwlogtool/render/EepromFields.h"
#include "tools/fwlogtool/render/ResultText.h"

namespace fwlogtool {

namespace eeprom_models_detail {

struct ClassGroup {
    ModelNameList names;
    int cls;
    bool flatbed;
};

template <std::size_t N>
ModelClass FirstHit(const char* model, const ClassGroup (&groups)[N]) {
    for (const ClassGroup& g : groups)
        if (NameMatches(model, g.names)) return {g.cls, g.flatbed};
    return {};
}

// Layout A: thirteen groups; "Arvo-6870Z" (group 2) extends "Arvo-6870"
// (group 3) by a letter, so it comes first.
const ClassGroup kClassA[] = {
    {{{"Arvo-6800", "Arvo-6400"}}, 4, false},
    {{{"Arvo-6870Z", "Arvo-6770", "Arvo-6670"}}, 4, true},
    {{{"Arvo-6870", "Arvo-6750"}}, 4, false},
    {{{"Arvo-5950", "Arvo-5900", "Arvo-5650"}}, 3, false},
    {{{"Arvo-5750", "Arvo-5530", "Arvo-5120"}}, 3, true},
    {{{"Arvo-4990"}}, 2, false},
    {{{"Arvo-4860"}}, 2, true},
    {{{"Arvo-4530"}}, 1, false},
    {{{"Arvo-4340"}}, 1, true},
    {{{"Arvo-3800"}}, 0x12, false},
    {{{"Arvo-3600"}}, 0x11, false},
    {{{"Arvo-3400"}}, 0x22, false},
    {{{"Arvo-3200"}}, 0x21, false},
};

// Layout B: each model in its lower-case and capitalised form.
const ClassGroup kClassB[] = {
    {{{"rasko", "Rasko", "xantu", "Xantu"}}, 1, false},
    {{{"vemor", "Vemor"}}, 0x11, false},
    {{{"jorva", "Jorva", "sotek", "Sotek"}}, 0x11, true},
    {{{"trivo", "Trivo"}}, 0x21, false},
};

const ClassGroup kClassC[] = {
    {{{"Resma"}}, 1, false},
    {{{"Calbo"}}, 2, false},
    {{{"Compa"}}, 3, false},
};

const ClassGroup kClassD[] = {
    {{{"Holmi", "Varek"}}, 1, true},
    {{{"Dulva", "Lusad", "Mirun"}}, 2, false},
    {{{"Galet", "Torel"}}, 3, false},
    {{{"Sarno", "Pelvo"}}, 3, true},
};

struct LayoutGroup {
    ModelNameList names;
    EepromLayout layout;
};

// Nine groups: three for A, two for B, one for C, two for D, one for E.
const LayoutGroup kLayouts[] = {
    {{{"Arvo-6870", "Arvo-6800", "Arvo-6770", "Arvo-6750", "Arvo-6670", "Arvo-6400", "Arvo-5950", "Arvo-5900"}}, EepromLayout::kA},
    {{{"Arvo-5750", "Arvo-5650", "Arvo-5530", "Arvo-5120", "Arvo-4990", "Arvo-4860"}}, EepromLayout::kA},
    {{{"Arvo-4530", "Arvo-4340", "Arvo-3800", "Arvo-3600", "Arvo-3400", "Arvo-3200"}}, EepromLayout::kA},
    {{{"rasko", "Rasko", "xantu", "Xantu", "vemor", "Vemor"}}, EepromLayout::kB},
    {{{"jorva", "Jorva", "sotek", "Sotek", "trivo", "Trivo"}}, EepromLayout::kB},
    {{{"Resma", "Calbo", "Compa"}}, EepromLayout::kC},
    {{{"Dulva", "Lusad", "Mirun", "Galet", "Torel"}}, EepromLayout::kD},
    {{{"Holmi", "Varek", "Sarno", "Pelvo", "Tamor"}}, EepromLayout::kD},
    {{{"KH "}}, EepromLayout::kE},
};

}  // namespace eeprom_models_detail

ModelClass EepromClassA(const char* model) { return eeprom_models_detail::FirstHit(model, eeprom_models_detail::kClassA); }
ModelClass EepromClassB(const char* model) { return eeprom_models_detail::FirstHit(model, eeprom_models_detail::kClassB); }
int EepromClassC(const char* model) { return eeprom_models_detail::FirstHit(model, eeprom_models_detail::kClassC).cls; }
ModelClass EepromClassD(const char* model) { return eeprom_models_detail::FirstHit(model, eeprom_models_detail::kClassD); }

EepromLayout EepromLayoutOf(const char* model) {
    using namespace eeprom_models_detail;
    for (const LayoutGroup& g : kLayouts)
        if (NameMatches(model, g.names)) return g.layout;
    return EepromLayout::kNone;
}

void FormatEepromFields(const char* model, const std::uint8_t* image, std::size_t size, std::string& text) {
    using namespace eeprom_models_detail;
    switch (EepromLayoutOf(model)) {
        case EepromLayout::kA: FormatEepromFieldsA(model, image, size, text); break;
        case EepromLayout::kB: FormatEepromFieldsB(model, image, size, text); break;
        case EepromLayout::kC: FormatEepromFieldsC(model, image, size, text); break;
        case EepromLayout::kD: FormatEepromFieldsD(model, image, size, text); break;
        case EepromLayout::kE: FormatEepromFieldsE(model, image, size, text); break;
        case EepromLayout::kNone: text.clear(); break;
    }
}

}  // namespace fwlogtool
