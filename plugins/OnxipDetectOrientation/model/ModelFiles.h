// The two trained models of the orientation decision, read from the
// dictionary folder: "lang_model.dat", the line-direction model, and
// "model.dat", the text-window cascade. Both files are 32-bit little-endian
// values in a fixed order, without magic number or version.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace orient {

// The checksum list the model builder writes beside the two models
// (platform/base/FileSums.h); the plug-in refuses a listed model that does
// not match it.
inline constexpr const char* kModelSumsList = "models.crc32";

struct LineDirectionModel {
    int32_t config[18] = {};  // feature extraction settings (words 16, 17 are floats)
    int32_t input_dims = 0;        // D
    int32_t class_input_dims = 0;  // D'
    int32_t classifier_type = 0;   // 0 nearest prototype, 1 logistic, 2 multilayer network
    int32_t class_count = 0;       // C
    int32_t projection_flag = -1;  // >= 0: projection block present, > 0: applied
    int32_t projection_dims = 0;   // P
    std::vector<float> projection_mean;    // D
    std::vector<float> projection_matrix;  // P x D, row i gives output i
    // Type 2: the layer sizes (input first, C last) and for each layer i >= 1
    // its layer_sizes[i] rows of layer_sizes[i - 1] + 1 weights, bias last.
    std::vector<int32_t> layer_sizes;
    std::vector<std::vector<float>> layer_weights;
    // Type 1: C rows of D' weights and the bias. Type 0: K prototypes per
    // class of D' values, prototype i of class c at (c * K + i) * D'.
    std::vector<float> logistic_weights;
    int32_t prototypes_per_class = 0;
    std::vector<float> prototypes;
    // Scratch space of a classification: class outputs (types 1, 2) and the
    // hidden layers' outputs (type 2). A classification holds scratch_lock
    // while it uses them.
    std::vector<float> class_outputs;
    std::vector<std::vector<float>> layer_outputs;
    std::mutex scratch_lock;

    int32_t feature_type() const { return config[1]; }
    int32_t feature_length() const { return config[2]; }
};

struct CascadeFeature {
    int32_t x = 0, y = 0, width = 0, height = 0;  // the rectangle inside the window
    int32_t image_index = 0;                      // which of the four feature images
    std::vector<int32_t> array1, array2;          // read, not used
};

struct CascadeNode {
    int32_t feature_index;
    float threshold;
    int32_t below;  // next node, or -j: leaf j
    int32_t above;
};
static_assert(sizeof(CascadeNode) == 16);

struct CascadeStage {
    std::vector<CascadeFeature> features;
    std::vector<CascadeNode> nodes;  // the walk starts at the last one
    std::vector<float> leaf_values;  // leaf_values[j] is the output of leaf j
    float stage_threshold = 0;
    float pass_output = 0;
    float reject_output = 0;
};

struct TextCascadeModel {
    int32_t window_width = 0;
    int32_t window_height = 0;
    std::vector<CascadeStage> stages;
};

// Reads "<folder>/lang_model.dat": the model, or null when the file is
// missing, ends early, holds counts that do not fit it (negative, beyond the
// file's length, a feature count other than the configured feature length,
// a classifier input or layer chain that does not match the feature and
// class counts, a feature configuration whose counts leave their ranges or
// do not fit the feature length, a prototype classifier without prototypes)
// or bytes beyond its end. The reason goes to the log at level 1.
LineDirectionModel* load_lang_model(const std::string& folder);
// Reads "<folder>/model.dat" in the same way; a feature rectangle outside
// the window, or a stage of more than four features, is refused too.
TextCascadeModel* load_model(const std::string& folder);

// The leaf a stage's node walk reaches for the feature values (one per
// feature): its output. Walks at most as many steps as the stage has nodes.
float cascade_stage_output(const CascadeStage& stage, const float* featureValues);

}  // namespace orient
