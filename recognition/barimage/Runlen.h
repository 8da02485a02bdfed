// Run-length tables of 1-bit images: CRunlen32 (32-bit coordinates) and its
// twin CRunlen (16-bit coordinates). A table holds the horizontal runs of
// black pixels, an index by line, 8-connected components (labels) and a
// polygon region; other modules read the members in place. Failures raise
// CImpException. A table is used by one thread at a time.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Types.h"
#include "recognition/barimage/BarimageApi.h"

struct IMP_IMAGE;
class CImpImage;

// One run: first and last x (inclusive), line, and a work number.
struct RUNLENGTH32 {
    LONG xs;
    LONG xe;
    LONG y;
    LONG label;
};
struct RUNLENGTH {
    SHORT xs;
    SHORT xe;
    SHORT y;
    LONG label;
};

// One line of the index: its first run and the number of runs.
struct RUNLENPTR32 {
    RUNLENGTH32* run;
    LONG n;
};
struct RUNLENPTR {
    RUNLENGTH* run;
    LONG n;
};

// One link per run after labelling: root null marks a component's head.
struct RUNLINK32 {
    RUNLINK32* root;
    RUNLINK32* next;
    RUNLENGTH32* run;
};
struct RUNLINK {
    RUNLINK* root;
    RUNLINK* next;
    RUNLENGTH* run;
};

// One component: inclusive bounding rectangle, pixel count, run list and
// flag (bit 0: it meets the region).
struct RUNLABEL32 {
    RECT rect;
    LONG area;
    RUNLINK32* list;
    LONG flag;
};
struct RUNLABEL {
    RECT rect;
    LONG area;
    RUNLINK* list;
    LONG flag;
};

// The polygon region: first and last line, least and greatest x, then one
// inclusive span per line from ymin to ymax.
struct RUNSPAN32 {
    LONG xl;
    LONG xr;
};
struct RUNREGION32 {
    LONG ymin;
    LONG ymax;
    LONG xmin;
    LONG xmax;
    RUNSPAN32 span[1];
};
struct RUNSPAN {
    SHORT xl;
    SHORT xr;
};
struct RUNREGION {
    SHORT ymin;
    SHORT ymax;
    SHORT xmin;
    SHORT xmax;
    RUNSPAN span[1];
};

// A run clipped to the region span of its line.
struct RUNXPOS {
    LONG x0;
    LONG x1;
};

struct BARIMAGE_API Runlen32Records {
    using Run = RUNLENGTH32;
    using Ptr = RUNLENPTR32;
    using Link = RUNLINK32;
    using Label = RUNLABEL32;
    using Region = RUNREGION32;
    using Span = RUNSPAN32;
    using Coord = LONG;
};
struct BARIMAGE_API Runlen16Records {
    using Run = RUNLENGTH;
    using Ptr = RUNLENPTR;
    using Link = RUNLINK;
    using Label = RUNLABEL;
    using Region = RUNREGION;
    using Span = RUNSPAN;
    using Coord = SHORT;
};

// The members and operations both tables share; Self is the table class.
template <class Self, class R>
class BARIMAGE_API RunlenTable {
public:
    using Run = typename R::Run;
    using Ptr = typename R::Ptr;
    using Link = typename R::Link;
    using Label = typename R::Label;
    using Region = typename R::Region;

    Run* run = nullptr;        // maxrun slots, nrun in use
    Ptr* rnp = nullptr;        // one entry per line from rect.top to rect.bottom, plus one
    Label* label = nullptr;    // nlabel in use
    Link* link = nullptr;      // one per run
    RECT rect{0, 0, 0, 0};     // inclusive
    LONG nrun = 0;
    LONG nlabel = 0;
    Region* region = nullptr;
    LONG maxrun = 0;

    RunlenTable() = default;
    // Deep copy (the region is not copied). IMP_E_SELECTOR for inconsistent
    // counts, IMP_E_NOMEMORY when memory is short.
    RunlenTable(const RunlenTable& other);
    // A table holding one component's runs, sorted and indexed, as label 0.
    explicit RunlenTable(const Label& component);
    ~RunlenTable();
    Self& operator=(const RunlenTable& other);
    Self& operator=(const Label& component);
    Self& Copy(const Label& component);

    // Frees region, labels, links and index; with all also the runs.
    Self& Delete(int all);
    Self& swap(RunlenTable& other);
    // Moves runs, rect and labels; the index stays relative to rect.top.
    Self& Offset(LONG dx, LONG dy);

    // The runs of a 1-bit image inside the inclusive rectangle (null: all),
    // indexed by line.
    Self& Build(const IMP_IMAGE* image, const RECT* rect);
    // The runs of one packed line between xs and xe on line y, appended
    // (append nonzero) or replacing the table's runs.
    Self& OneLine(const unsigned char* line, LONG xs, LONG xe, LONG y, int append);
    // The vertical runs of one column from line first to line last, stored
    // transposed: xs and xe are lines, y is the column.
    Self& OneLineY(const IMP_IMAGE* image, LONG first, LONG last, LONG column, int append);
    // Joins runs of a line separated by fewer than gap white pixels: the
    // given runs of one line, or every line of the index.
    Self& Connect(LONG gap, Run* runs, LONG* count);
    // 8-connected components with their run lists.
    Self& Labeling();

    // The widest and the tallest label (flagged: only labels with flag bit 0).
    Self& MaxLabel(LONG& width, LONG& height, int flagged);
    // Centroid of one label's runs, rounded; (0, 0) for no pixels.
    POINT Centroid(LONG number) const;
    // The region of a polygon of 3 to 32 corners: one span per line, the
    // exact row extent of a convex polygon.
    Self& CreateRegion(const POINT* points, LONG count);
    // Sets flag bit 0 of the labels that meet the region, clears the others.
    Self& LblInRegion();
    // Black pixels inside the region: of all runs, or of one label (with the
    // rectangle of its pixels inside). The first form sets each run's label
    // field to its clipped piece's index (-1: outside).
    LONG CountInRegion();
    LONG CountInRegion(LONG number, RECT* inside);
    // Centroid of all runs, or (useRegion) of their pieces inside the
    // region; count receives the pixel count when not null.
    POINT CentroidRegion(LONG* count, int useRegion);
    // Black pixels of all runs.
    LONG Count() const;
    // Bounding rectangle of a table's runs, or of a run array.
    static RECT RectRegion(const RunlenTable& table);
    static RECT RectRegion(const Run* runs, LONG count);
    // Transposes the table: the old columns become the lines.
    Self& Rotate();

    // Draws runs: set / value nonzero draws black on 1-bit images; on 8- and
    // 24-bit images value is the pixel (a byte, 0xRRGGBB). A run lands at
    // x - origin.x on line y - origin.y (null origin: 0, 0), clipped to the
    // image; lines outside the image are left out.
    static void Draw(unsigned char* line, LONG width, const Run& run, int set);
    static void Draw(unsigned char* line, LONG width, LONG bitcnt, const Run& run, LONG value);
    void Draw(IMP_IMAGE* image, const Label* component, const POINT* origin, int set) const;
    void Draw(CImpImage& image, const Label* component, LONG value, const POINT* origin) const;
    void Draw(IMP_IMAGE* image, const POINT* origin, int set) const;
    void Draw(CImpImage& image, LONG value, const POINT* origin) const;

private:
    LONG make_runlen(const IMP_IMAGE* image, const RECT* rect);
    LONG make_runlen_one(const unsigned char* line, LONG xs, LONG xe, LONG y);
    LONG make_vrunlen_one(const IMP_IMAGE* image, LONG first, LONG last, LONG column);
    void add_runlen(const Run& r);
    void add_runlen(LONG xs, LONG xe, LONG y);
    void make_rnp(int sort);
    int realloc_run(LONG grow, double factor);
    void delete_run(int all);
    void delete_label();
    void delete_region();
    void copy_from(const RunlenTable& other);
    void from_label(const Label& component);
    template <class Visit>
    void clip_to_region(Visit visit);
    template <class Put>
    void walk_lines(LONG height, const POINT* origin, Put put) const;
    const char* unit(const char* name) const;
};

class BARIMAGE_API CRunlen32 : public RunlenTable<CRunlen32, Runlen32Records> {
public:
    using RunlenTable::RunlenTable;
    using RunlenTable::operator=;
    CRunlen32() = default;
    CRunlen32(const CRunlen32& other) = default;
    CRunlen32& operator=(const CRunlen32& other) { return RunlenTable::operator=(other); }
};

class BARIMAGE_API CRunlen : public RunlenTable<CRunlen, Runlen16Records> {
public:
    using RunlenTable::RunlenTable;
    using RunlenTable::operator=;
    CRunlen() = default;
    CRunlen(const CRunlen& other) = default;
    CRunlen& operator=(const CRunlen& other) { return RunlenTable::operator=(other); }
};

extern template class RunlenTable<CRunlen32, Runlen32Records>;
extern template class RunlenTable<CRunlen, Runlen16Records>;

// Static functions over CRunlen32 data.
class BARIMAGE_API CImpRunlen {
public:
    // Merges runs of one line separated by at most gap white pixels; count
    // becomes the number kept.
    static void ConnectRun(RUNLENGTH32* runs, LONG* count, LONG gap);
    // The first label (in label order) with a run that holds the point, or null.
    static RUNLABEL32* GetPointLabel(const CRunlen32& table, POINT point);
};
