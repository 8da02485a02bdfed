/*
 * Draws business forms on a one-bit page from a seed and keeps the truth of what it drew, writes
 * the definition files that describe the same fields, and scores the regions read back against
 * that truth. MakeFieldForm builds a Form, hands it to the drawing function of the layout and
 * moves the finished page and fields out. The definition texts and the scoring both lean on the
 * order of the Key enum: fields, words and result regions are matched by a key's number. Printed
 * and read text pass through the same folding before they are compared, so width, spaces and kinds
 * of dash do not count. ScoreForm walks the blocks of a document itself, while ScoreWords works on
 * the plain copies that Regions takes.
 */
#include "ocr/KeyWord/tests/FieldForms.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>

namespace fieldtest {
namespace {

using ocrtest::InkBox;

// The truth of a value from the ink of its characters: all of it, and its
// characters but its commas (a sum's regions hold its digits; the commas
// reach below them).
void SetValueInk(Field& f, const std::vector<InkBox>& boxes) {
    // Both boxes start empty, so a second call does not grow an old truth. `f.value` must be set
    // before the call: it tells which box belongs to a comma.
    f.box = f.ink = InkBox{};
    for (size_t i = 0; i < boxes.size() && i < f.value.size(); ++i) {
        f.ink.Add(boxes[i]);
        // For "9,703" `ink` spans all five characters, while `box` spans 9, 7, 0 and 3 and so ends
        // higher, at the foot of the digits.
        if (f.value[i] != U',') f.box.Add(boxes[i]);
    }
}

// The truth of a label from the ink of its characters (a separator after
// it aside).
void SetLabelInk(Field& f, const std::u32string& label, const std::vector<InkBox>& boxes) {
    f.label = InkBox{};
    // The boxes come one per character of label and separator together. For "ORDER" drawn as
    // "ORDER:" the loop stops after five of the six boxes, and the colon stays out of the truth.
    for (size_t i = 0; i < boxes.size() && i < label.size(); ++i) f.label.Add(boxes[i]);
}

// Widens byte by byte, which gives the right code points for ASCII only; Japanese text has to be
// written as a U"" literal instead.
std::u32string Ascii(const std::string& s) { return std::u32string(s.begin(), s.end()); }

// A sum with thousands commas, 3 to 7 digits.
std::u32string Amount(std::mt19937& rng) {
    // With three digits the sum has no comma, with four to six it has one, with seven two. The
    // first digit is drawn from 1 to 9, so the number keeps its full length.
    const int digits = std::uniform_int_distribution<int>(3, 7)(rng);
    std::string d = std::to_string(std::uniform_int_distribution<int>(1, 9)(rng));
    for (int i = 1; i < digits; ++i) d += static_cast<char>('0' + rng() % 10);
    std::string out;
    for (size_t i = 0; i < d.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three. For "9703" that
        // is at i = 1, with three left, giving "9,703". The test of `i` keeps a six-digit sum from
        // starting with a comma.
        if (i && (d.size() - i) % 3 == 0) out += ',';
        out += d[i];
    }
    return Ascii(out);
}

std::u32string Digits(std::mt19937& rng, int lo, int hi) {
    // `lo` and `hi` are both included, and the first digit is not zero, so the text has exactly n
    // digits.
    const int n = std::uniform_int_distribution<int>(lo, hi)(rng);
    std::string d = std::to_string(std::uniform_int_distribution<int>(1, 9)(rng));
    for (int i = 1; i < n; ++i) d += static_cast<char>('0' + rng() % 10);
    return Ascii(d);
}

std::u32string Phone(std::mt19937& rng) {
    // A zero is put before two random digits and the first two characters are kept: "52" becomes
    // "052" and then "05". The whole number has the shape "05-2016-9284".
    return Digits(rng, 2, 2).insert(0, U"0").substr(0, 2) + U"-" + Digits(rng, 4, 4) + U"-" + Digits(rng, 4, 4);
}

std::u32string DateJa(std::mt19937& rng) {
    // The years run from 2020 to 2026, and the day stops at 28 so that the date exists in every
    // month. Month and day are printed without leading zeros, as in 2025年8月2日.
    const int y = 2020 + static_cast<int>(rng() % 7), m = 1 + static_cast<int>(rng() % 12), d = 1 + static_cast<int>(rng() % 28);
    return Ascii(std::to_string(y)) + U"年" + Ascii(std::to_string(m)) + U"月" + Ascii(std::to_string(d)) + U"日";
}

// The English companies the forms print and the definitions list.
constexpr const char32_t* kCompanies[] = {U"Eastfield Instruments", U"Marlow Optics Limited", U"Brightwater Supplies",
                                          U"Kingsbridge Paper Mills"};
// Taken from the array, so a name added there is both drawn by the forms and counted in the
// definitions.
constexpr int kCompanyCount = static_cast<int>(sizeof kCompanies / sizeof kCompanies[0]);

// Month and day are padded to two digits, so the date has ten characters, as in 2025-08-02, and
// fits the buffer with its end.
std::u32string DateEn(std::mt19937& rng) {
    char b[16];
    std::snprintf(b, sizeof b, "%d-%02d-%02d", 2020 + static_cast<int>(rng() % 7), 1 + static_cast<int>(rng() % 12),
                  1 + static_cast<int>(rng() % 28));
    return Ascii(b);
}

// How a label and its value stand.
enum class Place { Right, Below, Cell };

// A page being drawn from top to bottom. `top_` is the cursor that the drawing methods share: each
// one draws at it and moves it down, so the order of the calls is the order on the page. The
// random numbers come from one stream, so an added or moved draw changes what follows it on the
// form for the same seed.
class Form {
public:
    // The layout goes into the random seed along with `seed`, so that seed 1 gives different
    // numbers on different layouts, yet the same layout and seed repeat the same choices.
    Form(Layout layout, uint32_t seed, const ocrtest::PageDrawer& drawer, double points, int dpi)
        : drawer_(drawer), points_(points), rng_(seed * 7919u + static_cast<uint32_t>(layout) * 104729u + 17u) {
        form_.layout = layout;
        form_.seed = seed;
        ocrtest::DrawnPage& p = form_.page;
        p.dpi = dpi;
        // A4 in inches: at 300 dpi the page is about 2481 by 3507 pixels.
        p.width = static_cast<int>(8.27 * dpi);
        p.height = static_cast<int>(11.69 * dpi);
        // One bit per pixel, with rows filled up to whole 32-bit words: a width of 2481 takes 78
        // words, or 312 bytes.
        p.row_bytes = (p.width + 31) / 32 * 4;
        p.bits.assign(static_cast<size_t>(p.row_bytes) * p.height, 0);
        // Fields are added in key order, the undrawn ones too, so that `fields[key]` is the field
        // of that key. Labelled, Bare, Table and the scoring index them this way.
        for (int k = 0; k < kKeyCount; ++k) {
            Field f;
            f.key = static_cast<Key>(k);
            f.drawable = Draws(layout, f.key);
            form_.fields.push_back(f);
        }
        // The type size in pixels, rounded: 11 points at 300 dpi are 45.8, so 46. Distances on the
        // page are counted in this unit.
        em_ = static_cast<int>(points * dpi / 72 + 0.5);
        // The left margin is two to just under six em, the top margin two to just under four. At
        // an em of 46 the left one lies between 92 and 275 pixels.
        left_ = em_ * 2 + static_cast<int>(rng_() % static_cast<uint32_t>(em_ * 4));
        top_ = em_ * 2 + static_cast<int>(rng_() % static_cast<uint32_t>(em_ * 2));
        // The thickness of the table rules, 3 pixels at 300 dpi and not under 2 at low
        // resolutions.
        rule_ = std::max(2, dpi / 100);
    }

    std::mt19937& rng() { return rng_; }
    // A number in [0, n).
    int Roll(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
    int em() const { return em_; }
    int left() const { return left_; }
    int& y() { return top_; }
    // Whether a field is drawn: four in five are, and the first asked of a
    // form always is (so no page is without fields).
    bool Keep() {
        // The first call returns true through `!any_` and takes no number from the stream. Later
        // calls take one each, so the order in which a layout asks for its fields matters twice:
        // for which one is certain and for the numbers after it.
        const bool keep = !any_ || rng_() % 5 != 0;
        any_ = any_ || keep;
        return keep;
    }

    // A line of text at x on the current line; the line advances.
    void Text(int x, const std::u32string& text, double scale = 1.0) {
        // Text drawn here leaves no truth behind: it is the surroundings in which a label or value
        // must not be found.
        drawer_.Put(form_.page, x, top_, text, points_ * scale);
        // The line grows with the type: at an em of 46 a title at scale 1.4 moves the cursor by
        // 128 pixels, plain text by 92.
        top_ += static_cast<int>(em_ * 2 * scale);
    }
    // Counted in lines of unscaled text, so Skip(1) takes the same height as a line drawn at scale
    // 1.
    void Skip(double lines) { top_ += static_cast<int>(em_ * 2 * lines); }

    // A label and its value, placed as asked; the value's truth kept.
    void Labelled(Key key, const std::u32string& label, const std::u32string& value, Place place, int x,
                  const std::u32string& separator = U"") {
        // `key` must be one that Draws lists for the layout, as ScoreForm tells a field left out
        // by chance from one the layout lacks by that table.
        Field& f = form_.fields[static_cast<size_t>(key)];
        f.present = true;
        f.value = value;
        int end = 0;
        // The separator is drawn in one run with the label, so that it stands where type would set
        // it, and `end` then serves as the start of the gap before the value.
        SetLabelInk(f, label, drawer_.Put(form_.page, x, top_, label + separator, points_, &end));
        if (place == Place::Right) {
            // One to four em of white, 46 to 184 pixels at an em of 46, so the pairing cannot
            // count on one fixed distance.
            const int gap = em_ * (1 + static_cast<int>(rng_() % 4));
            SetValueInk(f, drawer_.Put(form_.page, end + gap, top_, value, points_));
            top_ += em_ * 2;
        } else {
            // The value starts at the label's own x on the next line, so the field takes two lines
            // instead of one.
            top_ += em_ * 2;
            SetValueInk(f, drawer_.Put(form_.page, x, top_, value, points_));
            top_ += em_ * 2;
        }
    }
    // A value printed with no label (a date found by its pattern).
    void Bare(Key key, const std::u32string& value, int x) {
        // No label box is set here. ScoreWords therefore finds a date by the ink of its value and
        // not by a label.
        Field& f = form_.fields[static_cast<size_t>(key)];
        f.present = true;
        f.value = value;
        SetValueInk(f, drawer_.Put(form_.page, x, top_, value, points_));
        top_ += em_ * 2;
    }

    // A ruled table of rows of cells at the column edges; a row may carry a
    // field, whose value is in the row's last cell. Rows are given as texts
    // per cell; `keys` has the row's field or -1.
    void Table(const std::vector<int>& edges, const std::vector<std::vector<std::u32string>>& rows,
               const std::vector<int>& keys) {
        // Two and a half em per row: 115 pixels at an em of 46.
        const int height = em_ * 2 + em_ / 2;
        const int y0 = top_;
        ocrtest::DrawnPage& p = form_.page;
        for (size_t r = 0; r < rows.size(); ++r) {
            const int ry = y0 + static_cast<int>(r) * height;
            // Cell c needs the edges c and c + 1, so n columns take n + 1 edges; texts beyond the
            // last column are not drawn.
            for (size_t c = 0; c < rows[r].size() && c + 1 < edges.size(); ++c) {
                // Half an em of white keeps the first character clear of the rule, so that rule
                // and character do not touch.
                const int cx = edges[c] + rule_ + em_ / 2;
                // Centres one em of text between the rules and lifts it by a sixth of an em. With
                // a height of 115, a rule of 3 and an em of 46 the text goes 29 pixels below the
                // row's top.
                const int cy = ry + rule_ + (height - rule_ - em_) / 2 - em_ / 6;
                const std::vector<InkBox> ink = drawer_.Put(p, cx, cy, rows[r][c], points_);
                // The first cell is the label. Header and goods rows carry -1 and leave no truth.
                if (keys[r] >= 0 && c == 0) SetLabelInk(form_.fields[static_cast<size_t>(keys[r])], rows[r][c], ink);
                // The last cell is the value, however many cells lie between: in a total row of
                // "TOTAL", an empty cell and a sum it is the third.
                if (keys[r] >= 0 && c + 1 == rows[r].size()) {
                    Field& f = form_.fields[static_cast<size_t>(keys[r])];
                    f.present = true;
                    f.value = rows[r][c];
                    SetValueInk(f, ink);
                    // The inside of the cell without its rules: with a height of 115 and a rule of
                    // 3 it runs from 3 to 114 below the row's top. The scoring takes a region
                    // anywhere in it, since a table's region need not hug the ink.
                    f.cell.Add(edges[c] + rule_, ry + rule_);
                    f.cell.Add(edges[c + 1] - 1, ry + height - 1);
                }
            }
        }
        const int y1 = y0 + static_cast<int>(rows.size()) * height;
        // One rule more than there are rows, for the bottom edge. The rules are drawn after the
        // text, whose ink boxes are already taken.
        for (size_t r = 0; r <= rows.size(); ++r) {
            const int ry = y0 + static_cast<int>(r) * height;
            // The corners given to Fill belong to the filled area, hence the -1. The horizontal
            // rules run on to the far side of the last vertical one, and the vertical ones to the
            // foot of the last horizontal one, which closes the corner.
            p.Fill(edges.front(), ry, edges.back() + rule_ - 1, ry + rule_ - 1);
        }
        for (int e : edges) p.Fill(e, y0, e + rule_ - 1, y1 + rule_ - 1);
        top_ = y1 + em_ * 2;
    }

    // Moves the page and the fields out, so it is the last call on a Form.
    FieldForm Done() { return std::move(form_); }

private:
    // Held by reference: the drawer has to outlive the Form.
    const ocrtest::PageDrawer& drawer_;
    double points_;
    std::mt19937 rng_;
    FieldForm form_;
    int em_ = 0, left_ = 0, top_ = 0, rule_ = 2;
    // Whether Keep has already granted a field on this form.
    bool any_ = false;
};

template <typename T>
void Shuffle(std::vector<T>& v, std::mt19937& rng) {
    // The standard leaves the exact permutation to the library, so a seed's order of fields is
    // fixed for one library but can differ with another.
    std::shuffle(v.begin(), v.end(), rng);
}

// Free-text invoices: labels with their values to the right, between lines
// of prose.
void Invoice(Form& f, bool japanese) {
    const int x = f.left();
    f.Text(x, japanese ? U"請求書" : U"INVOICE", 1.4);
    f.Text(x, japanese ? U"株式会社北山製作所 御中" : U"Northhill Works Ltd.");
    f.Text(x, japanese ? U"下記の通りご請求申し上げます。" : U"Please find the charges below.");
    f.Skip(0.5);
    // The Japanese form prints its date bare, for the pattern to find, and the English one behind
    // a label. These are two different keys, and a change here has to be made in Draws as well.
    std::vector<Key> keys = {Key::Order, japanese ? Key::Date : Key::Dated, Key::Tax, Key::Total};
    Shuffle(keys, f.rng());
    // Drawn once, so that the labels of one invoice either all have a colon or all have none.
    const std::u32string sep = f.Roll(2) ? U":" : U"";
    for (Key k : keys) {
        // A field left out takes no line: the ones after it move up.
        if (!f.Keep()) continue;
        // Up to just under three em of indent per field, so labels do not line up in a column and
        // the lines do not pass for a table.
        const int at = x + f.Roll(f.em() * 3);
        switch (k) {
        case Key::Order: f.Labelled(k, japanese ? U"注文番号" : U"ORDER", Digits(f.rng(), 5, 8), Place::Right, at, sep); break;
        case Key::Date: f.Bare(k, DateJa(f.rng()), at); break;
        case Key::Dated: f.Labelled(k, U"DATE", DateEn(f.rng()), Place::Right, at, sep); break;
        case Key::Tax: f.Labelled(k, japanese ? U"消費税" : U"TAX", Amount(f.rng()), Place::Right, at, sep); break;
        // Only the total is left for this branch, as `keys` holds no other key.
        default: f.Labelled(k, japanese ? U"合計" : U"TOTAL", Amount(f.rng()), Place::Right, at, sep); break;
        }
    }
    f.Skip(0.5);
    f.Text(x, japanese ? U"お振込みをお願いいたします。" : U"Payment is due within 30 days.");
}

// Order forms: a two-column ruled table of labels and values.
void OrderCells(Form& f, bool japanese) {
    const int x = f.left();
    f.Text(x, japanese ? U"注文書" : U"PURCHASE ORDER", 1.4);
    f.Skip(0.3);
    std::vector<Key> keys = {Key::Order, japanese ? Key::Date : Key::Dated, Key::Total, Key::Tel};
    Shuffle(keys, f.rng());
    std::vector<std::vector<std::u32string>> rows;
    // Runs in step with `rows`: entry i names the field of row i, which is how Table knows whose
    // truth it is drawing.
    std::vector<int> rowKeys;
    for (Key k : keys) {
        if (!f.Keep()) continue;
        std::u32string label, value;
        switch (k) {
        case Key::Order: label = japanese ? U"注文番号" : U"ORDER", value = Digits(f.rng(), 5, 8); break;
        // The date does have a label in this table, but its key is searched by pattern alone, so
        // this word plays no part in the scoring of the pairs.
        case Key::Date: label = U"発行日", value = DateJa(f.rng()); break;
        case Key::Dated: label = U"DATE", value = DateEn(f.rng()); break;
        case Key::Tel: label = U"TEL", value = Phone(f.rng()); break;
        default: label = japanese ? U"合計" : U"TOTAL", value = Amount(f.rng()); break;
        }
        rows.push_back({label, value});
        rowKeys.push_back(static_cast<int>(k));
    }
    const int w1 = f.em() * (7 + f.Roll(3)), w2 = f.em() * (11 + f.Roll(4));
    // There is at least one row here, because Keep grants the first field asked.
    f.Table({x, x + w1, x + w1 + w2}, rows, rowKeys);
    f.Text(x, japanese ? U"以上の通り注文いたします。" : U"Please confirm by return.");
}

// Delivery notes: each value on the line below its label.
void Delivery(Form& f) {
    const int x = f.left();
    f.Text(x, U"納品書", 1.4);
    f.Text(x, U"下記の通り納品いたしました。");
    f.Skip(0.5);
    std::vector<Key> keys = {Key::Order, Key::Date, Key::Total};
    Shuffle(keys, f.rng());
    for (Key k : keys) {
        if (!f.Keep()) continue;
        // The date stands alone here too; only the order number and the total have a label above
        // them.
        if (k == Key::Date)
            f.Bare(k, DateJa(f.rng()), x);
        else if (k == Key::Order)
            f.Labelled(k, U"注文番号", Digits(f.rng(), 5, 8), Place::Below, x);
        else
            f.Labelled(k, U"合計", Amount(f.rng()), Place::Below, x);
        f.Skip(0.3);
    }
}

// List tables: rows of goods with their amounts, the tax and the total in
// the last rows, a date above.
void List(Form& f, bool japanese) {
    const int x = f.left();
    f.Text(x, japanese ? U"明細書" : U"STATEMENT", 1.4);
    if (f.Keep()) {
        if (japanese)
            f.Bare(Key::Date, DateJa(f.rng()), x);
        else
            f.Labelled(Key::Dated, U"DATE", DateEn(f.rng()), Place::Right, x);
    } else {
        f.Skip(1);
    }
    static const std::array<const char32_t*, 6> goodsJa = {U"用紙", U"封筒", U"印刷費", U"送料", U"部品", U"工具"};
    static const std::array<const char32_t*, 6> goodsEn = {U"Paper", U"Envelopes", U"Printing", U"Postage", U"Parts",
                                                          U"Tools"};
    // The column heads are the first row, and their -1 in `keys` keeps them from being taken for a
    // field.
    std::vector<std::vector<std::u32string>> rows = {
        japanese ? std::vector<std::u32string>{U"品名", U"数量", U"金額"}
                 : std::vector<std::u32string>{U"ITEM", U"QTY", U"AMOUNT"}};
    std::vector<int> keys = {-1};
    // Two to five rows of goods. Their amounts look just like the tax and the total, and only the
    // label at the start of the row tells them apart.
    const int n = 2 + f.Roll(4);
    for (int i = 0; i < n; ++i) {
        // A braced list is evaluated from left to right, so name, quantity and amount take their
        // random numbers in that order.
        rows.push_back({japanese ? goodsJa[f.Roll(6)] : goodsEn[f.Roll(6)], Digits(f.rng(), 1, 3), Amount(f.rng())});
        keys.push_back(-1);
    }
    if (f.Keep()) {
        // The empty middle cell is there on purpose: the value stands two columns from its label,
        // and the pairing has to reach across.
        rows.push_back({japanese ? U"消費税" : U"TAX", U"", Amount(f.rng())});
        keys.push_back(static_cast<int>(Key::Tax));
    }
    if (f.Keep()) {
        rows.push_back({japanese ? U"合計" : U"TOTAL", U"", Amount(f.rng())});
        keys.push_back(static_cast<int>(Key::Total));
    }
    const int w1 = f.em() * (8 + f.Roll(3)), w2 = f.em() * 5, w3 = f.em() * (9 + f.Roll(3));
    f.Table({x, x + w1, x + w1 + w2, x + w1 + w2 + w3}, rows, keys);
}

// Cards: a name, a company and the numbers to call.
void Card(Form& f) {
    const int x = f.left();
    f.Text(x, U"東洋精機株式会社");
    f.Text(x, U"営業部 課長");
    f.Text(x + f.em() * 2, U"山田 太郎", 1.5);
    f.Text(x, U"東京都千代田区神田一丁目");
    if (f.Keep()) f.Labelled(Key::Tel, U"TEL", Phone(f.rng()), Place::Right, x);
    // A second number of the same shape as the TEL. It is no field, so a TEL label paired with it
    // counts as wrong.
    f.Text(x, U"FAX " + Phone(f.rng()));
}

// English delivery notes: the supplier's name under the title, the order
// number and the total on the line below their labels, the date to the
// right of its label. Which fields are drawn is asked first, the company
// last (the first field asked is always drawn).
void DeliveryEn(Form& f) {
    const int x = f.left();
    f.Text(x, U"DELIVERY NOTE", 1.4);
    std::vector<Key> keys = {Key::Order, Key::Dated, Key::Total};
    Shuffle(keys, f.rng());
    std::vector<bool> kept;
    // Asked ahead of the drawing because the company stands above the other fields but must be
    // asked after them. `kept` runs in step with the shuffled `keys`.
    for (size_t i = 0; i < keys.size(); ++i) kept.push_back(f.Keep());
    if (f.Keep())
        f.Bare(Key::Company, kCompanies[f.Roll(kCompanyCount)], x);
    else
        f.Skip(1);
    f.Text(x, U"The goods below were delivered today.");
    f.Skip(0.5);
    // Used for the date only; the labels with their value below are printed without a separator.
    const std::u32string sep = f.Roll(2) ? U":" : U"";
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!kept[i]) continue;
        const Key k = keys[i];
        if (k == Key::Dated)
            f.Labelled(k, U"DATE", DateEn(f.rng()), Place::Right, x, sep);
        else if (k == Key::Order)
            f.Labelled(k, U"ORDER", Digits(f.rng(), 5, 8), Place::Below, x);
        else
            f.Labelled(k, U"TOTAL", Amount(f.rng()), Place::Below, x);
        f.Skip(0.3);
    }
    f.Text(x, U"Received in good condition.");
}

// English customer cards: a company, a contact, an address, the numbers to
// call and the day the card was made; the company asked last.
void CardEn(Form& f) {
    const int x = f.left();
    // Declarations in one line are evaluated in order, so the TEL is asked first and is on every
    // card of this layout, while date and company may be left out.
    const bool tel = f.Keep(), dated = f.Keep(), company = f.Keep();
    f.Text(x, U"CUSTOMER CARD", 1.4);
    // Both branches move the cursor by one line, so the text below stands at the same height with
    // or without a company.
    if (company)
        f.Bare(Key::Company, kCompanies[f.Roll(kCompanyCount)], x);
    else
        f.Skip(1);
    f.Text(x + f.em() * 2, U"John Smith", 1.5);
    f.Text(x, U"Purchasing Manager");
    f.Text(x, U"Harbour Road, Leeds");
    const std::u32string sep = f.Roll(2) ? U":" : U"";
    if (tel) f.Labelled(Key::Tel, U"TEL", Phone(f.rng()), Place::Right, x, sep);
    f.Text(x, U"FAX " + Phone(f.rng()));
    if (dated) f.Labelled(Key::Dated, U"DATE", DateEn(f.rng()), Place::Right, x, sep);
}

}  // namespace

// The names follow the order of the Layout enum. They are also printed into the entry headers of
// the match database, so they have to stay ASCII on one line.
const char* LayoutName(Layout layout) {
    static const char* const names[] = {"invoice (Japanese)",
                                        "invoice (English)",
                                        "order form in cells (Japanese)",
                                        "order form in cells (English)",
                                        "delivery note (Japanese)",
                                        "list table (English)",
                                        "list table (Japanese)",
                                        "card (Japanese)",
                                        "delivery note (English)",
                                        "card (English)"};
    return names[static_cast<int>(layout)];
}

bool IsJapanese(Layout layout) {
    // Names the English layouts, so a layout added to the enum counts as Japanese until it is
    // listed here; the tests choose the typeface by this.
    return layout != Layout::InvoiceEn && layout != Layout::OrderCellsEn && layout != Layout::ListEn &&
           layout != Layout::DeliveryEn && layout != Layout::CardEn;
}

// The fields a layout can print, as one bit mask per layout. TEL is the sixth key, so its bit is 1
// << 5 = 32, and the mask of the Japanese card is just that bit. Whether a form really prints a
// field is up to Keep.
bool Draws(Layout layout, Key key) {
    constexpr auto bit = [](Key k) { return 1u << static_cast<int>(k); };
    constexpr unsigned total = bit(Key::Total), tax = bit(Key::Tax), order = bit(Key::Order), date = bit(Key::Date),
                       dated = bit(Key::Dated), tel = bit(Key::Tel), company = bit(Key::Company);
    static constexpr unsigned keys[] = {order | date | tax | total,  order | dated | tax | total,
                                        order | date | total | tel,  order | dated | total | tel,
                                        order | date | total,        dated | tax | total,
                                        date | tax | total,          tel,
                                        order | dated | total | company,
                                        tel | dated | company};
    // Catches a layout added without its mask. It checks the number of masks and not their order,
    // which must follow the enum.
    static_assert(sizeof keys / sizeof keys[0] == kLayoutCount);
    return (keys[static_cast<int>(layout)] & bit(key)) != 0;
}

const char* KeyName(Key key) {
    // In the order of the Key enum. ExtractionWords writes these names into its file as well as
    // the logs showing them.
    static const char* const names[] = {"TOTAL", "TAX", "ORDER", "DATE", "DATED", "TEL", "COMPANY"};
    return names[static_cast<int>(key)];
}

FieldForm MakeFieldForm(Layout layout, uint32_t seed, const ocrtest::PageDrawer& drawer, double points, int dpi) {
    Form f(layout, seed, drawer, points, dpi);
    switch (layout) {
    case Layout::InvoiceJa: Invoice(f, true); break;
    case Layout::InvoiceEn: Invoice(f, false); break;
    case Layout::OrderCellsJa: OrderCells(f, true); break;
    case Layout::OrderCellsEn: OrderCells(f, false); break;
    case Layout::DeliveryJa: Delivery(f); break;
    case Layout::ListEn: List(f, false); break;
    case Layout::ListJa: List(f, true); break;
    case Layout::CardJa: Card(f); break;
    case Layout::DeliveryEn: DeliveryEn(f); break;
    case Layout::CardEn: CardEn(f); break;
    }
    return f.Done();
}

std::string KeywordDefinitions() {
    // Shift_JIS: 合計 8D87 8C76, 消費税 8FC1 94EF 90C5, 注文番号 928D 95B6 94D4 8D86,
    // 年 944E, 月 8C8E, 日 93FA.
    // The company's patterns are its names without their word spaces: a
    // pattern is one token, and the spaces are no characters of the page.
    std::string company = "COMPANY\nnum01\n" + std::to_string(kCompanyCount) + " W\n";
    // The names are plain ASCII, so the cast to char loses nothing.
    for (const char32_t* name : kCompanies) {
        for (const char32_t* c = name; *c; ++c)
            if (*c != U' ') company += static_cast<char>(*c);
        company += '\n';
    }
    company += "0\n0\n0\n";
    // The keys stand in the order of the Key enum, which ScoreForm relies on when it reads the
    // regions back key by key. The count is written by hand and must follow a change of the keys.
    // A hex escape swallows any hex digit after it, so each Shift_JIS run here ends before a
    // newline or a star.
    return "# the keys of the drawn forms\n"
           "7\n"
           "TOTAL\nR\nD2\nnum10\nper10\n0\n2\n\x8d\x87\x8c\x76\nTOTAL\n0\n2\n:\n;\n"
           "TAX\nR\nnum10\nper10\n0\n2\n\x8f\xc1\x94\xef\x90\xc5\nTAX\n0\n2\n:\n;\n"
           "ORDER\nR\nD2\nnum10\n0\n2\n\x92\x8d\x95\xb6\x94\xd4\x8d\x86\nORDER\n0\n2\n:\n;\n"
           "DATE\nR\nnum01\n1 V\n*\x94\x4e*\x8c\x8e*\x93\xfa\n0\n0\n0\n"
           "DATED\nR\nnum10\nhyp10\n0\n1\nDATE\n0\n2\n:\n;\n"
           "TEL\nR\nnum10\nhyp10\n0\n1\nTEL\n0\n1\n:\n" +
           company;
}

// Entry i belongs to key i, which ends the table before the company. A key with items is found by
// its label and takes the value beside it; the date has none and is found by its pattern alone.
// The items must match the labels the layouts print.
const WordKey kWordKeys[kWordKeyCount] = {
    {{"合計", "TOTAL"}, "*", {"num1", "per1", "min3"}},
    {{"消費税", "TAX"}, "*", {"num1", "per1", "min3"}},
    {{"注文番号", "ORDER"}, "*", {"num1", "min3"}},
    {{}, "*年*月*日", {"num1"}},
    {{"DATE"}, "*", {"num1", "hyp1", "min3"}},
    {{"TEL"}, "*", {"num1", "hyp1", "min3"}},
};

namespace {

// UTF-8 text in Shift_JIS (CP932); empty when it cannot be converted.
std::string Cp932(const char* utf8) {
    // Kanji take three bytes in UTF-8 and two in Shift_JIS, so twice the input leaves ample room.
    std::string in(utf8), out(in.size() * 2 + 4, '\0');
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    char* from = in.data();
    char* to = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    // Only -1 means failure; other results count the characters converted without a way back and
    // are accepted.
    const size_t done = iconv(cd, &from, &inLeft, &to, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1)) return {};
    // `outLeft` is the part not written. The six UTF-8 bytes of 合計 give a buffer of 16, of which
    // 12 stay free, so the text is 4 bytes long.
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

// Writes one set of words in either of two formats, which lets a test ask for equal regions from
// both. Whatever is added to kWordKeys has to go into both forms.
std::string ExtractionWords(bool second) {
    const std::string count = std::to_string(kWordKeyCount) + "\n";
    std::string out = second ? "# the fields of the drawn forms\nV2\n\n" + count : "# the fields of the drawn forms\n" + count;
    for (int k = 0; k < kWordKeyCount; ++k) {
        const WordKey& w = kWordKeys[k];
        // The number of kinds and then one per line; the block is the same in both formats.
        std::string kinds = std::to_string(w.kinds.size()) + "\n";
        for (const char* kind : w.kinds) kinds += std::string(kind) + "\n";
        const std::string name = KeyName(static_cast<Key>(k));
        // The line with the semicolon repeats the name for a human reader. The count of items
        // follows, which is 0 for the date, with no item lines after it.
        out += "; " + name + "\n" + name + "\n" + std::to_string(w.items.size()) + "\n";
        for (const char* item : w.items) out += Cp932(item) + "\n";
        const std::string pattern = Cp932(w.pattern) + "\n";
        // Here the first 0 stands between the pattern and the kinds. In the second format it comes
        // before the pattern's count, and the key without items gets its extra h1 line there.
        if (!second)
            out += "1\n" + pattern + "0\n" + kinds + "0\n";
        else if (w.items.empty())
            out += "0\nh1\n1\n" + pattern + kinds + "0\n";
        else
            out += "0\n1\n" + pattern + kinds + "0\n";
    }
    return out;
}

// Brings text to one form for comparing, as UTF-8. Truth and reading both go through it, so a
// difference it removes is not counted as a misreading.
std::string Folded(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        // Full-width １ is U+FF11, and less 0xFEE0 it is 0x31, the plain 1. This comes before the
        // tests below, so that a full-width hyphen ends up as the plain one too.
        if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;  // full-width ASCII
        // Minus, hyphen and horizontal bar look alike in print, so a phone number compares equal
        // whichever of them was read.
        if (c == 0x2212 || c == 0x2010 || c == 0x2015) c = U'-';
        if (c == U' ' || c == 0x3000) continue;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6)), out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Three bytes reach up to U+FFFF, which covers all that Shift_JIS can give: 年, U+5E74,
            // becomes E5 B9 B4.
            out += static_cast<char>(0xE0 | (c >> 12)), out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string FoldedCodes(const uint16_t* codes, size_t count) {
    std::string sjis;
    for (size_t i = 0; i < count; ++i) {
        // A code above 0xFF is a two-byte character with its lead byte on top: 0x944E becomes 94
        // 4E. Smaller codes are written as one byte.
        if (codes[i] > 0xFF) sjis += static_cast<char>(codes[i] >> 8);
        sjis += static_cast<char>(codes[i] & 0xFF);
    }
    // Each character takes at least one byte, so there are no more code points than bytes and the
    // buffer is large enough.
    std::u32string wide(sjis.size() + 1, 0);
    // Naming the byte order keeps a byte order mark out of the result. The bytes are read in place
    // as char32_t, which asks for a little-endian machine.
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    char* in = sjis.data();
    size_t inLeft = sjis.size(), outLeft = wide.size() * 4;
    char* out = reinterpret_cast<char*>(wide.data());
    // An unreadable code stops the conversion: what came before it stands.
    iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    // `outLeft` counts bytes, four to a code point. Zero codes at the end are dropped next, as
    // they would otherwise count as characters in the comparison.
    wide.resize(wide.size() - outLeft / 4);
    while (!wide.empty() && wide.back() == 0) wide.pop_back();
    return Folded(wide);
}

namespace {

std::string Read(const DocBlock* r) {
    std::vector<uint16_t> codes;
    // Takes the first candidate of each character, the engine's own choice; the others are not
    // looked at.
    for (uint32_t i = 0; i < r->char_count; ++i) codes.push_back(r->chars[i]->result[0]);
    return FoldedCodes(codes.data(), codes.size());
}

std::string NoCommas(std::string s) {
    // Commas are left out on both sides, so "9703" counts as a right reading of "9,703".
    s.erase(std::remove(s.begin(), s.end(), ','), s.end());
    return s;
}

}  // namespace

FieldScore ScoreForm(const FieldForm& form, const DocumentStructure* doc, int tolerance, std::string* log) {
    FieldScore score;
    // The regions come key by key: its labels (kind 8), then as many values
    // (kind 9), one of each when nothing was found; for the date and company
    // patterns their values first, then as many empty labels.
    std::vector<std::vector<const DocBlock*>> values(kKeyCount);
    uint32_t at = 0;
    // Without a document or root there are no blocks: nothing is found, and the order counts as
    // kept.
    const uint32_t n = doc && doc->root ? doc->root->block_count : 0;
    for (int k = 0; k < kKeyCount; ++k) {
        // These two keys have no label to search for, so their values come before the empty
        // labels.
        const bool datePattern = static_cast<Key>(k) == Key::Date || static_cast<Key>(k) == Key::Company;
        const uint32_t lead = datePattern ? 9 : 8;
        uint32_t count = 0;
        // Counts the run of regions that opens a key. Two labels give a count of 2, and the loop
        // below then takes at most two values.
        while (at < n && doc->root->blocks[at]->kind == lead) {
            if (lead == 9) values[static_cast<size_t>(k)].push_back(doc->root->blocks[at]);
            ++at, ++count;
        }
        // The limit by count matters where keys meet: the values of the order number are followed
        // directly by those of the date pattern, which have the same kind.
        for (uint32_t i = 0; i < count && at < n && doc->root->blocks[at]->kind != lead; ++i, ++at)
            if (lead == 8) values[static_cast<size_t>(k)].push_back(doc->root->blocks[at]);
    }
    // A region of an unexpected kind or out of turn stops the walk early and leaves blocks over.
    score.ordered = at == n;
    char line[256];
    for (const Field& f : form.fields) {
        const std::vector<const DocBlock*>& v = values[static_cast<size_t>(f.key)];
        const DocBlock* found = nullptr;
        // The first value with characters is the one judged; further finds for the same key are
        // not scored.
        for (const DocBlock* b : v)
            if (b->char_count) {
                found = b;
                break;
            }
        const std::string got = found ? Read(found) : std::string();
        // Kept apart from the fields left out by chance: here the layout has no such field at all,
        // and a filled region was taken from other text.
        if (!f.present && !f.drawable) {
            ++score.undrawn;
            score.undrawnEmpty += found == nullptr;
            if (found && log) {
                std::snprintf(line, sizeof line, "  %s left out, filled with \"%s\" (not on the layout)\n", KeyName(f.key),
                              got.c_str());
                *log += line;
            }
            continue;
        }
        if (!f.present) {
            ++score.leftOut;
            score.leftEmpty += found == nullptr;
            if (found && log) {
                std::snprintf(line, sizeof line, "  %s left out, filled with \"%s\"\n", KeyName(f.key), got.c_str());
                *log += line;
            }
            continue;
        }
        ++score.fields;
        // The text and the place are judged separately, so the score can tell a misreading from a
        // value found in the wrong spot.
        const bool read = found && NoCommas(got) == NoCommas(Folded(f.value));
        bool placed = false;
        if (found) {
            const OcrBox& b = found->box;
            // In a table the region only has to lie within the cell. On open paper its four edges
            // must each be within the tolerance of the ink, measured with the commas if the
            // reading has any.
            if (!f.cell.empty())
                placed = b.x1 >= f.cell.x1 && b.y1 >= f.cell.y1 && b.x2 <= f.cell.x2 && b.y2 <= f.cell.y2;
            else {
                // A region that holds a sum's commas reaches as far as they do.
                const InkBox& ink = got.find(',') != std::string::npos ? f.ink : f.box;
                placed = std::abs(b.x1 - ink.x1) <= tolerance && std::abs(b.y1 - ink.y1) <= tolerance &&
                         std::abs(b.x2 - ink.x2) <= tolerance && std::abs(b.y2 - ink.y2) <= tolerance;
            }
        }
        score.read += read;
        score.placed += placed;
        score.right += read && placed;
        score.misplacedRight += read && !placed;
        // Only fields that fail in text or place are logged, so a form read whole adds no line for
        // its printed fields.
        if (log && !(read && placed)) {
            std::snprintf(line, sizeof line, "  %s \"%s\" read \"%s\"%s\n", KeyName(f.key), Folded(f.value).c_str(),
                          got.c_str(), placed ? "" : (found ? ", off its place" : ", not found"));
            *log += line;
        }
    }
    return score;
}

namespace {

// The database: one entry per layout (its id the layout's number plus one),
// weighted words of its own print.
struct DbEntry {
    Layout layout;
    std::vector<std::pair<int, const char*>> words;  // weight, UTF-8 word
};
// The words are taken from the fixed text of each layout and not from its fields, since Keep may
// leave those out. A change to the wording in a drawing function has to be repeated here.
const DbEntry kDatabase[] = {
    {Layout::InvoiceJa, {{2, "請求書"}, {1, "北山製作所"}, {1, "御中"}, {1, "振込み"}}},
    {Layout::InvoiceEn, {{2, "INVOICE"}, {1, "Northhill"}, {1, "Payment"}}},
    {Layout::OrderCellsJa, {{2, "注文書"}, {1, "以上"}}},
    {Layout::OrderCellsEn, {{2, "PURCHASE"}, {1, "confirm"}}},
    {Layout::DeliveryJa, {{2, "納品書"}, {1, "納品いたしました"}}},
    {Layout::ListEn, {{2, "STATEMENT"}, {1, "ITEM"}, {1, "QTY"}, {1, "AMOUNT"}}},
    {Layout::ListJa, {{2, "明細書"}, {1, "品名"}, {1, "数量"}, {1, "金額"}}},
    {Layout::CardJa, {{2, "東洋精機"}, {1, "営業部"}, {1, "課長"}, {1, "千代田区"}}},
    {Layout::DeliveryEn, {{2, "DELIVERY"}, {1, "delivered"}, {1, "Received"}}},
    {Layout::CardEn, {{2, "CUSTOMER"}, {1, "Smith"}, {1, "Purchasing"}, {1, "Harbour"}}},
};

bool On(const OcrBox& b, const InkBox& ink, int tolerance) {
    return std::abs(b.x1 - ink.x1) <= tolerance && std::abs(b.y1 - ink.y1) <= tolerance &&
           std::abs(b.x2 - ink.x2) <= tolerance && std::abs(b.y2 - ink.y2) <= tolerance;
}

bool Inside(const OcrBox& b, const InkBox& cell) {
    return b.x1 >= cell.x1 && b.y1 >= cell.y1 && b.x2 <= cell.x2 && b.y2 <= cell.y2;
}

// A data region on a field's value: read as printed (commas aside) and on
// its ink (the region of a sum read with its commas reaches as far as they
// do), or inside its cell.
bool OnValue(const Region* data, const Field& f) {
    const std::string& got = data->read;
    // The text is compared first: a region in the right place with another reading is no match,
    // and ScoreWords then counts it as misread.
    if (NoCommas(got) != NoCommas(Folded(f.value))) return false;
    if (!f.cell.empty()) return Inside(data->box, f.cell);
    // Read as "9,703" the region is measured against the ink with the comma, read as "9703"
    // against the digits alone, in both cases within 4 pixels.
    return On(data->box, got.find(',') != std::string::npos ? f.ink : f.box, 4);
}

// The pairs of the extended export: a label region (kind 8) and its value
// region (kind 9), or a value region alone for a keyword without items.
struct Pair {
    // Both point into the list of regions given to Pairs, so that list must outlive the pairs.
    // Either one may be null, but not both.
    const Region* item = nullptr;
    const Region* data = nullptr;
};

// Pairs by order alone: a value joins the label just before it if that one still has none. Kinds
// 8, 9, 9 give a full pair and a value on its own; 8, 8, 9 give a label without a value and a full
// pair.
std::vector<Pair> Pairs(const std::vector<Region>& regions) {
    std::vector<Pair> pairs;
    for (const Region& r : regions) {
        if (r.kind == 8)
            pairs.push_back({&r, nullptr});
        else if (!pairs.empty() && pairs.back().item && !pairs.back().data)
            pairs.back().data = &r;
        else
            pairs.push_back({nullptr, &r});
    }
    return pairs;
}

bool Overlaps(const OcrBox& b, const InkBox& ink) {
    // An empty box overlaps nothing, which rules out fields drawn without a label. Boxes that
    // share only an edge do overlap.
    return !ink.empty() && b.x1 <= ink.x2 && ink.x1 <= b.x2 && b.y1 <= ink.y2 && ink.y1 <= b.y2;
}

// Not to be asked about the company, which has no entry in kWordKeys.
bool HasItems(Key key) { return !kWordKeys[static_cast<int>(key)].items.empty(); }

// The code points of UTF-8 text.
std::u32string Points(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The first byte tells the length of the character, which holds for well-formed UTF-8.
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The shift keeps the data bits of the first byte: for three bytes 0x3F >> 2 is 0x0F. For
        // 年, E5 gives 5, and adding the low six bits of B9 and B4 makes 0x5E74.
        char32_t p = n == 1 ? c : c & (0x3F >> (n - 1));
        for (int k = 1; k < n && i + k < utf8.size(); ++k) p = p << 6 | (utf8[i + k] & 0x3F);
        out += p;
        i += static_cast<size_t>(n);
    }
    return out;
}

// A label region over a whole item of the key: as many characters, at least
// half of them read as the item's (the second recognition reads an O of a
// label as a circle now and then). An occurrence over a part of a label is
// another keyword's ("TE" of "DATE" for "TEL").
bool ReadsAsItem(const Region* item, Key key) {
    const std::u32string got = Points(item->read);
    for (const char* text : kWordKeys[static_cast<int>(key)].items) {
        const std::u32string want = Points(text);
        // The length is compared first, so "TE" is turned down for "TEL" although both its letters
        // fit.
        if (got.size() != want.size()) continue;
        size_t same = 0;
        for (size_t i = 0; i < got.size(); ++i) same += got[i] == want[i];
        // For ORDER three of five letters are enough (6 against 5) and two are not (4 against 5).
        // For a label of two characters one is enough.
        if (same * 2 >= want.size()) return true;
    }
    return false;
}

}  // namespace

// Lets the test framework print regions when two lists differ. It is found through the namespace
// of Region and so has to stay in it.
std::ostream& operator<<(std::ostream& out, const Region& r) {
    return out << r.kind << " " << r.box.x1 << "," << r.box.y1 << "-" << r.box.x2 << "," << r.box.y2 << " \""
               << r.read << "\"";
}

// Copies what the scoring needs, so the document can be freed as soon as this returns. The order
// of the blocks is kept, as Pairs depends on it.
std::vector<Region> Regions(const DocumentStructure* doc) {
    std::vector<Region> out;
    for (uint32_t i = 0; doc && doc->root && i < doc->root->block_count; ++i) {
        const DocBlock* b = doc->root->blocks[i];
        if (b->kind != 8 && b->kind != 9) continue;
        std::vector<uint16_t> codes;
        for (uint32_t k = 0; k < b->char_count; ++k) codes.push_back(b->chars[k]->result[0]);
        out.push_back({b->kind, b->box, FoldedCodes(codes.data(), codes.size())});
    }
    return out;
}

// Gives each pair to the drawn field it belongs to, judges its value and then sums up the fields.
// `log` must be given. The company is passed over throughout, as the extraction words have no key
// for it.
WordScore ScoreWords(const FieldForm& form, const std::vector<Region>& regions, std::string* log) {
    WordScore score;
    std::vector<int> found(form.fields.size(), 0);  // 2 found, 1 misread
    std::vector<std::string> reads(form.fields.size());
    int lastKey = -1;
    char line[320];
    for (const Pair& p : Pairs(regions)) {
        // A pair with a label belongs to the field whose printed label it covers and reads as; a
        // value alone belongs to the field whose ink it touches. The company is ruled out before
        // HasItems is asked, which could not answer for it. If several fields fit, the last one
        // stands.
        const Field* owner = nullptr;
        for (const Field& f : form.fields)
            if (f.present && f.key != Key::Company && HasItems(f.key) == (p.item != nullptr) &&
                (p.item ? Overlaps(p.item->box, f.label) && ReadsAsItem(p.item, f.key)
                        : p.data && Overlaps(p.data->box, f.ink)))
                owner = &f;
        const std::string got = p.data ? p.data->read : std::string("(none)");
        // A label word found elsewhere on the page is only counted, since it took no drawn field's
        // label.
        if (!owner && p.item) {
            ++score.stray;
            std::snprintf(line, sizeof line, "  label \"%s\" at %u,%u with \"%s\"\n", p.item->read.c_str(),
                          p.item->box.x1, p.item->box.y1, got.c_str());
            *log += line;
            continue;
        }
        // A value alone that touches no drawn date is wrong, and so is one found on a form whose
        // date was left out.
        if (!owner) {
            ++score.wrong;
            std::snprintf(line, sizeof line, "  a date \"%s\" off the drawn date\n", got.c_str());
            *log += line;
            continue;
        }
        const int key = static_cast<int>(owner->key);
        // Equal keys in a row are allowed, as one key may have several regions: 0, 2, 2, 5 is in
        // order, 0, 2, 1 is not.
        score.ordered = score.ordered && key >= lastKey;
        lastKey = key;
        int& f = found[static_cast<size_t>(key)];
        if (p.data && OnValue(p.data, *owner)) {
            // The best result for a field stands: a later misread pair cannot lower the 2 again,
            // because of the max below.
            f = 2;
        } else if (p.data && Overlaps(p.data->box, owner->ink)) {
            if (f < 1) reads[static_cast<size_t>(key)] = got;
            f = std::max(f, 1);
        } else {
            // The label is the field's own, but its value lies elsewhere, as a neighbour's would,
            // or there is none at all.
            ++score.wrong;
            std::snprintf(line, sizeof line, "  %s \"%s\" paired with \"%s\"\n", KeyName(owner->key),
                          Folded(owner->value).c_str(), got.c_str());
            *log += line;
        }
    }
    score.state = found;
    for (const Field& f : form.fields) {
        if (!f.present || f.key == Key::Company) continue;
        ++score.fields;
        const int state = found[static_cast<size_t>(f.key)];
        score.found += state == 2;
        score.misread += state == 1;
        // State 0 is logged as not found, also when the field's label was paired with a value that
        // is not its own; that case has its own line above.
        if (state != 2) {
            std::snprintf(line, sizeof line, "  %s \"%s\" %s%s%s\n", KeyName(f.key),
                          Folded(f.value).c_str(), state ? "read \"" : "not found",
                          state ? reads[static_cast<size_t>(f.key)].c_str() : "", state ? "\"" : "");
            *log += line;
        }
    }
    return score;
}

// Ids start at 1. The database and the tests both take them from here, so they agree when the enum
// changes.
int32_t EntryId(Layout layout) { return static_cast<int32_t>(layout) + 1; }

// "meishi_db.txt" in Shift_JIS: entries between blank lines, a header with
// the id and the form's name, then weighted words.
std::string MatchDatabase() {
    std::string out = "\n";
    for (const DbEntry& e : kDatabase) {
        // The header needs no conversion, as the names are ASCII; the words go through Cp932. The
        // blank line after each entry ends it, the last one too.
        out += std::to_string(EntryId(e.layout)) + " " + LayoutName(e.layout) + "\n";
        for (const auto& [weight, word] : e.words) out += std::to_string(weight) + " " + Cp932(word) + "\n";
        out += "\n";
    }
    return out;
}

}  // namespace fieldtest
