#include "plugins/OnxipDetectOrientation/model/ModelFiles.h"

#include "plugins/OnxipDetectOrientation/lines/LineStages.h"

#include "pipeline/include/OnxLog.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace orient {

namespace {

// A whole model file in memory, read value by value; every count is checked
// against what is left of the file before anything is allocated from it.
class Reader {
public:
    bool Open(const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        bool ok = size >= 0;
        if (ok) {
            try {
                bytes_.resize(static_cast<size_t>(size));
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
        ok = ok && std::fread(bytes_.data(), 1, bytes_.size(), f) == bytes_.size();
        std::fclose(f);
        return ok;
    }
    bool Int(int32_t* v) { return Raw(v, 4); }
    bool Float(float* v) { return Raw(v, 4); }
    // n values (n checked against the rest of the file first).
    template <typename T>
    bool Array(std::vector<T>* out, int64_t n) {
        if (n < 0 || n > Left() / 4) return Fail();
        out->resize(static_cast<size_t>(n));
        return Raw(out->data(), static_cast<size_t>(n) * 4);
    }
    bool Skip(int64_t words) {
        if (words < 0 || words > Left() / 4) return Fail();
        at_ += static_cast<size_t>(words) * 4;
        return true;
    }
    // A count of records of at least minWords words each that the rest of
    // the file can hold.
    bool Count(int32_t* n, int64_t minWords) {
        if (!Int(n)) return false;
        if (*n < 0 || (minWords > 0 && *n > Left() / (4 * minWords))) return Fail();
        return true;
    }
    int64_t Left() const { return static_cast<int64_t>(bytes_.size() - at_); }
    bool AtEnd() const { return at_ == bytes_.size(); }
    bool Fail() {
        failed_ = true;
        return false;
    }

private:
    bool Raw(void* dst, size_t n) {
        if (n > bytes_.size() - at_) return Fail();
        if (n) std::memcpy(dst, bytes_.data() + at_, n);  // little-endian host
        at_ += n;
        return true;
    }
    std::vector<uint8_t> bytes_;
    size_t at_ = 0;
    bool failed_ = false;
};

constexpr int32_t kMaxClasses = 65536;

// Product of two counts in floats, or -1 when it would pass the limit.
int64_t Product(int64_t a, int64_t b) {
    if (a < 0 || b < 0) return -1;
    if (a != 0 && b > (int64_t{1} << 40) / a) return -1;
    return a * b;
}

bool ReadLangModel(Reader& r, LineDirectionModel& m) {
    for (int32_t& w : m.config)
        if (!r.Int(&w)) return false;
    if (!r.Int(&m.input_dims) || !r.Int(&m.class_input_dims) || !r.Int(&m.classifier_type) ||
        !r.Int(&m.class_count) || !r.Int(&m.projection_flag))
        return false;
    // The feature vector the line features write is feature_length floats,
    // and the projection reads D of them; every count the configuration
    // gives the features lies in its range and fits that vector.
    if (m.input_dims <= 0 || m.class_count <= 0 || m.class_input_dims < 0 || m.input_dims != m.feature_length() ||
        !lines::feature_config_fits(lines::feature_config(m.config)))
        return r.Fail();
    // The class vote keeps four counters per class: a count that no
    // classifier block backs stays small.
    if (m.class_count > kMaxClasses) return r.Fail();
    if (m.projection_flag >= 0) {
        if (!r.Int(&m.projection_dims) || m.projection_dims <= 0) return false;
        if (!r.Array(&m.projection_mean, m.input_dims)) return false;
        if (!r.Array(&m.projection_matrix, Product(m.projection_dims, m.input_dims))) return false;
    }
    const int32_t seen = m.projection_flag > 0 ? m.projection_dims : m.input_dims;
    switch (m.classifier_type) {
        case 2: {
            int32_t layers = 0;
            if (!r.Count(&layers, 1) || layers < 2) return false;
            if (!r.Array(&m.layer_sizes, layers)) return false;
            if (m.layer_sizes.front() != seen || m.layer_sizes.back() != m.class_count) return false;
            for (int32_t s : m.layer_sizes)
                if (s <= 0) return false;
            m.layer_weights.resize(static_cast<size_t>(layers));
            for (int32_t i = 1; i < layers; ++i)
                if (!r.Array(&m.layer_weights[static_cast<size_t>(i)],
                             Product(m.layer_sizes[static_cast<size_t>(i)], m.layer_sizes[static_cast<size_t>(i) - 1] + 1)))
                    return false;
            m.class_outputs.assign(static_cast<size_t>(m.class_count), 0.0f);
            m.layer_outputs.resize(static_cast<size_t>(layers));
            for (int32_t i = 1; i + 1 < layers; ++i)
                m.layer_outputs[static_cast<size_t>(i)].assign(static_cast<size_t>(m.layer_sizes[static_cast<size_t>(i)]), 0.0f);
            break;
        }
        // The prototype and logistic blocks in the layout their classifiers
        // read: C x K prototypes of D' values, and per class D' weights
        // followed by the bias. D' is what the classifier sees.
        case 1:
            if (m.class_input_dims != seen) return false;
            if (!r.Array(&m.logistic_weights, Product(m.class_count, int64_t{m.class_input_dims} + 1))) return false;
            m.class_outputs.assign(static_cast<size_t>(m.class_count), 0.0f);
            break;
        case 0:
            if (m.class_input_dims != seen) return false;
            // A nearest-prototype classifier without prototypes has nothing to compare.
            if (!r.Count(&m.prototypes_per_class, 0) || m.prototypes_per_class == 0) return r.Fail();
            if (!r.Array(&m.prototypes,
                         Product(Product(m.class_count, m.prototypes_per_class), m.class_input_dims)))
                return false;
            break;
        default:
            break;
    }
    return true;
}

bool ReadStage(Reader& r, CascadeStage& s) {
    if (!r.Skip(1)) return false;
    int32_t count = 0;
    if (!r.Count(&count, 13)) return false;  // a feature holds at least 13 words
    s.features.resize(static_cast<size_t>(count));
    for (CascadeFeature& f : s.features) {
        int32_t c = 0;
        if (!r.Skip(2) || !r.Int(&f.x) || !r.Int(&f.y) || !r.Int(&f.width) || !r.Int(&f.height) || !r.Skip(1) ||
            !r.Count(&c, 0) || !r.Skip(2) || !r.Int(&f.image_index) || !r.Skip(2))
            return false;
        if (f.image_index < 0 || f.image_index > 3 || f.x < 0 || f.y < 0 || f.width <= 0 || f.height <= 0)
            return r.Fail();
        if (!r.Array(&f.array1, c) || !r.Array(&f.array2, c)) return false;
    }
    if (!r.Count(&count, 4)) return false;
    s.nodes.resize(static_cast<size_t>(count));
    int32_t leaves = 0;
    for (CascadeNode& n : s.nodes) {
        if (!r.Int(&n.feature_index) || !r.Float(&n.threshold) || !r.Int(&n.below) || !r.Int(&n.above)) return false;
    }
    if (!r.Count(&leaves, 1)) return false;
    if (!r.Array(&s.leaf_values, leaves)) return false;
    // Every node names a feature and leads to a node or a leaf of the stage.
    const auto target = [&](int32_t next) { return next >= 0 ? next < count : -int64_t{next} < leaves; };
    for (const CascadeNode& n : s.nodes)
        if (n.feature_index < 0 || n.feature_index >= static_cast<int32_t>(s.features.size()) || !target(n.below) ||
            !target(n.above))
            return r.Fail();
    int32_t skip = 0;
    return r.Int(&skip) && r.Float(&s.stage_threshold) && r.Skip(4) && r.Float(&s.pass_output) && r.Skip(1) &&
           r.Float(&s.reject_output) && r.Skip(1);
}

template <typename M, typename F>
M* Load(const std::string& folder, const char* name, F read) {
    const std::string path = folder + "/" + name;
    Reader r;
    if (!r.Open(path)) {
        OnxLog(ONXLOG_ERROR, "%s file=\"%s\" cannot be read", "load_model", path.c_str());
        return nullptr;
    }
    std::unique_ptr<M> m(new (std::nothrow) M);
    if (!m) return nullptr;
    bool ok = false;
    try {
        ok = read(r, *m) && r.AtEnd();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        OnxLog(ONXLOG_ERROR, "%s file=\"%s\" malformed (%lld bytes left)", "load_model", path.c_str(),
               static_cast<long long>(r.Left()));
        return nullptr;
    }
    return m.release();
}

}  // namespace

LineDirectionModel* load_lang_model(const std::string& folder) {
    return Load<LineDirectionModel>(folder, "lang_model.dat", ReadLangModel);
}

TextCascadeModel* load_model(const std::string& folder) {
    return Load<TextCascadeModel>(folder, "model.dat", [](Reader& r, TextCascadeModel& m) {
        int32_t unused = 0, stages = 0;
        if (!r.Int(&m.window_width) || !r.Int(&m.window_height) || !r.Int(&unused) || !r.Count(&stages, 14))
            return false;
        if (m.window_width <= 0 || m.window_height <= 0 || stages == 0) return r.Fail();
        m.stages.resize(static_cast<size_t>(stages));
        for (CascadeStage& s : m.stages)
            if (!ReadStage(r, s)) return false;
        // Every feature rectangle lies inside the window (in 64 bits: the
        // fields may be near the 32-bit limit), and a stage has at most the
        // four features a window evaluation holds. Whether the window fits
        // the line image is the scoring's check (cascade_fits).
        for (const CascadeStage& s : m.stages) {
            if (s.features.size() > 4) return r.Fail();
            for (const CascadeFeature& f : s.features)
                if (int64_t{f.x} + f.width > m.window_width || int64_t{f.y} + f.height > m.window_height)
                    return r.Fail();
        }
        return true;
    });
}

float cascade_stage_output(const CascadeStage& stage, const float* values) {
    if (stage.nodes.empty()) return stage.leaf_values.empty() ? 0.0f : stage.leaf_values[0];
    int32_t node = static_cast<int32_t>(stage.nodes.size()) - 1;
    for (size_t steps = 0; steps <= stage.nodes.size(); ++steps) {
        const CascadeNode& n = stage.nodes[static_cast<size_t>(node)];
        const int32_t next = values[n.feature_index] < n.threshold ? n.below : n.above;
        if (next < 0) return stage.leaf_values[static_cast<size_t>(-next)];
        node = next;
    }
    return stage.reject_output;  // a walk that loops ends as a rejection
}

}  // namespace orient
