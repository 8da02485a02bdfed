// Storage, copying, building, joining and labelling of run-length tables
// (included by RunlenTable.cpp, which instantiates both tables).
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "recognition/barimage/BitKernels.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/Runlen.h"

namespace barimage::runlen {

// Raises status with the table's unit: "imp_runlen32_<part>" or
// "imp_runlen_<part>" (part empty: the base unit).
template <class R>
[[noreturn]] void Raise(DWORD status, LONG line, const char* part) {
    char unit[48];
    std::snprintf(unit, sizeof unit, "imp_runlen%s%s%s", std::is_same_v<R, Runlen32Records> ? "32" : "",
                  *part ? "_" : "", part);
    ImpRaise(status, line, unit);
}

template <class T>
T* Calloc(size_t n) {
    return static_cast<T*>(std::calloc(n ? n : 1, sizeof(T)));
}

}  // namespace barimage::runlen

#define RT_TEMPLATE template <class Self, class R>
#define RT RunlenTable<Self, R>

RT_TEMPLATE
const char* RT::unit(const char* name) const { return name; }

RT_TEMPLATE
int RT::realloc_run(LONG grow, double factor) {
    if (!run) maxrun = nrun = 0;
    if (factor > 1) grow = static_cast<LONG>(maxrun * (factor - 1));
    if (grow <= 512) grow = 512;
    const long long slots = static_cast<long long>(maxrun) + grow;
    if (slots > INT_MAX / static_cast<long long>(sizeof(Run))) return 0;
    const size_t bytes = static_cast<size_t>(slots) * sizeof(Run);
    if (!run || (!rnp && !label)) {
        void* p = std::realloc(run, bytes);
        if (!p) return 0;
        run = static_cast<Run*>(p);
        maxrun = static_cast<LONG>(slots);
        return 1;
    }
    // Runs appended to an indexed or labelled table: the index and the links
    // keep describing the earlier runs, so they follow them to the new array.
    auto* moved = static_cast<Run*>(std::malloc(bytes));
    if (!moved) return 0;
    std::memcpy(moved, run, sizeof(Run) * static_cast<size_t>(nrun));
    auto follow = [&](Run* p) { return p ? moved + (p - run) : nullptr; };
    if (rnp)
        for (LONG i = 0; i < rect.bottom - rect.top + 2; ++i) rnp[i].run = follow(rnp[i].run);
    for (LONG i = 0; i < nlabel; ++i)
        for (Link* k = label[i].list; k; k = k->next) k->run = follow(k->run);
    std::free(run);
    run = moved;
    maxrun = static_cast<LONG>(slots);
    return 1;
}

RT_TEMPLATE
void RT::delete_label() {
    std::free(label);
    std::free(link);
    label = nullptr;
    link = nullptr;
    nlabel = 0;
}

RT_TEMPLATE
void RT::delete_region() {
    std::free(region);
    region = nullptr;
}

RT_TEMPLATE
void RT::delete_run(int all) {
    std::free(rnp);
    rnp = nullptr;
    if (all) {
        std::free(run);
        run = nullptr;
        maxrun = 0;
    }
    rect = RECT{0, 0, 0, 0};
    nrun = 0;
}

RT_TEMPLATE
Self& RT::Delete(int all) {
    delete_region();
    delete_label();
    delete_run(all);
    return static_cast<Self&>(*this);
}

RT_TEMPLATE
RT::~RunlenTable() { Delete(1); }

RT_TEMPLATE
Self& RT::swap(RunlenTable& o) {
    std::swap(run, o.run);
    std::swap(rnp, o.rnp);
    std::swap(label, o.label);
    std::swap(link, o.link);
    std::swap(rect, o.rect);
    std::swap(nrun, o.nrun);
    std::swap(nlabel, o.nlabel);
    std::swap(region, o.region);
    std::swap(maxrun, o.maxrun);
    return static_cast<Self&>(*this);
}

RT_TEMPLATE
void RT::copy_from(const RunlenTable& o) {
    using barimage::runlen::Raise;
    if (o.nrun < 0 || o.maxrun < o.nrun || o.nlabel < 0 || (o.label && o.nlabel > 0 && !o.link))
        Raise<R>(IMP_E_SELECTOR, __LINE__, "");
    auto fail = [&]() {
        Delete(1);
        Raise<R>(IMP_E_NOMEMORY, __LINE__, "");
    };
    if (o.run && o.maxrun > 0) {
        run = barimage::runlen::Calloc<Run>(static_cast<size_t>(o.maxrun));
        if (!run) fail();
        std::memcpy(run, o.run, sizeof(Run) * static_cast<size_t>(o.nrun));
        maxrun = o.maxrun;
    }
    nrun = o.nrun;
    rect = o.rect;
    auto moveRun = [&](Run* p) { return p ? run + (p - o.run) : nullptr; };
    if (o.rnp) {
        const size_t lines = static_cast<size_t>(o.rect.bottom - o.rect.top + 2);
        rnp = barimage::runlen::Calloc<Ptr>(lines);
        if (!rnp) fail();
        for (size_t i = 0; i < lines; ++i) rnp[i] = Ptr{moveRun(o.rnp[i].run), o.rnp[i].n};
    }
    if (o.label && o.nlabel > 0) {
        label = barimage::runlen::Calloc<Label>(static_cast<size_t>(o.nlabel));
        link = barimage::runlen::Calloc<Link>(static_cast<size_t>(o.nrun));
        if (!label || !link) fail();
        auto moveLink = [&](Link* p) { return p ? link + (p - o.link) : nullptr; };
        for (LONG i = 0; i < o.nrun; ++i)
            link[i] = Link{moveLink(o.link[i].root), moveLink(o.link[i].next), moveRun(o.link[i].run)};
        for (LONG i = 0; i < o.nlabel; ++i) {
            label[i] = o.label[i];
            label[i].list = moveLink(o.label[i].list);
        }
        nlabel = o.nlabel;
    }
}

RT_TEMPLATE
RT::RunlenTable(const RunlenTable& o) { copy_from(o); }

RT_TEMPLATE
Self& RT::operator=(const RunlenTable& o) {
    if (&o == this) return static_cast<Self&>(*this);
    RunlenTable copy(o);
    swap(copy);
    return static_cast<Self&>(*this);
}

RT_TEMPLATE
void RT::from_label(const Label& component) {
    using barimage::runlen::Raise;
    if (!component.list) Raise<R>(IMP_E_PARAM, __LINE__, "");
    try {
        for (const Link* l = component.list; l; l = l->next) add_runlen(*l->run);
        make_rnp(1);
    } catch (...) {
        Delete(1);
        throw;
    }
    link = barimage::runlen::Calloc<Link>(static_cast<size_t>(nrun));
    label = barimage::runlen::Calloc<Label>(8);
    if (!link || !label) {
        Delete(1);
        Raise<R>(IMP_E_NOMEMORY, __LINE__, "");
    }
    // Every link roots at the first, which is the head (its root stays null).
    for (LONG i = 0; i < nrun; ++i)
        link[i] = Link{i ? link : nullptr, i + 1 < nrun ? link + i + 1 : nullptr, run + i};
    label[0] = component;
    label[0].list = link;
    nlabel = 1;
}

RT_TEMPLATE
RT::RunlenTable(const Label& component) { from_label(component); }

RT_TEMPLATE
Self& RT::Copy(const Label& component) {
    RunlenTable made;
    made.from_label(component);  // the label may belong to this table
    swap(made);
    return static_cast<Self&>(*this);
}

RT_TEMPLATE
Self& RT::operator=(const Label& component) { return Copy(component); }

RT_TEMPLATE
Self& RT::Offset(LONG dx, LONG dy) {
    if (dx == 0 && dy == 0) return static_cast<Self&>(*this);
    using C = typename R::Coord;
    for (LONG i = 0; i < nrun; ++i) {
        run[i].xs = static_cast<C>(run[i].xs + dx);
        run[i].xe = static_cast<C>(run[i].xe + dx);
        run[i].y = static_cast<C>(run[i].y + dy);
    }
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
    for (LONG i = 0; i < nlabel; ++i) {
        label[i].rect.left += dx;
        label[i].rect.right += dx;
        label[i].rect.top += dy;
        label[i].rect.bottom += dy;
    }
    return static_cast<Self&>(*this);
}

RT_TEMPLATE
void RT::add_runlen(const Run& r) {
    if (nrun == 0) rect = RECT{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    if (!run || nrun >= maxrun) {
        if (!realloc_run(run ? 2 * maxrun : 512, 0)) barimage::runlen::Raise<R>(IMP_E_NOMEMORY, __LINE__, "copy");
    }
    run[nrun++] = r;
    rect.left = std::min<LONG>(rect.left, r.xs);
    rect.right = std::max<LONG>(rect.right, r.xe);
    rect.top = std::min<LONG>(rect.top, r.y);
    rect.bottom = std::max<LONG>(rect.bottom, r.y);
}

RT_TEMPLATE
void RT::add_runlen(LONG xs, LONG xe, LONG y) {
    using C = typename R::Coord;
    Run r{};
    r.xs = static_cast<C>(xs);
    r.xe = static_cast<C>(xe);
    r.y = static_cast<C>(y);
    r.label = 0;
    add_runlen(r);
}

RT_TEMPLATE
LONG RT::make_runlen_one(const unsigned char* line, LONG xs, LONG xe, LONG y) {
    using C = typename R::Coord;
    if (xs < 0 || xs > xe) return static_cast<LONG>(IMP_E_PARAM);
    if (!run) {
        if (!realloc_run(512, 0)) return static_cast<LONG>(IMP_E_NOMEMORY);
        nrun = 0;
    }
    const LONG first = nrun;
    const LONG base = xs & ~31;
    const LONG span = xe - base + 1;
    auto append = [&](LONG s, LONG e) {
        if (nrun >= maxrun && !realloc_run(0, 2.0)) return false;
        Run& r = run[nrun++];
        r.xs = static_cast<C>(base + s);
        r.xe = static_cast<C>(base + e);
        r.y = static_cast<C>(y);
        r.label = 0;
        return true;
    };
    bool black = false;
    LONG start = 0;
    const LONG w0 = xs >> 5, w1 = xe >> 5;
    for (LONG w = w0; w <= w1; ++w) {
        uint32_t bits = barimage::loadWord(line + 4 * static_cast<ptrdiff_t>(w));
        if (w == w0) bits &= 0xFFFFFFFFu >> (xs & 31);
        if (bits == (black ? 0xFFFFFFFFu : 0u)) continue;  // the whole word keeps the colour
        const LONG offset = (w - w0) * 32;
        int pos = 0;
        while (pos < 32) {
            // Length of the current colour from pos.
            const uint32_t v = (black ? ~bits : bits) << pos;
            const int len = v ? __builtin_clz(v) : 32;
            if (pos + len >= 32) break;
            pos += len;
            if (!black) {
                start = offset + pos;
                if (start > span - 1) goto done;  // the run would start after xe
            } else if (!append(start, offset + pos - 1)) {
                return static_cast<LONG>(IMP_E_NOMEMORY);
            }
            black = !black;
        }
    }
    if (black) {
        if (!append(start, xe - base)) return static_cast<LONG>(IMP_E_NOMEMORY);
        return 0;
    }
done:
    // A run that stopped inside the last word after xe ends at xe.
    if (nrun > first && run[nrun - 1].xe > xe) run[nrun - 1].xe = static_cast<C>(xe);
    return 0;
}

RT_TEMPLATE
LONG RT::make_runlen(const IMP_IMAGE* image, const RECT* r) {
    delete_region();
    delete_label();
    delete_run(0);
    RECT area;
    if (CImpImage::checkRect(image, r, &area) != 0) return static_cast<LONG>(IMP_E_PARAM);
    rnp = barimage::runlen::Calloc<Ptr>(static_cast<size_t>(area.bottom - area.top + 2));
    if (!rnp) return static_cast<LONG>(IMP_E_NOMEMORY);
    rect = area;
    std::vector<LONG> starts(static_cast<size_t>(area.bottom - area.top + 2));
    for (LONG y = area.top; y <= area.bottom; ++y) {
        starts[static_cast<size_t>(y - area.top)] = nrun;
        const LONG status = make_runlen_one(image->data + static_cast<ptrdiff_t>(y) * image->xbyte, area.left,
                                            area.right, y);
        if (status) {
            delete_run(0);
            return status;
        }
    }
    starts.back() = nrun;
    for (size_t i = 0; i + 1 < starts.size(); ++i) rnp[i] = Ptr{run + starts[i], starts[i + 1] - starts[i]};
    return 0;
}

RT_TEMPLATE
Self& RT::Build(const IMP_IMAGE* image, const RECT* r) {
    if (!image || !image->data) barimage::runlen::Raise<R>(IMP_E_PARAM, __LINE__, "build");
    if (const LONG status = make_runlen(image, r)) barimage::runlen::Raise<R>(static_cast<DWORD>(status), __LINE__, "build");
    return static_cast<Self&>(*this);
}

RT_TEMPLATE
Self& RT::OneLine(const unsigned char* line, LONG xs, LONG xe, LONG y, int append) {
    if (!line || xs > xe || xs < 0) barimage::runlen::Raise<R>(IMP_E_PARAM, __LINE__, "build");
    if (!append) Delete(0);
    if (const LONG status = make_runlen_one(line, xs, xe, y))
        barimage::runlen::Raise<R>(static_cast<DWORD>(status), __LINE__, "build");
    return static_cast<Self&>(*this);
}

RT_TEMPLATE
LONG RT::make_vrunlen_one(const IMP_IMAGE* image, LONG first, LONG last, LONG column) {
    using C = typename R::Coord;
    if (!run) {
        if (!realloc_run(512, 0)) return static_cast<LONG>(IMP_E_NOMEMORY);
        nrun = 0;
    }
    const unsigned mask = 0x80u >> (column & 7);
    const unsigned char* p = image->data + column / 8;
    LONG a = -1;
    for (LONG y = first; y <= last + 1; ++y) {
        const bool black = y <= last && (p[static_cast<ptrdiff_t>(y) * image->xbyte] & mask);
        if (black && a < 0) a = y;
        if (!black && a >= 0) {
            if (nrun >= maxrun && !realloc_run(512, 0)) return static_cast<LONG>(IMP_E_NOMEMORY);
            Run& r = run[nrun++];
            r.xs = static_cast<C>(a);
            r.xe = static_cast<C>(y - 1);
            r.y = static_cast<C>(column);
            r.label = 0;
            a = -1;
        }
    }
    return 0;
}

RT_TEMPLATE
Self& RT::OneLineY(const IMP_IMAGE* image, LONG first, LONG last, LONG column, int append) {
    if (!image || !image->data || first < 0 || first > last || last >= image->ysize || column < 0 ||
        column >= image->xsize)
        barimage::runlen::Raise<R>(IMP_E_PARAM, __LINE__, "vertical");
    if (!append) Delete(0);
    if (const LONG status = make_vrunlen_one(image, first, last, column))
        barimage::runlen::Raise<R>(static_cast<DWORD>(status), __LINE__, "vertical");
    return static_cast<Self&>(*this);
}

RT_TEMPLATE
void RT::make_rnp(int sort) {
    std::free(rnp);
    rnp = nullptr;
    if (nrun <= 0) return;
    if (sort) {
        bool ordered = true;
        for (LONG i = 1; i < nrun && ordered; ++i)
            ordered = run[i].y > run[i - 1].y || (run[i].y == run[i - 1].y && run[i - 1].xe < run[i].xs);
        if (!ordered)
            std::sort(run, run + nrun, [](const Run& a, const Run& b) { return a.y != b.y ? a.y < b.y : a.xs < b.xs; });
    }
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) {
        rect.top = run[0].y;
        rect.bottom = run[nrun - 1].y;
        rect.left = 0;
        LONG right = run[0].xe;
        for (LONG i = 1; i < nrun; ++i) right = std::max<LONG>(right, run[i].xe);
        rect.right = right;
    }
    const LONG lines = rect.bottom - rect.top + 1;
    rnp = barimage::runlen::Calloc<Ptr>(static_cast<size_t>(lines < 0 ? 1 : lines + 1));
    if (!rnp) barimage::runlen::Raise<R>(IMP_E_NOMEMORY, __LINE__, "copy");
    if (lines < 0) return;
    rnp[lines].n = nrun;
    for (LONG i = 0; i < nrun; ++i) {
        const LONG line = run[i].y - rect.top;
        if (line < 0 || line >= lines) continue;  // outside the lines the index covers
        Ptr& e = rnp[line];
        if (!e.run) e.run = run + i;
        ++e.n;
    }
}

namespace barimage::runlen {

// The gap walk over the runs of one line: a run starting within reach of the
// current one extends it, any other becomes the next kept run.
template <class Run, class Joins>
void JoinLine(Run* runs, LONG* count, Joins joins) {
    if (*count < 2) return;
    LONG c = 0;
    for (LONG i = 1; i < *count; ++i) {
        if (joins(runs[c], runs[i]))
            runs[c].xe = runs[i].xe;
        else
            runs[++c] = runs[i];
    }
    *count = c + 1;
}

}  // namespace barimage::runlen

RT_TEMPLATE
Self& RT::Connect(LONG gap, Run* runs, LONG* count) {
    auto joins = [gap](const Run& c, const Run& r) { return r.xs - c.xe <= gap; };
    if (runs && count) {
        if (gap > 0) barimage::runlen::JoinLine(runs, count, joins);
        return static_cast<Self&>(*this);
    }
    if (!rnp) barimage::runlen::Raise<R>(IMP_E_PARAM, __LINE__, "connect");
    if (gap <= 0) return static_cast<Self&>(*this);
    for (LONG i = 0; i <= rect.bottom - rect.top; ++i)
        if (rnp[i].run) barimage::runlen::JoinLine(rnp[i].run, &rnp[i].n, joins);
    return static_cast<Self&>(*this);
}

RT_TEMPLATE
Self& RT::Labeling() {
    using barimage::runlen::Raise;
    if (!run) Raise<R>(IMP_E_PARAM, __LINE__, "label");
    if (!rnp) make_rnp(1);
    delete_label();
    if (nrun <= 0 || !rnp) return static_cast<Self&>(*this);
    link = barimage::runlen::Calloc<Link>(static_cast<size_t>(nrun));
    if (!link) Raise<R>(IMP_E_NOMEMORY, __LINE__, "label");
    const LONG lines = rect.bottom - rect.top + 1;
    // Numbering: the runs reachable through the index, line by line.
    LONG k = 0;
    for (LONG i = 0; i < lines; ++i)
        for (LONG j = 0; j < rnp[i].n; ++j) {
            Run* r = rnp[i].run + j;
            link[k] = Link{nullptr, nullptr, r};
            r->label = k++;
        }
    // Last link of each head's list, so that joining lists stays linear.
    std::vector<Link*> tail(static_cast<size_t>(k));
    for (LONG i = 0; i < k; ++i) tail[static_cast<size_t>(i)] = link + i;
    for (LONG i = 0; i + 1 < lines; ++i) {
        const Ptr& upper = rnp[i];
        const Ptr& lower = rnp[i + 1];
        if (upper.n == 0 || lower.n == 0) continue;
        LONG s = 0;
        for (LONG j = 0; j < lower.n; ++j) {
            const Run& c = lower.run[j];
            Link* cl = link + c.label;
            LONG u = s;
            bool touched = false;
            for (; u < upper.n; ++u) {
                const Run& up = upper.run[u];
                if (up.xe < c.xs - 1) continue;
                if (up.xs > c.xe + 1) break;
                touched = true;
                Link* p = link + up.label;
                while (p->root) {
                    Link* next = p->root;
                    p->root = cl;
                    p = next;
                }
                if (p != cl) {
                    tail[static_cast<size_t>(cl - link)]->next = p;
                    tail[static_cast<size_t>(cl - link)] = tail[static_cast<size_t>(p - link)];
                    p->root = cl;
                }
            }
            if (u >= upper.n && !touched) break;
            if (u > 0) s = u - 1;
        }
    }
    // Labels in the order of their head links.
    LONG room = 256;
    label = barimage::runlen::Calloc<Label>(static_cast<size_t>(room));
    if (!label) {
        delete_label();
        Raise<R>(IMP_E_NOMEMORY, __LINE__, "label");
    }
    for (LONG i = 0; i < k; ++i) {
        if (link[i].root) continue;
        if (nlabel == room) {
            void* p = std::realloc(label, sizeof(Label) * static_cast<size_t>(room + 256));
            if (!p) {
                delete_label();
                Raise<R>(IMP_E_NOMEMORY, __LINE__, "label");
            }
            label = static_cast<Label*>(p);
            room += 256;
        }
        Label& l = label[nlabel++];
        l.rect = RECT{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        l.area = 0;
        l.list = link + i;
        l.flag = 0;
        for (const Link* p = link + i; p; p = p->next) {
            const Run& r = *p->run;
            l.rect.left = std::min<LONG>(l.rect.left, r.xs);
            l.rect.top = std::min<LONG>(l.rect.top, r.y);
            l.rect.right = std::max<LONG>(l.rect.right, r.xe);
            l.rect.bottom = std::max<LONG>(l.rect.bottom, r.y);
            l.area += r.xe - r.xs + 1;
        }
    }
    return static_cast<Self&>(*this);
}

#undef RT
#undef RT_TEMPLATE
