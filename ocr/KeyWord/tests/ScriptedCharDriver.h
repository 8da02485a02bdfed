// The engine's character driver replaced, while a CharScript lives, by
// readings given per character column and restriction, for the unit tests
// of the tables built from one-character readings. Every request is logged.
#pragma once

#include "ocr/base/DocumentRecords.h"
#include "ocr/base/EngineDrivers.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace scripted {

// Characters stand in columns of this width; a request is told apart by the
// column of its region's left edge and the first code of its list (0 when
// unrestricted).
inline constexpr int kColumn = 100;

struct Reading {
    uint16_t code;
    uint16_t distance;
    uint32_t rc = 0;  // nonzero: the driver fails with it
};

struct Request {
    OcrBox region;
    std::vector<uint16_t> list;
};

// A character of column i: x from 10 to 50 in it, y from 40 to 80.
inline DocChar ColumnChar(int i, uint16_t code = 0) {
    DocChar c{};
    c.box = c.extent_box = OcrBox{uint16_t(kColumn * i + 10), 40, uint16_t(kColumn * i + 50), 80};
    c.result[0] = code;
    return c;
}

class CharScript {
public:
    CharScript() : saved_(engine_drivers().char_driver), outer_(Current()) {
        Current() = this;
        engine_drivers().char_driver = &Drive;
    }
    ~CharScript() {
        engine_drivers().char_driver = saved_;
        Current() = outer_;
    }
    CharScript(const CharScript&) = delete;
    CharScript& operator=(const CharScript&) = delete;

    // The reading of column's requests whose list starts with first_code.
    void Set(int column, uint16_t first_code, Reading r) { readings_[{column, first_code}] = r; }
    const std::vector<Request>& log() const { return log_; }

private:
    static CharScript*& Current() {
        static CharScript* current = nullptr;
        return current;
    }
    static uint32_t Drive(const CharDriverArgs& a) {
        CharScript& s = *Current();
        const OcrBox region{uint16_t(a.image.region_start), uint16_t(a.image.region_start >> 16),
                            uint16_t(a.image.region_end), uint16_t(a.image.region_end >> 16)};
        Request q{region, {}};
        if (a.list) q.list.assign(a.list, a.list + a.list_count);
        s.log_.push_back(q);
        const auto it = s.readings_.find({region.x1 / kColumn, q.list.empty() ? uint16_t{0} : q.list[0]});
        const Reading r = it != s.readings_.end() ? it->second : Reading{'Z', 900};
        if (r.rc) return r.rc;
        a.request->count = 1;
        a.request->candidates[0] = OcrCandidate{r.code, r.distance};
        a.request->char_box = region;
        a.request->region = region;
        a.request->confidence = 0;
        return 0;
    }

    uint32_t (*saved_)(const CharDriverArgs&);
    CharScript* outer_;
    std::map<std::pair<int, uint16_t>, Reading> readings_;
    std::vector<Request> log_;
};

}  // namespace scripted
