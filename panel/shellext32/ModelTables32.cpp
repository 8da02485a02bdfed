// The model tables of the 32-bit builds: the maker's models of this
// generation (named rows, the simulated family's among them) filled up to
// each build's count of rows per device type with the generation's
// numbered models. Row order is fixed; the capability table follows it.
#include "panel/shellext32/ModelTables32.h"

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace shellext32 {
namespace {

struct NamedRow32 {
    const char* product;
    const char* library;
    DeviceType type;
};

// Models every build of the generation knows by name.
const NamedRow32 kNamedRows32[] = {
    {"SIMSCAN DX100", "dulvacap.dll", 13},  {"SIMSCAN DX200", "dulvacap.dll", 6},
    {"SIMSCAN DX210", "dulvacap.dll", 9},   {"SIMSCAN DV100", "dulvacap.dll", 8},
    {"SIMSCAN RK100", "raskocap.dll", 10},  {"SIMSCAN JV100", "jorvacap.dll", 5},
    {"Pomrak 3090", "pomrkcap.dll", 14},    {"Yorbel 6050", "yorblcap.dll", 8},
    {"Sundel 40Cd", "sndlcap.dll", 13},     {"Lorvik 110C", "lorvkcap.dll", 13},
    {"Quarn 7060", "quarncap.dll", 9},      {"Ganter 2100", "gantrcap.dll", 12},
    {"Hobrin 3100", "hobrncap.dll", 12},    {"Tessaly 4D", "tesslcap.dll", 2},
    {"Brudane 5D", "brudncap.dll", 2},      {"SIMSCAN H3T", "dulvacap.dll", 7},
    {"SIMSCAN E3", "dulvacap.dll", 3},      {"SIMSCAN P1", "dulvacap.dll", 1},
};
// Models that only the fullest build knows.
const NamedRow32 kNamedRowsXantu32[] = {
    {"SIMSCAN VM100", "vemorcap.dll", 15},
    {"SIMSCAN DX110", "dulvacap.dll", 16},
};

struct TypeCount32 {
    DeviceType type;
    int rows;
};

std::vector<ModelTableRow> BuildTable32(const std::vector<TypeCount32>& counts, bool fullest) {
    static std::deque<std::string> names;  // the generated product ids; a deque keeps them in place
    std::vector<NamedRow32> named(std::begin(kNamedRows32), std::end(kNamedRows32));
    if (fullest) named.insert(named.end(), std::begin(kNamedRowsXantu32), std::end(kNamedRowsXantu32));
    std::vector<ModelTableRow> rows;
    for (const TypeCount32& c : counts) {
        int left = c.rows;
        for (const NamedRow32& n : named) {
            if (n.type != c.type || left == 0) continue;
            rows.push_back(ModelTableRow{7, 0, "KORVANE", static_cast<DWORD>(std::string(n.product).size()), n.product,
                                         n.library, n.type, 0});
            --left;
        }
        for (int i = 1; left > 0; ++i, --left) {
            char product[24];
            std::snprintf(product, sizeof product, "KV-%02u%02d", static_cast<unsigned>(c.type), i);
            names.emplace_back(product);
            rows.push_back(ModelTableRow{7, 0, "KORVANE", static_cast<DWORD>(names.back().size()), names.back().c_str(),
                                         "kvrscn32.dll", c.type, 0});
        }
    }
    rows.push_back(ModelTableRow{0, 0, nullptr, 0, nullptr, nullptr, 0, 0});
    return rows;
}

}  // namespace

const ModelTableRow* XantuModelTable() {
    static const std::vector<ModelTableRow> rows = BuildTable32(
        {{1, 16}, {2, 4}, {3, 10}, {4, 2}, {5, 1}, {6, 12}, {7, 6}, {8, 3}, {9, 28}, {10, 1}, {12, 8}, {13, 3},
         {14, 1}, {15, 2}, {16, 2}},
        true);
    return rows.data();
}

const ModelTableRow* YorbelModelTable() {
    static const std::vector<ModelTableRow> rows = BuildTable32(
        {{1, 16}, {2, 4}, {3, 12}, {4, 2}, {5, 2}, {6, 12}, {7, 6}, {8, 3}, {9, 28}, {10, 1}, {12, 8}, {13, 3},
         {14, 2}},
        false);
    return rows.data();
}

const ModelTableRow* NoModelTable() {
    static const ModelTableRow end{0, 0, nullptr, 0, nullptr, nullptr, 0, 0};
    return &end;
}

}  // namespace shellext32
