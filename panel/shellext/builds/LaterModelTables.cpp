// The model tables of the later builds and their capability tables. Every
// table is put together from one catalogue of the family's products: each
// build takes, type by type, the products it serves, so that a product has
// the same name, library and fixed facts in every build that lists it.
#include "panel/shellext/builds/LaterBuild.h"

#include "panel/shellext/DeviceInfoPage.h"
#include "panel/shellext/PageSet.h"

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace shellext {
namespace later_tables {

// Fixed facts of one product.
struct ProductFacts {
    WORD paperSize;
    WORD interfaceKind;
    WORD miscFunctions;
};

struct Product {
    std::string name;
    const char* library;
    ProductFacts facts;
};

constexpr ProductFacts kPlainFacts = {1, 2, 0x00FF};

// The fixed inquiry values of the type-3 products and of the type-10
// product, which do not report them.
constexpr CapabilityOverride kType3Inquiry = {0x07, {0x61, 0x00}, {0, 0x20, 0, 0}, {0xFF, 0xFF, 0xFF, 0}, {4, 0},
                                              {0x3F, 0x00}, {0x07, 0x00}, 0x00, 0x00};
constexpr CapabilityOverride kType10Inquiry = {0x07, {0x41, 0x00}, {0, 0x10, 0, 0}, {0xFF, 0xFF, 0xFF, 0}, {2, 0},
                                               {0x1F, 0x00}, {0x01, 0x00}, 0x00, 0x00};

std::vector<Product> Numbered(const char* family, int first, int step, int count, const char* library,
                              ProductFacts facts = kPlainFacts) {
    std::vector<Product> out;
    for (int i = 0; i < count; ++i) out.push_back({std::string(family) + " " + std::to_string(first + i * step), library, facts});
    return out;
}

std::vector<Product> Join(std::vector<Product> a, const std::vector<Product>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The catalogue, type by type; a build takes the first n of a type.
struct Catalogue {
    std::map<int, std::vector<Product>> byType;  // the older types and the shared rows
    std::vector<Product> quarn, trivoPair, sotekFive, raskoRows, resmaRows, ulmarPair, pirno;
};

const Catalogue& TheCatalogue() {
    static const Catalogue c = [] {
        Catalogue k;
        k.byType[1] = Numbered("Cordel", 1010, 10, 16, "CORDCAP.DLL");
        k.byType[2] = Numbered("Cordel", 2010, 10, 4, "CORDCAP.DLL");
        k.byType[3] = Numbered("Fastra", 3010, 10, 12, "FASTCAP.DLL");
        k.byType[4] = Numbered("Gemlo", 4010, 10, 2, "GEMLCAP.DLL");
        k.byType[5] = {{"SIMSCAN JV100", "JORVACAP.DLL", kPlainFacts}};
        k.byType[6] = Join({{"SIMSCAN DX200", "DULVACAP.DLL", {2, 2, 0x01FF}}}, Numbered("Halvo", 6010, 10, 11, "HALVCAP.DLL"));
        k.byType[7] = Numbered("Imber", 7010, 10, 6, "IMBRCAP.DLL");
        k.byType[8] = {{"SIMSCAN DV100", "DULVACAP.DLL", kPlainFacts},
                       {"Yorbel 6050", "YORBCAP.DLL", kPlainFacts},
                       {"Yorbel 6060", "YORBCAP.DLL", kPlainFacts}};
        k.byType[9] = Join({{"SIMSCAN DX210", "DULVACAP.DLL", {2, 2, 0x01FF}}}, Numbered("Kestro", 9010, 10, 19, "KESTCAP.DLL"));
        k.byType[10] = {{"SIMSCAN RK100", "RASKOCAP.DLL", kPlainFacts}};
        k.byType[12] = Join({{"Nelko 5010", "NELKCAP.DLL", kPlainFacts},
                             {"Nelko 6010", "NELKCAP.DLL", kPlainFacts},
                             {"Nelko 8010", "NELKCAP.DLL", kPlainFacts}},
                            Numbered("Lumbra", 1210, 10, 5, "LUMBCAP.DLL"));
        k.byType[13] = {{"SIMSCAN DX100", "DULVACAP.DLL", {1, 2, 0x0FFF}},
                        {"Brenna 3010", "BRENCAP.DLL", kPlainFacts},
                        {"Brenna 3020", "BRENCAP.DLL", kPlainFacts}};
        const ProductFacts quarn = {1, 2, 0x14CF};
        for (const char* n : {"Quarn 7060", "Quarn 7060C", "Quarn 7060Z", "Quarn 7060CZ", "Quarn 7080", "Quarn 7080C",
                              "Quarn 7080Z", "Quarn 7080CZ"})
            k.quarn.push_back({n, "QUARNCAP.DLL", quarn});
        const ProductFacts ulmar = {2, 2, 0x144F};
        k.ulmarPair = {{"Ulmar 7160A", "ULMARCAP.DLL", ulmar}, {"Ulmar 7160B", "ULMARCAP.DLL", ulmar}};
        const ProductFacts fifteen = {2, 2, 0x14DF};
        k.trivoPair = {{"Trivo 8140", "TRIVOCAP.DLL", fifteen}, {"Trivo 8140C", "TRIVOCAP.DLL", fifteen}};
        k.sotekFive = {{"Sotek 8120", "SOTEKCAP.DLL", {2, 16, 0x14DF}},
                       {"Jorva 8130", "JORVACAP.DLL", fifteen},
                       {"Trivo 8140", "TRIVOCAP.DLL", fifteen},
                       {"Sotek 8120D", "SOTEKCAP.DLL", fifteen},
                       {"Jorva 8130C", "JORVACAP.DLL", fifteen}};
        const ProductFacts rasko = {2, 2, 0x15DF};
        k.raskoRows = {{"Rasko 9200", "RASKOCAP.DLL", rasko},
                       {"Xantu 9210", "XANTUCAP.DLL", rasko},
                       {"Xantu 9220", "XANTUCAP.DLL", rasko}};
        k.resmaRows = {{"Resma 3010", "RESMACAP.DLL", {1, 16, 0x144D}},
                       {"Pelda 7060", "PELDACAP.DLL", {1, 2, 0x145F}},
                       {"Norvik 7060", "PELDACAP.DLL", {1, 2, 0x145F}}};
        k.pirno = {{"Pirno 2020", "PIRNOCAP.DLL", {4, 16, 0x0008}}};
        return k;
    }();
    return c;
}

// One build's tables, made once.
struct Tables {
    std::vector<ModelTableRow> rows;
    std::vector<DeviceCapabilityRow> capabilities;
    std::deque<std::string> names;  // the product names the rows point to
};

class TableMaker {
public:
    explicit TableMaker(Tables& t) : t_(t) {}
    void Add(const Product& p, DeviceType type) {
        const std::string& name = t_.names.emplace_back(p.name);
        t_.rows.push_back({7, "Korvane", static_cast<WORD>(name.size()), name.c_str(), p.library, type});
        DeviceCapabilityRow c{};
        c.flags = 0x0011;
        c.paperSize = p.facts.paperSize;
        c.interfaceCode = p.facts.interfaceKind;
        c.functions = p.facts.miscFunctions;
        if (type == 3) {
            c.flags = 0x0091;
            c.override = &kType3Inquiry;
        } else if (type == 10) {
            c.flags = 0x0195;
            c.windowWidth = 5100;
            c.windowLength = 6600;
            c.override = &kType10Inquiry;
            const WORD dpi[6] = {400, 400, 400, 400, 50, 50};
            std::memcpy(c.resolutions, dpi, sizeof dpi);
        }
        t_.capabilities.push_back(c);
    }
    void AddFirst(int type, size_t count) {
        const std::vector<Product>& all = TheCatalogue().byType.at(type);
        for (size_t i = 0; i < count && i < all.size(); ++i) Add(all[i], static_cast<DeviceType>(type));
    }
    void AddAll(const std::vector<Product>& products, DeviceType type) {
        for (const Product& p : products) Add(p, type);
    }
    void End() {
        t_.rows.push_back({0, nullptr, 0, nullptr, nullptr, 0});
        t_.capabilities.push_back(DeviceCapabilityRow{});
    }

private:
    Tables& t_;
};

// The rows of each table, type by type (row counts per type as each build
// ships them).
void FillTables(Tables& t, const std::string& build) {
    TableMaker m(t);
    const Catalogue& k = TheCatalogue();
    const bool quarnFamily = build == "quarnpanel" || build == "pirnopanel";
    m.AddFirst(1, 16);
    m.AddFirst(2, 4);
    m.AddFirst(3, build == "raskopanel" ? 10 : 12);
    if (!quarnFamily && build != "resmapanel") m.AddFirst(4, 2);
    m.AddFirst(5, 1);
    if (build == "ulmarpanel") m.AddFirst(5, 1);  // the same product listed twice
    m.AddFirst(6, 12);
    m.AddFirst(7, 6);
    m.AddFirst(8, 3);
    m.AddFirst(9, 20);
    if (!quarnFamily) m.AddAll(k.quarn, 9);
    m.AddFirst(10, 1);
    m.AddFirst(12, quarnFamily || build == "resmapanel" ? 7 : 8);
    m.AddFirst(13, 3);
    if (build == "ulmarpanel") m.AddAll(k.ulmarPair, 14);
    else m.Add(k.ulmarPair[0], 14);
    if (build == "sotekpanel" || build == "jorvapanel") m.AddAll(k.sotekFive, 15);
    else if (build != "ulmarpanel") m.AddAll(k.trivoPair, 15);
    if (build == "raskopanel") m.AddAll(k.raskoRows, 16);
    else if (quarnFamily || build == "resmapanel") m.AddAll(k.resmaRows, 16);
    if (quarnFamily) {
        m.AddAll(k.pirno, 17);
        m.AddAll(k.quarn, 18);
    }
    m.End();
}

const Tables& TablesOf(const LaterBuild& build) {
    static std::map<std::string, Tables> made;  // the rows point into their own entry's names
    Tables& t = made[build.tableName];
    if (t.rows.empty()) FillTables(t, build.tableName);
    return t;
}

// The two type-12 products whose sheets offer no Device Set page.
const char* const kDeviceSetlessPrefixes[2] = {"Nelko 5", "Nelko 6"};

}  // namespace later_tables

const ModelTableRow* LaterModelTable(const LaterBuild& build) { return later_tables::TablesOf(build).rows.data(); }

const DeviceCapabilityRow* LaterCapabilityTable(const LaterBuild& build) {
    return later_tables::TablesOf(build).capabilities.data();
}

bool IsDeviceSetlessProduct(const char* product) {
    if (!product) return false;
    for (const char* prefix : later_tables::kDeviceSetlessPrefixes)
        if (std::strncmp(product, prefix, 7) == 0) return true;
    return false;
}

}  // namespace shellext
