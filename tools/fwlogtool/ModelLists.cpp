#include "tools/fwlogtool/ModelLists.h"

#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/Readers.h"

#include <cstring>
#include <initializer_list>

namespace fwlogtool {

namespace {

struct ListRow {
    Models list;
    std::initializer_list<const char*> names;
};

const ListRow kLists[] = {
    {Models::RaskoPair, {"rasko", "xantu"}},
    {Models::JorvaTrio, {"jorva", "sotek", "trivo"}},
    {Models::Vemor, {"vemor"}},
    {Models::TamorFamily, {"Tamor", "Quarn", "Ulmar", "Fendi"}},
    {Models::NetworkPersonal, {"Nemba-N1", "Nemba-N2", "Nemba-N3", "Nemba-N4"}},
    {Models::UprightPersonal, {"Shadra", "Uprel"}},
    {Models::DulvaFamily, {"Dulva", "Lusad", "Mirun", "Galet", "Torel", "Varek", "Holmi"}},
    {Models::ZVariants, {"DulvaZ", "LusadZ", "MirunZ", "TorelZ"}},
    {Models::SecondSeries, {"Sarno", "Pelvo"}},
    {Models::CapitalRaskoVemor, {"Rasko", "Xantu", "Vemor"}},
    {Models::CapitalJorva, {"Jorva", "Sotek", "Trivo"}},
    {Models::PersonalSingles, {"Calbo", "Compa", "Compa-i", "Duplo", "Eldro"}},
    {Models::ProductionSingles, {"Kemlo", "Resma", "Nobra", "Zimra", "Pirno", "Pirno-V", "Nobrel"}},
    {Models::SocModels, {"Tamor", "Quarn", "Ulmar", "Fendi", "Nemba-N1", "Nemba-N2", "Nemba-N3", "Nemba-N4"}},
};

const ListRow& Row(Models list) {
    for (const ListRow& row : kLists)
        if (row.list == list) return row;
    return kLists[0];
}

}  // namespace

bool Has(const char* name, const char* text) { return name && text && std::strstr(name, text) != nullptr; }

bool InList(const char* name, Models list) {
    for (const char* n : Row(list).names)
        if (Has(name, n)) return true;
    return false;
}

bool InBothForms(const char* name, Models list) {
    if (InList(name, list)) return true;
    switch (list) {
        case Models::RaskoPair:
            return Has(name, "Rasko") || Has(name, "Xantu");
        case Models::Vemor: return Has(name, "Vemor");
        case Models::JorvaTrio: return InList(name, Models::CapitalJorva);
        default: return false;
    }
}

int ListSize(Models list) { return static_cast<int>(Row(list).names.size()); }
const char* ListName(Models list, int i) {
    const auto& names = Row(list).names;
    return i >= 0 && i < ListSize(list) ? names.begin()[i] : "";
}

bool ConfiguredSocName(const char* product) { return IsSocModel(product); }

bool RealModelInTamor() {
    const CurrentScanner& c = Current();
    return (c.inquiry[45] & 0x40) && c.realModelName[0] && InList(c.realModelName, Models::TamorFamily);
}

const char* HeaderName(const char* product) {
    const CurrentScanner& c = Current();
    return (c.inquiry[45] & 0x40) && c.realModelName[0] ? c.realModelName : product;
}

}  // namespace fwlogtool
