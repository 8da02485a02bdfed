#include "ocr/tableocr/colour/TuningSets.h"

#include <array>

namespace {

struct TuningRow {
    int code;
    TableTuningParams params;
};

// Columns: resolution; h dot width max/min, height max/min, gap max/min,
// offset max, count min, clip length; v likewise with twice the clip
// length; end margins; length ratio; coverage in tenths; merge step.
constexpr std::array<TuningRow, 7> kTuningSets = {{
    {0, {400, 20, 2, 6, 1, 20, 1, 3, 15, 20, 6, 1, 14, 2, 33, 1, 2, 5, 20, 0, 0, 0.7f, 7, 5}},
    {1, {150, 8, 1, 5, 1, 18, 1, 2, 10, 15, 5, 1, 6, 1, 15, 1, 2, 10, 15, 0, 0, 0.8f, 8, 3}},
    {100, {100, 5, 1, 3, 1, 16, 1, 1, 10, 10, 3, 1, 4, 1, 10, 1, 1, 10, 10, 0, 0, 0.7f, 7, 3}},
    {200, {200, 10, 1, 6, 1, 20, 1, 2, 10, 20, 6, 1, 8, 1, 20, 1, 2, 10, 20, 0, 0, 0.7f, 7, 3}},
    {300, {300, 13, 1, 9, 1, 30, 1, 3, 10, 30, 9, 1, 12, 1, 30, 1, 3, 10, 30, 0, 0, 0.7f, 7, 3}},
    {400, {400, 16, 1, 12, 1, 40, 1, 4, 10, 40, 12, 1, 16, 1, 40, 1, 4, 10, 40, 0, 0, 0.7f, 7, 3}},
    {600, {600, 22, 1, 18, 1, 60, 1, 6, 10, 60, 18, 1, 24, 1, 60, 1, 6, 10, 60, 0, 0, 0.7f, 7, 3}},
}};

}  // namespace

// Before any selection the dot thresholds hold the values the second
// generation's frame recogniser relies on; the other fields are set 0's.
TableTuningParams g_tableTuning = {400, 8, 1, 6, 1, 20, 1, 2, 10, 20, 6, 1, 8, 1, 20, 1, 2, 10, 20, 0, 0, 0.7f, 7, 5};

int select_tuning_set(int code) {
    if (code == 150) code = 1;
    for (const TuningRow& row : kTuningSets)
        if (row.code == code) {
            g_tableTuning = row.params;
            return 0;
        }
    return 1;
}
