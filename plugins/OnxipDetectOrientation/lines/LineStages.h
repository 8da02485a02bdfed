// The page and line stages of the orientation decision in their own forms:
// component labelling, line image tests, text line extraction, line
// verification, candidate selection, the layout vote, region binarisation,
// slant correction, line crops and line features. The decision reaches
// them through the adapters of decision/Stages.h.
#pragma once

#include "plugins/OnxipDetectOrientation/decision/LineRecords.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace orient {
struct LineDirectionModel;
}

namespace orient::lines {

inline constexpr int32_t kNoMemory = 0xFFFF;
inline constexpr int32_t kOverflow = 0xFFFC;
inline constexpr int32_t kGrowthOverflow = 0xFFFA;

// ---- Component labelling ----
// True when the eight labels from p on are all 0 (background).
inline bool eight_labels_empty(const int32_t* p) {
    uint64_t a, b, c, d;
    std::memcpy(&a, p, sizeof a);
    std::memcpy(&b, p + 2, sizeof b);
    std::memcpy(&c, p + 4, sizeof c);
    std::memcpy(&d, p + 6, sizeof d);
    return (a | b | c | d) == 0;
}

// Labels the 8-connected ink (0) pixels of image (width x height; its
// outermost rows and columns become 255) into map (0 background, 1..N in
// raster order of each component's first pixel); counts[k] receives the
// pixels of label k (counts is resized to N + 1). N, or 0 without ink or
// memory; outOfMemory, when given, tells the two apart. table, when given,
// holds the provisional labels and is kept by the caller for the next call.
int32_t label_components(int32_t width, int32_t height, uint8_t* image, int32_t* map,
                         std::vector<int32_t>* counts, bool* outOfMemory = nullptr,
                         std::vector<int32_t>* table = nullptr);
// boxes: four words (left, top, right, bottom) per label, label 1 first.
void label_boxes(int32_t count, int32_t height, int32_t width, const int32_t* map, int32_t* boxes);

// ---- Line image tests (rows of bytes, 0 ink; inclusive region) ----
int32_t check_stripe_pattern(const uint8_t* const* rows, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t has_split_gap(const uint8_t* const* rows, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t smoothed_gap_test(const uint8_t* const* rows, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          int32_t* found);
int32_t plain_gap_test(const uint8_t* const* rows, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* found);
int32_t measure_stroke_band(int32_t width, const uint8_t* pixels, int32_t height, int32_t scale, float* value);

// ---- Text line extraction ----
// Overlap of two closed intervals divided by their union (0 apart).
float overlap_ratio(int32_t a1, int32_t a2, int32_t b1, int32_t b2);
// Verdicts per label (labels->verdict, label 1 first) and erasing of the
// rejected labels in page (W x H). 0, or 0xFFFF.
int32_t filter_noise_components(uint8_t* page, int32_t W, int32_t H, ComponentLabels* labels);
int32_t edge_histogram_peak(const int32_t* histogram, int32_t a, int32_t e, int32_t fallback);
// components: n records (used field = ComponentBox::zero).
int32_t extract_horizontal_lines(ComponentBox* components, int32_t n, const int32_t* map, int32_t W, int32_t H,
                                 std::vector<TextLineBox>* out);
int32_t extract_vertical_lines(ComponentBox* components, int32_t n, const int32_t* map, int32_t W, int32_t H,
                               std::vector<TextLineBox>* out);
int32_t extract_text_lines(ComponentBox* components, int32_t n, const int32_t* map, int32_t W, int32_t H,
                           std::vector<TextLineBox>* horizontal, std::vector<TextLineBox>* vertical,
                           int32_t* writingDirection);
// Connected sets of crossing horizontal and vertical lines.
struct CrossingGroup {
    std::vector<int32_t> horizontal, vertical;
};
int32_t group_crossing_lines(const std::vector<TextLineBox>& horizontal, const std::vector<TextLineBox>& vertical,
                             std::vector<CrossingGroup>* groups);

// ---- Line verification ----
int32_t verify_text_lines(const uint8_t* page, int32_t width, int32_t height, const TextLineBox* lines,
                          int32_t count, TextLineBox* boxes, int32_t* boxCount, int32_t kind);

// ---- Candidate selection ----
struct LineGroup {
    int32_t count = 0;
    int32_t members[200];
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    float thickness = 0;
    float mean_gap = 0;
    int32_t align_left = 0, align_right = 0, align_top = 0, align_bottom = 0;
};
inline constexpr int32_t kGroupTable = 200;
int32_t group_horizontal_blocks(TextLineBox* boxes, int32_t count, int32_t b, LineGroup* groups,
                                int32_t* groupCount);
int32_t group_vertical_blocks(TextLineBox* boxes, int32_t count, int32_t b, LineGroup* groups, int32_t* groupCount);
// The chosen boxes are referenced by index into the sorted arrays.
int32_t select_candidate_lines(TextLineBox* horizontal, int32_t hCount, TextLineBox* vertical, int32_t vCount,
                               const uint8_t* const* bwRows, const uint8_t* const* greyRows, int32_t width,
                               int32_t height, int32_t b, int32_t writingDirection, std::vector<int32_t>* hChosen,
                               std::vector<int32_t>* vChosen);

// ---- Layout vote ----
int32_t group_horizontal_paragraphs(TextLineBox* lines, int32_t count, LineGroup* groups, int32_t* groupCount);
int32_t group_vertical_paragraphs(TextLineBox* lines, int32_t count, LineGroup* groups, int32_t* groupCount);
int32_t vote_layout_direction(std::vector<TextLineBox>& h1, std::vector<TextLineBox>& v1,
                              std::vector<TextLineBox>& h2, std::vector<TextLineBox>& v2, int32_t* direction);

// ---- Region binarisation ----
// The threshold binarize_fisher uses, of a histogram of shares.
int32_t fisher_threshold(const double p[256]);
void binarize_fisher(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height);
int32_t masked_window_mean(int32_t width, int32_t height, const uint8_t* source, uint8_t* destination);
int32_t binarize_background_normalized(int32_t width, int32_t height, const uint8_t* source, uint8_t* destination,
                                       int32_t a, float x, int32_t b);

// ---- Slant correction ----
int32_t correct_line_slant(uint8_t* image, int32_t width, int32_t height, int32_t direction);
double find_slant_angle(int32_t columns, int32_t rows, const uint8_t* edges);
void shear_rows(uint8_t* image, int32_t width, int32_t height, double angle);
void shear_columns(uint8_t* image, int32_t width, int32_t height, double angle);
double slant_step();

// ---- Line crop and binary similarity ----
struct Region {
    int32_t left, top, right, bottom;
};
bool line_ink_mostly_removed(const uint8_t* const* raw, const uint8_t* const* clean, Region r);
int32_t binary_simliarity_Vondra(const uint8_t* const* raw, const uint8_t* const* clean, int32_t w, int32_t h,
                                 Region r, int32_t s, const uint8_t* region, int32_t rw, int32_t rh, float* score);
int32_t binary_similarity_scaled(const uint8_t* region, const uint8_t* const* raw, const uint8_t* const* clean,
                                 int32_t w, int32_t h, Region r, int32_t s, int32_t rw, int32_t rh, int32_t k,
                                 float* score);
int32_t binary_similarity_same_scale(const uint8_t* const* clean, const uint8_t* const* raw, Region r,
                                     const uint8_t* crop, float* score);
int32_t crop_text_line(const PassPages& pages, const TextLineBox& candidate, LineCrop* crop, int32_t listLength);
int32_t crop_text_line_inverted(const PassPages& pages, const TextLineBox& candidate, LineCrop* crop);

// ---- Line image features ----
// The configuration words of the line-direction model the features read.
struct FeatureConfig {
    int32_t feature_type = 0, feature_length = 0, pair_directions = 1, code_values = 16, code_bands = 1,
            code_levels = 1, crossing_bins = 1, profile_bands = 1, moment_orders = 1, hrun_bins = 1, vrun_bins = 1;
    float hrun_unit = 1, vrun_unit = 1;
};
FeatureConfig feature_config(const int32_t words[18]);
// True when every count the feature type reads lies in its range (bins and
// orders at least 1, bands at most the 24 rows, at most 3 code scales or 23
// pair distances, 1 to 4 pair directions, finite positive run units) and the
// floats the type writes fit feature_length; a type outside 0-9 writes
// nothing and fits.
bool feature_config_fits(const FeatureConfig& config);
// The feature vector (feature_length floats; std::malloc'd, the caller
// frees it), or null without memory.
float* extract_line_features(const uint8_t* grey, int32_t width, int32_t height, const FeatureConfig& config);
float* extract_line_features(const uint8_t* grey, int32_t width, int32_t height, const LineDirectionModel& model);
// The building blocks, on binary images (0 ink, 255 background).
void binarize_fisher_middle_rows(const uint8_t* grey, int32_t width, int32_t height, uint8_t* out);
bool filter_line_components(uint8_t* image, int32_t width, int32_t height);
std::vector<uint8_t> compact_line_image(const uint8_t* image, int32_t width, int32_t height, int32_t* outWidth,
                                        int32_t* outHeight);
std::vector<uint8_t> resample_to_height24(const uint8_t* image, int32_t width, int32_t height, int32_t* outWidth);
void feature_stroke_crossings(const uint8_t* J, int32_t n, int32_t bins, float* out);
void feature_row_profile(const uint8_t* J, int32_t n, int32_t bands, float* out);
void feature_profile_moments(const uint8_t* J, int32_t n, int32_t bands, int32_t orders, float* out);
void feature_direction_codes(const uint8_t* J, int32_t n, int32_t values, int32_t bands, int32_t scales, float* out);
void feature_pixel_pairs(const uint8_t* J, int32_t n, int32_t values, int32_t bands, int32_t distances,
                         int32_t directions, float* out);
void feature_horizontal_runs(const uint8_t* J, int32_t n, int32_t bands, int32_t bins, float unit, float* out);
void feature_vertical_runs(const uint8_t* J, int32_t n, int32_t bands, int32_t bins, float unit, float* out);
void direction_code_map(const uint8_t* J, int32_t n, int32_t scale, uint8_t* codes);
void pixel_pair_code_map(const uint8_t* J, int32_t n, int32_t direction, int32_t distance, uint8_t* codes);

}  // namespace orient::lines
