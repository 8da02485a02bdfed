// The line stages of the orientation decision: region binarisation, slant
// correction, line crops with their binary similarity, and line features;
// and the decision's own order over the real page and line stages on
// drawn pages (the line scoring, classification and trials scripted).
#include "plugins/OnxipDetectOrientation/decision/PageDirection.h"
#include "plugins/OnxipDetectOrientation/lines/LineStages.h"
#include "plugins/OnxipDetectOrientation/prepare/PagePreparation.h"
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"
#include "plugins/OnxipDetectOrientation/tests/DrawnText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

namespace {

using namespace orient;
using namespace orient::lines;
using orient_test::Page;
using orient_test::TextDrawer;

// Builds the row-pointer table that the similarity routines take in place of an image and a
// stride. Rows lie exactly w bytes apart. The pointers borrow the vector's storage, so img must
// outlive the table and must not be resized while it is in use, though its pixels may change.
std::vector<const uint8_t*> RowsOf(const std::vector<uint8_t>& img, int32_t w, int32_t h) {
    std::vector<const uint8_t*> r;
    for (int32_t y = 0; y < h; ++y) r.push_back(img.data() + static_cast<size_t>(y) * w);
    return r;
}

// Ink is the value 0 exactly, so a grey or untouched pixel does not count.
int32_t InkCount(const std::vector<uint8_t>& b) {
    return static_cast<int32_t>(std::count(b.begin(), b.end(), 0));
}

TEST(RegionBinarization, FisherThresholdAndBackgroundNormalised) {
    std::vector<uint8_t> two(100), out(100);
    // Every third pixel, 34 of the 100, is dark, so the two grey levels are unequal in number and
    // the threshold has to fall between 40 and 200.
    for (size_t i = 0; i < two.size(); ++i) two[i] = i % 3 ? 200 : 40;
    binarize_fisher(out.data(), two.data(), 10, 10);
    for (size_t i = 0; i < two.size(); ++i) EXPECT_EQ(out[i], two[i] == 40 ? 0 : 255);
    std::vector<uint8_t> flat(100, 100);
    flat[5] = 0;
    binarize_fisher(out.data(), flat.data(), 10, 10);
    EXPECT_EQ(InkCount(out), 1);
    EXPECT_EQ(out[5], 0);

    // Zero pixels are left out of the window mean.
    std::vector<uint8_t> half(30 * 30), mean(30 * 30, 7);
    // The width of 30 is even, so this makes columns alternating between 120 and 0. A mean that
    // counted the zeros would come out near 60, while leaving them out gives exactly 120
    // everywhere. The 7 already in the output exposes any pixel that is not written.
    for (size_t i = 0; i < half.size(); ++i) half[i] = i % 2 ? 0 : 120;
    ASSERT_EQ(masked_window_mean(30, 30, half.data(), mean.data()), 0);
    for (uint8_t v : mean) EXPECT_EQ(v, 120);

    // On flat paper a faint dot stays paper (the contrast floor of 20), a
    // dark one is ink.
    std::vector<uint8_t> paper(40 * 40, 200), bin(40 * 40, 9);
    // The first dot is 10 below the paper and the second 50 below, one on each side of the floor
    // of 20 passed to the binarisation.
    paper[10 * 40 + 10] = 190;
    paper[30 * 40 + 30] = 150;
    ASSERT_EQ(binarize_background_normalized(40, 40, paper.data(), bin.data(), 5, 1.0f, 20), 0);
    EXPECT_EQ(bin[10 * 40 + 10], 255);
    EXPECT_EQ(bin[30 * 40 + 30], 0);
    EXPECT_EQ(InkCount(bin), 1);

    // Drawn text on shaded paper: the strokes are ink, the shading is not.
    TextDrawer latin("DejaVuSans.ttf");
    ASSERT_TRUE(latin.ok());
    Page line(300, 40);
    // The paper brightens from 150 at the left to 224 at the right, a span of 74, well over the
    // contrast floor of 20 although neighbouring pixels hardly differ.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 300; ++x) line.At(x, y) = static_cast<uint8_t>(150 + x / 4);
    latin.Draw(line, 5, 6, U"Shaded paper line", 28, false, 20);
    std::vector<uint8_t> b(line.pixels.size());
    ASSERT_EQ(binarize_background_normalized(300, 40, line.pixels.data(), b.data(), 5, 1.0f, 20), 0);
    int32_t wrong = 0, strokes = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        // Pixels below 60 are strokes and those from 150 up are paper. The values between are
        // smoothed glyph edges that may fall either way, so they are not counted as wrong. Errors
        // in both directions add up in the same count.
        strokes += line.pixels[i] < 60;
        wrong += (line.pixels[i] < 60) != (b[i] == 0) && (line.pixels[i] < 60 || line.pixels[i] >= 150);
    }
    EXPECT_GT(strokes, 300);
    EXPECT_LT(wrong, strokes / 20);
}

// A binary line image of drawn text with a white border.
std::vector<uint8_t> TextLineImage(int32_t w, int32_t h) {
    TextDrawer latin("DejaVuSans.ttf");
    // White paper and black ink leave just the glyph edges for Binary to decide at its threshold
    // of 140. The start at (6, 6) leaves a margin, which gives a shear some room to move ink
    // sideways.
    Page p(w, h, 255);
    latin.Draw(p, 6, 6, U"Upright lines of text", 24, false, 0);
    std::vector<uint8_t> b = p.Binary();
    return b;
}

TEST(SlantCorrection, UprightStaysSlantedIsStraightened) {
    const int32_t w = 300, h = 40;
    std::vector<uint8_t> upright = TextLineImage(w, h), img = upright;
    EXPECT_EQ(correct_line_slant(img.data(), w, h, 0), 0);
    EXPECT_EQ(img, upright);
    EXPECT_EQ(correct_line_slant(img.data(), w, h, 5), 0);

    // Slanted by 8 steps: found and sheared back close to upright.
    std::vector<uint8_t> slanted = upright;
    // The slant is given as a multiple of slant_step, so the test follows the search grid if the
    // step changes.
    shear_rows(slanted.data(), w, h, -8 * slant_step());
    std::vector<uint8_t> fixed = slanted;
    EXPECT_EQ(correct_line_slant(fixed.data(), w, h, 0), 1);
    // Counts the pixels that differ from the unslanted image. The correction has to remove more
    // than half of the difference; an exact restoration is not asked for.
    auto differ = [&](const std::vector<uint8_t>& a) {
        int32_t d = 0;
        for (size_t i = 0; i < a.size(); ++i) d += a[i] != upright[i];
        return d;
    };
    EXPECT_LT(differ(fixed), differ(slanted) / 2);

    // The same line stood up as a vertical line is straightened by columns.
    std::vector<uint8_t> turned(static_cast<size_t>(w) * h);
    // A quarter turn clockwise: pixel (x, y) moves to row x, column h - 1 - y, so the top left
    // corner (0, 0) lands in column 39 of row 0. The result is 40 wide and 300 high, which is why
    // h and w change places in the call below.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) turned[static_cast<size_t>(x) * h + (h - 1 - y)] = slanted[static_cast<size_t>(y) * w + x];
    EXPECT_EQ(correct_line_slant(turned.data(), h, w, 1), 1);

    // Isolated one-pixel dots give no edge: the first angle of the range.
    std::vector<uint8_t> dots(60 * 20, 255);
    for (int32_t x = 3; x < 57; x += 4) dots[10 * 60 + x] = 0;
    std::vector<uint8_t> want = dots;
    shear_rows(want.data(), 60, 20, -15 * slant_step());
    // On an image without ink no angle beats another, and the search returns the start of its
    // range, 15 steps to the negative side. The dots behave the same way, so they are sheared by
    // that angle and the return value is 1 although there was no slant to remove.
    EXPECT_EQ(find_slant_angle(60, 20, std::vector<uint8_t>(60 * 20, 255).data()), -15 * slant_step());
    EXPECT_EQ(correct_line_slant(dots.data(), 60, 20, 0), 1);
    EXPECT_EQ(dots, want);
}

TEST(BinarySimilarity, MeasuresAndTheirLimits) {
    // One row of 300: raw ink at 0..99, the crop's ink over 30..149 (C =
    // 120, I = 70) and over 28..147 (I = 72).
    const int32_t w = 300;
    std::vector<uint8_t> raw(w, 255), clean(w, 255), crop(w, 255);
    // Raw and cleaned rows start out equal, so the first two scores depend on the crop alone. The
    // regions here have inclusive corners: {0, 0, 299, 0} is the whole row of 300.
    for (int32_t x = 0; x < 100; ++x) raw[x] = clean[x] = 0;
    auto rows = [](std::vector<uint8_t>& v) { return std::vector<const uint8_t*>{v.data()}; };
    auto rr = rows(raw), cr = rows(clean);
    float score = -1;
    for (auto [from, want] : {std::pair{30, 0.0f}, std::pair{28, 1.0f}}) {
        // The crop is wiped before each round. Otherwise the ink of the first round would stay,
        // and the second would cover 28..149, 122 pixels instead of 120.
        std::fill(crop.begin(), crop.end(), 255);
        std::fill(crop.begin() + from, crop.begin() + from + 120, 0);
        EXPECT_EQ(binary_similarity_same_scale(cr.data(), rr.data(), {0, 0, w - 1, 0}, crop.data(), &score), 0);
        // Two more columns of overlap, 72 of 120 instead of 70 (0.6 instead of 0.583), turn the
        // score from 0 to 1, so these two cases stand on either side of the limit.
        EXPECT_EQ(score, want) << from;
    }
    // Cleaning that took more than half of the ink.
    for (int32_t x = 49; x < 100; ++x) clean[x] = 255;
    // Columns 49..99 are gone, 51 of the 100 ink pixels. Putting column 49 back makes the loss
    // exactly half, which no longer counts as mostly removed. The row pointers in cr see both
    // changes because the vector is edited in place.
    EXPECT_TRUE(line_ink_mostly_removed(rr.data(), cr.data(), {0, 0, w - 1, 0}));
    clean[49] = 0;
    EXPECT_FALSE(line_ink_mostly_removed(rr.data(), cr.data(), {0, 0, w - 1, 0}));

    // A region without raw ink scores 0 in all three; the reduction limits.
    std::vector<uint8_t> none(20 * 20, 255), region(40 * 40, 255);
    auto nr = RowsOf(none, 20, 20);
    // With inclusive corners this is 10 x 10 reduced pixels, which at a reduction of 2 matches the
    // 20 x 20 crop passed along with it.
    const Region r{2, 2, 11, 11};
    EXPECT_EQ(binary_simliarity_Vondra(nr.data(), nr.data(), 20, 20, r, 2, region.data(), 20, 20, &score), 0);
    EXPECT_EQ(score, 0.0f);
    EXPECT_EQ(binary_similarity_scaled(region.data(), nr.data(), nr.data(), 20, 20, r, 2, 20, 20, 1, &score), 0);
    EXPECT_EQ(score, 0.0f);
    EXPECT_EQ(binary_similarity_same_scale(nr.data(), nr.data(), r, region.data(), &score), 0);
    EXPECT_EQ(score, 0.0f);
    // The crop size of 10 x 10 does fit the region at a reduction of 1, so it is the reduction
    // itself that is refused here, not a mismatch of sizes.
    EXPECT_EQ(binary_simliarity_Vondra(nr.data(), nr.data(), 20, 20, r, 1, region.data(), 10, 10, &score), kOverflow);
    EXPECT_EQ(binary_similarity_scaled(region.data(), nr.data(), nr.data(), 20, 20, r, 2, 20, 20, 2, &score),
              kOverflow);
    // Column 3 alone, rows 3 to 9, becomes 2 x 14 at a reduction of 2. The page is the same blank
    // one that scored 0 above, so the score of 1 comes from the narrow region and not from
    // matching ink.
    EXPECT_EQ(binary_simliarity_Vondra(nr.data(), nr.data(), 20, 20, {3, 3, 3, 9}, 2, region.data(), 2, 14, &score), 0);
    EXPECT_EQ(score, 1.0f);  // a region one column wide is accepted

    // The page's ink and the same ink at twice the resolution agree.
    std::vector<uint8_t> page(20 * 20, 255), twice(20 * 20, 255);
    for (int32_t y = 4; y < 9; ++y)
        for (int32_t x = 3; x < 10; ++x) page[y * 20 + x] = 0;
    // Crop pixel (x, y) reads page pixel (2 + x / 2, 2 + y / 2), where 2 is the region's corner.
    // The page's ink in columns 3..9 and rows 4..8 therefore fills columns 2..15 and rows 4..13 of
    // the crop, each page pixel becoming a 2 x 2 block.
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) twice[y * 20 + x] = page[(2 + y / 2) * 20 + 2 + x / 2];
    auto pr = RowsOf(page, 20, 20);
    EXPECT_EQ(binary_simliarity_Vondra(pr.data(), pr.data(), 20, 20, r, 2, twice.data(), 20, 20, &score), 0);
    EXPECT_EQ(score, 1.0f);
    EXPECT_EQ(binary_similarity_scaled(twice.data(), pr.data(), pr.data(), 20, 20, r, 2, 20, 20, 1, &score), 0);
    EXPECT_EQ(score, 1.0f);
}

// A full-resolution page prepared as the decision prepares it, labelled,
// cleaned and with its verified candidate lines.
struct Prepared {
    // The stages run in the constructor, and p afterwards holds plain pointers into the caller's
    // page and into this object's own buffers. The page must therefore live at least as long as
    // the Prepared made from it.
    Prepared(Page& page, int32_t dpi) : packed(page.pixels.size()) {
        int32_t noisy = 0;
        uint8_t *grey = nullptr, *bw = nullptr;
        EXPECT_EQ(prepare_page_for_recognition(page.pixels.data(), packed.data(), page.width, page.height, dpi,
                                               page.width, &noisy, &p.factor, &grey, &bw),
                  0);
        // The preparation hands over two heap buffers. The owners release them with std::free,
        // while p keeps the same addresses without owning them.
        greyOwner.reset(grey);
        bwOwner.reset(bw);
        p.page = page.pixels.data();
        p.width = p.stride = page.width;
        p.height = page.height;
        p.packed = packed.data();
        p.rw = page.width / p.factor;
        p.rh = page.height / p.factor;
        p.reduced_grey = grey;
        p.bw = bw;
        // The copy has to be made before p is handed to the labelling and the noise filter, so
        // that it keeps the ink as first binarised. The crop stage can then compare it with the
        // cleaned image.
        raw.assign(bw, bw + static_cast<size_t>(p.rw) * p.rh);
        p.raw = raw.data();
        for (int32_t y = 0; y < p.rh; ++y) {
            p.raw_rows.push_back(p.raw + static_cast<size_t>(y) * p.rw);
            p.bw_rows.push_back(p.bw + static_cast<size_t>(y) * p.rw);
            p.grey_rows.push_back(p.reduced_grey + static_cast<size_t>(y) * p.rw);
        }
        ComponentLabels labels;
        // The order matters: the boxes are measured from the labels, and the filter then fills in
        // the verdicts that the loop below reads.
        orient::label_components(p, &labels);
        orient::label_boxes(p, &labels);
        EXPECT_EQ(orient::filter_noise_components(p, &labels), 0);
        std::vector<ComponentBox> boxes;
        // Labels are numbered from 1, so component i of the arrays has the label i + 1. Box
        // corners are inclusive, hence the + 1 in both sizes: columns 10 to 14 are 5 wide.
        for (int32_t i = 0; i < labels.count; ++i) {
            const int32_t* b = &labels.boxes[static_cast<size_t>(i) * 4];
            boxes.push_back({i + 1, b[0], b[1], b[2], b[3], b[2] - b[0] + 1, b[3] - b[1] + 1, 0,
                             labels.verdict[static_cast<size_t>(i)] != 0});
        }
        PageDirectionResult result;
        EXPECT_EQ(orient::extract_text_lines(p.rh, labels.count, p.rw, boxes.data(), labels, p, &result, &lines), 0);
        direction = result.writing_direction;
        PassLines verified;
        // The lists for the verified lines are sized beforehand, one entry for each extracted
        // line. The verification receives them as output next to its source list.
        verified.horizontal.resize(lines.horizontal.size());
        verified.vertical.resize(lines.vertical.size());
        orient::verify_text_lines(p, lines.horizontal, 0, &verified.horizontal);
        orient::verify_text_lines(p, lines.vertical, 1, &verified.vertical);
        orient::select_candidate_lines(p, verified, direction, &horizontal, &vertical);
    }
    // The stages' buffers come from the C allocator, so the default delete of unique_ptr would be
    // the wrong release.
    struct Free {
        void operator()(uint8_t* q) const { std::free(q); }
    };
    std::vector<uint8_t> packed, raw;
    std::unique_ptr<uint8_t, Free> greyOwner, bwOwner;
    PassPages p;
    PassLines lines;
    int32_t direction = -2;
    std::vector<TextLineBox> horizontal, vertical;
};

// Adds ownership to the plain crop record: both images are freed at the end of the scope, and a
// null image does no harm. A Crop must not be copied, since both copies would free the same
// buffers.
struct Crop : LineCrop {
    ~Crop() {
        std::free(binary);
        std::free(grey);
    }
};

TEST(LineCrop, ThePathsByThicknessAndContrast) {
    ASSERT_EQ(Binarization::LoadOnxHelper(), 0);
    TextDrawer latin("DejaVuSans.ttf");
    ASSERT_TRUE(latin.ok());
    // Each case gives the letter size and ink and then the expected path number and scale. On
    // paper of 235 the inks 25 and 198 give contrasts of 210 and 37. At a reduction of 2, letters
    // of 30 pixels become 15 and those of 56 become 28.
    const struct {
        const char* name;
        int32_t px;
        uint8_t ink;
        int32_t path, scale;
    } cases[] = {
        {"thin, contrasted: full resolution", 30, 25, 2, 1},
        {"thin, faint: sub-sampled", 30, 198, 3, 1},
        {"thick: reduced", 56, 25, 1, 2},
    };
    for (const auto& c : cases) {
        Page page(1200, 900);
        for (int32_t i = 0; i < 6; ++i)
            latin.Draw(page, 60, 60 + i * c.px * 2, orient_test::kLatin.substr(static_cast<size_t>(i) * 9), c.px,
                       false, c.ink, 1140);
        Prepared prep(page, 300);
        ASSERT_EQ(prep.p.factor, 2) << c.name;
        ASSERT_GE(prep.horizontal.size(), 4u) << c.name << " lines " << prep.lines.horizontal.size() << " "
                                              << prep.lines.vertical.size() << " dir " << prep.direction;
        int32_t accepted = 0;
        for (const TextLineBox& t : prep.horizontal) {
            Crop crop;
            EXPECT_EQ(orient::crop_text_line(prep.p, t, static_cast<int32_t>(prep.horizontal.size()), &crop), c.path)
                << c.name;
            EXPECT_EQ(crop.scale, c.path == 1 ? 2 : c.scale) << c.name;
            // The crop's position stays in the reduced page's coordinates, like the box it was cut
            // from, whatever the scale of its image.
            EXPECT_EQ(crop.left, t.field[0]);
            EXPECT_EQ(crop.vertical, 0);
            // A score of 0 marks a rejected line. Its path, scale and position are still checked
            // above, but its image is not.
            if (crop.score == 0) continue;
            ++accepted;
            ASSERT_NE(crop.binary, nullptr);
            // An accepted crop is at least 3.5 times as long as it is high: a height of 40 needs a
            // width of 140.
            EXPECT_GE(crop.width, 3.5 * crop.height) << c.name;
            // The crop holds the line's ink.
            int32_t ink = 0;
            for (int32_t i = 0; i < crop.width * crop.height; ++i) ink += crop.binary[i] == 0;
            EXPECT_GT(ink, crop.width * crop.height / 20) << c.name;
            EXPECT_EQ(orient::has_split_gap(crop.binary, crop.width, crop.height, 0, 0, crop.width - 1,
                                            crop.height - 1),
                      0)
                << c.name;
            EXPECT_GT(orient::measure_stroke_band(crop, 1.0f), 0.0f);
        }
        // One rejected line is tolerated on each page, so the image checks above cannot pass
        // merely because every line was skipped.
        EXPECT_GE(accepted, static_cast<int32_t>(prep.horizontal.size()) - 1) << c.name;
        // The inverted pass's form cuts the same lines without the noise check.
        Crop inverted;
        EXPECT_EQ(orient::crop_text_line_inverted(prep.p, prep.horizontal[0], &inverted), 0) << c.name;
        EXPECT_GT(inverted.width, 0);
    }
}

TEST(LineFeatures, BuildingBlocks) {
    // Two words 40 columns apart in a band 24 rows high keep 6 blank
    // columns between them, one of 8 stays; the blank end goes.
    std::vector<uint8_t> img(24 * 120, 255);
    auto word = [&](int32_t x0, int32_t x1) {
        for (int32_t y = 1; y < 23; ++y)
            for (int32_t x = x0; x < x1; ++x) img[static_cast<size_t>(y) * 120 + x] = 0;
    };
    word(0, 10);
    word(50, 60);
    word(68, 80);
    int32_t cw = 0, ch = 0;
    std::vector<uint8_t> c = compact_line_image(img.data(), 120, 24, &cw, &ch);
    EXPECT_EQ(ch, 24);
    // The gap of 40 columns (10..49) shrinks to 6, the gap of 8 (60..67) is kept whole, and the 40
    // blank columns after the last word disappear, which leaves 46 columns.
    EXPECT_EQ(cw, 10 + 6 + 10 + 8 + 12);

    std::vector<uint8_t> big(48 * 200, 255);
    int32_t n = 0;
    EXPECT_EQ(resample_to_height24(big.data(), 200, 48, &n).size(), 24u * 100);
    EXPECT_EQ(n, 100);

    // A column with ink in rows 3..5 and 10..12 crosses 2 strokes.
    std::vector<uint8_t> J(24 * 4, 255);
    for (int32_t r : {3, 4, 5, 10, 11, 12}) J[static_cast<size_t>(r) * 4 + 1] = 0;
    for (int32_t x = 0; x < 4; ++x) J[static_cast<size_t>(12) * 4 + x] = 0;
    // A bin's index is the number of strokes a column crosses. Column 1 crosses two, and the other
    // three cross just the full row 12, so bin 1 holds 3/4 and bin 2 holds 1/4.
    float cross[4] = {};
    feature_stroke_crossings(J.data(), 4, 4, cross);
    EXPECT_FLOAT_EQ(cross[1], 0.75f);
    EXPECT_FLOAT_EQ(cross[2], 0.25f);
    // Row 12 full: the profile spreads 1/4, 1/2, 1/4 about it.
    std::vector<uint8_t> row(24 * 4, 255);
    for (int32_t x = 0; x < 4; ++x) row[static_cast<size_t>(12) * 4 + x] = 0;
    float prof[24] = {};
    feature_row_profile(row.data(), 4, 24, prof);
    EXPECT_FLOAT_EQ(prof[11], 0.25f);
    EXPECT_FLOAT_EQ(prof[12], 0.5f);
    EXPECT_FLOAT_EQ(prof[13], 0.25f);
    // Runs of 7 and 20 with a unit of 3 and 4 bins: bins 2 and 3.
    std::vector<uint8_t> runs(24 * 40, 255);
    for (int32_t x = 0; x < 7; ++x) runs[x] = 0;
    for (int32_t x = 10; x < 30; ++x) runs[static_cast<size_t>(23) * 40 + x] = 0;
    float hr[8] = {};
    // A run falls into the bin of its length divided by the unit: 7 / 3 gives bin 2, while 20 / 3
    // gives 6 and is held at the last bin, 3. Rows 0 and 23 lie in different bands, and the shares
    // are taken over both bands together, hence 0.5 each.
    feature_horizontal_runs(runs.data(), 40, 2, 4, 3.0f, hr);
    EXPECT_FLOAT_EQ(hr[2], 0.5f);
    EXPECT_FLOAT_EQ(hr[4 + 3], 0.5f);

    // A component hugging the top with its middle in the top fifth is
    // erased, and with it every feature.
    std::vector<uint8_t> top(60 * 100, 255);
    for (int32_t y = 1; y < 8; ++y)
        for (int32_t x = 10; x < 90; ++x) top[static_cast<size_t>(y) * 100 + x] = 0;
    // The bar covers rows 1 to 7, so its middle is row 4, above the line at 60 / 5 = 12. False
    // reports that no component is left.
    EXPECT_FALSE(filter_line_components(top.data(), 100, 60));
}

// The direction codes at each scale against the rule written out: means
// of the blocks around a pixel (cut at the bottom and right, 0 for a block
// starting outside), at scale 0 the neighbours (the pixel itself outside).
TEST(LineFeatures, DirectionCodesFollowTheBlockRule) {
    std::mt19937 rng(11);
    // Widths of 1, 2 and 3 are narrower than the reach of the larger blocks, which extend to x + 4
    // at scale 2, so the handling of the right edge is exercised at nearly every pixel.
    for (int32_t n : {1, 2, 3, 7, 61})
        for (bool binary : {true, false}) {
            std::vector<uint8_t> J(static_cast<size_t>(24) * n);
            for (uint8_t& v : J) v = binary ? (rng() % 3 ? 255 : 0) : static_cast<uint8_t>(rng());
            auto px = [&](int32_t y, int32_t x) { return static_cast<int32_t>(J[static_cast<size_t>(y) * n + x]); };
            // Bounds are half open. A block from row 23 to 25 is cut to the single row 23, and one
            // starting at row 24 is empty and gives 0. The division drops the remainder, which
            // matters because the comparisons below are strict.
            auto mean = [&](int32_t y0, int32_t y1, int32_t x0, int32_t x1) {
                if (y0 < 0 || x0 < 0) return 0;
                y1 = std::min(y1, 24);
                x1 = std::min(x1, n);
                if (y1 <= y0 || x1 <= x0) return 0;
                int32_t s = 0;
                for (int32_t y = y0; y < y1; ++y)
                    for (int32_t x = x0; x < x1; ++x) s += px(y, x);
                return s / ((y1 - y0) * (x1 - x0));
            };
            for (int32_t a = 0; a <= 2; ++a) {
                // Codes use four bits, 0 to 15, so 0xEE left in the map shows a pixel that was
                // never written.
                std::vector<uint8_t> codes(J.size(), 0xEE);
                direction_code_map(J.data(), n, a, codes.data());
                for (int32_t y = 0; y < 24; ++y)
                    for (int32_t x = 0; x < n; ++x) {
                        int32_t want = 0;
                        if (a == 0) {
                            auto at = [&](int32_t yy, int32_t xx) {
                                return yy < 0 || yy >= 24 || xx < 0 || xx >= n ? px(y, x) : px(yy, xx);
                            };
                            want = (at(y, x + 1) < at(y, x - 1)) | (at(y + 1, x + 1) < at(y - 1, x - 1)) << 1 |
                                   (at(y + 1, x) < at(y - 1, x)) << 2 | (at(y + 1, x - 1) < at(y - 1, x + 1)) << 3;
                        } else {
                            // At scale 1, bit 0 compares rows y and y + 1 of column x + 1 with row
                            // y of column x - 1. Bits 1 and 2 compare blocks above with blocks
                            // below, and bit 3 tests one block against 0. These exact extents are
                            // what the map is held to.
                            want = (mean(y, y + a + 1, x + a, x + 2 * a) < mean(y, y + a, x - a, x)) |
                                   (mean(y - a, y, x - a, x) > mean(y + a, y + 2 * a, x + a, x + 2 * a)) << 1 |
                                   (mean(y - a, y, x, x + a) > mean(y + a, y + 2 * a, x, x + a)) << 2 |
                                   (mean(y - a, y, x + a, x + 2 * a) > 0) << 3;
                        }
                        ASSERT_EQ(codes[static_cast<size_t>(y) * n + x], want)
                            << "n " << n << " scale " << a << " at " << x << "," << y;
                    }
            }
        }
}

TEST(LineFeatures, VectorsOfADrawnLine) {
    TextDrawer latin("DejaVuSans.ttf");
    ASSERT_TRUE(latin.ok());
    Page line(420, 44);
    latin.Draw(line, 8, 6, U"Lines of text read upright", 30, false, 30);
    // Type 4: crossings (6 bins), then direction codes (16 x 3 bands x 2
    // scales); type 5 with pairs (4 x 2 bands x 2 distances x 4 directions).
    int32_t words[18] = {};
    words[1] = 4;
    // The parts fill 6 + 96 = 102 values. The vector is declared 5 longer so that the loop below
    // can check that the unused tail is zero.
    words[2] = 6 + 16 * 3 * 2 + 5;
    words[7] = 4;
    words[8] = 16;
    words[9] = 3;
    words[10] = 2;
    words[11] = 6;
    FeatureConfig c = feature_config(words);
    float* v = extract_line_features(line.pixels.data(), 420, 44, c);
    ASSERT_NE(v, nullptr);
    // Each part is normalised on its own: the crossings in 0..5, then one group of 48 direction
    // values for each scale, 6..53 and 54..101.
    EXPECT_NEAR(std::accumulate(v, v + 6, 0.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(std::accumulate(v + 6, v + 6 + 48, 0.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(std::accumulate(v + 54, v + 102, 0.0f), 1.0f, 1e-5f);
    for (int i = 102; i < words[2]; ++i) EXPECT_EQ(v[i], 0.0f);
    std::free(v);
    words[1] = 5;
    words[8] = 4;
    words[9] = 2;
    words[2] = 6 + 4 * 2 * 2 * 4;
    v = extract_line_features(line.pixels.data(), 420, 44, feature_config(words));
    ASSERT_NE(v, nullptr);
    // The 64 pair values form eight groups of 8, from 6..13 up to 62..69, and each group sums to 1
    // by itself.
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(std::accumulate(v + 6 + k * 8, v + 14 + k * 8, 0.0f), 1.0f, 1e-5f);
    std::free(v);
    // Types 7 to 9 (runs), 6 (moments) and a blank line.
    words[1] = 9;
    words[12] = 4;
    words[14] = words[15] = 5;
    const float unit = 3.0f;
    // The last two configuration words carry the bits of a float inside an integer array. A plain
    // assignment would store the integer 3, which reads back as a quite different float.
    std::memcpy(&words[16], &unit, 4);
    std::memcpy(&words[17], &unit, 4);
    // Four bands of 5 + 5 run bins make 40 values, summed below as two halves of 20, and the last
    // 6 are the moments.
    words[2] = 4 * 10 + 6;
    v = extract_line_features(line.pixels.data(), 420, 44, feature_config(words));
    EXPECT_NEAR(std::accumulate(v, v + 20, 0.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(std::accumulate(v + 20, v + 40, 0.0f), 1.0f, 1e-5f);
    std::free(v);
    Page blank(200, 40);
    v = extract_line_features(blank.pixels.data(), 200, 40, feature_config(words));
    for (int i = 0; i < words[2]; ++i) EXPECT_EQ(v[i], 0.0f);
    std::free(v);
}

// The decision over the real page and line stages, with the cascade's
// scores, the line-class vote and the trials scripted: what reaches the
// vote is the page's own lines, cut and kept, of its writing direction.
struct Seen {
    int32_t candidates = -1, kept = 0, firstKind = -1, trials = 0;
};
// The scripted stages report here and the test reads it after the decision returns. It is reset
// for each page, since kept and trials are added up and would otherwise carry over.
Seen g_seen;

// Gives every candidate the same values in place, so the scoring cannot prefer one line over
// another.
int32_t ScoreAll(const TextCascadeModel*, std::vector<TextLineBox>* c, const uint8_t*, int32_t, int32_t, int32_t, int32_t) {
    for (TextLineBox& b : *c) {
        b.SetFloat(TextLineBox::kMeanOutput, 0.9f);
        b.SetFloat(TextLineBox::kAboveHalf, 5.0f);
        b.SetFloat(TextLineBox::kContrast, 1.0f);
    }
    return 0;
}
// Boxes and crops run in parallel, and the first box is read just when there is one. A crop with a
// score above 0 counts as kept. The class is answered with -1, and the last output is left
// untouched.
int32_t VoteSpy(LineDirectionModel*, const uint8_t*, int32_t, int32_t, TextLineBox* boxes, LineCrop** crops,
                int32_t count, int32_t, int32_t, int32_t* lineClass, int32_t*) {
    g_seen.candidates = count;
    g_seen.firstKind = count ? boxes[0].field[TextLineBox::kKind] : -1;
    for (int32_t i = 0; i < count; ++i) g_seen.kept += crops[i]->score > 0;
    *lineClass = -1;
    return 0;
}
// Answers with fixed values that the test looks for in the result, which shows that the trials'
// outcome reaches the caller unchanged.
int32_t TrialsSpy(TextLineBox*, LineCrop**, const uint8_t*, int32_t, int32_t, int32_t, int32_t*, int32_t,
                  const OcrEngineBinding*, int32_t* direction, int32_t* confidence, float* rate, int32_t* trials) {
    ++g_seen.trials;
    *direction = 0;
    *confidence = 50;
    *rate = 0.5f;
    *trials = 3;
    return 0;
}

TEST(PageDecision, RealPageStagesHandTheirLinesOn) {
    ASSERT_EQ(Binarization::LoadOnxHelper(), 0);
    TextDrawer latin("DejaVuSans.ttf"), japanese(orient_test::kJapaneseFace);
    ASSERT_TRUE(latin.ok() && japanese.ok());
    // Three stages are replaced; the others keep their defaults, so preparation, line extraction
    // and cropping run as in the real decision.
    PageDirectionStages st;
    st.score = ScoreAll;
    st.vote_classes = VoteSpy;
    st.trials = TrialsSpy;
    for (int vertical = 0; vertical < 2; ++vertical) {
        Page page(1240, 1754);  // A5 at 300 dpi: reduced by 2
        if (vertical) {
            orient_test::DrawVerticalColumns(japanese, page, 1180, 80, 1680, 14, 34);
        } else {
            // Two columns with 60 blank pixels between them, at a line pitch of 30 * 16 / 10 = 48,
            // so the last of the 24 lines starts at row 1184.
            orient_test::DrawColumn(latin, page, 80, 590, 80, 24, 30);
            orient_test::DrawColumn(latin, page, 650, 1160, 80, 24, 30, 5);
        }
        // Specks of one or two pixels give the noise filter work, and they must not upset the
        // writing direction or the line count.
        page.Specks(400);
        g_seen = Seen{};
        PageDirectionResult r;
        int32_t trials = 0;
        // The models and the engine may be null here because the stages that would use them are
        // the scripted ones, which ignore those arguments.
        EXPECT_EQ(detect_page_direction(nullptr, nullptr, nullptr, page.pixels.data(), page.width, page.height,
                                        page.width, 300, &r, &trials, st),
                  0);
        EXPECT_EQ(r.writing_direction, vertical);
        EXPECT_GE(g_seen.candidates, 6) << vertical;
        EXPECT_LE(g_seen.candidates, 25);
        // Up to a third of the candidates may be rejected by the cropping: of 25 lines at least 16
        // must be kept, as the division rounds down.
        EXPECT_GE(g_seen.kept, g_seen.candidates * 2 / 3) << vertical;
        EXPECT_EQ(g_seen.firstKind, vertical);
        EXPECT_EQ(g_seen.trials, 1);
        EXPECT_EQ(r.direction, 0);
        EXPECT_EQ(r.confidence, 50);
    }
}

}  // namespace
