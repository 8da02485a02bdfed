#include "plugins/OnxipDetectOrientation/ocr/OcrBinding.h"

#include "plugins/OnxipDetectOrientation/model/ModelFiles.h"
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"

#include "pipeline/include/OnxLog.h"
#include "platform/base/FileSums.h"
#include "platform/module/Module.h"

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace orient {

namespace {

constexpr int32_t kOcrBindingContextFailed = 53;
constexpr uint32_t kCategory = 0x0201FFFF;
constexpr uint32_t kResolution = 150;
// The start status of an engine without its start entry point.
constexpr uint32_t kNoStart = 0x20010;

const char* const kDictionaryFiles[8] = {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic",
                                         "3all_reduceM.mag", "USER1.dic",        "USER1.mag",
                                         "USER2.dic",        "USER2.mag"};

OrientationContext* g_context = nullptr;
// The status of the engine's last start (0: started, or not started at all).
uint32_t g_engineStatus = 0;
// The engine lock: one recognition (text call, result allocation, hand-over)
// at a time.
std::mutex g_engineLock;

// Copies src into a field of kPathChars characters (cut to fit).
void CopyField(char* field, const char* src) { std::snprintf(field, kPathChars, "%s", src ? src : ""); }

// folder "/" name into a field; false when it does not fit.
bool Join(char* field, const char* folder, const char* name) {
    const size_t a = std::strlen(folder), b = std::strlen(name);
    if (a + 1 + b >= kPathChars) return false;
    std::memcpy(field, folder, a);
    field[a] = '/';
    std::memcpy(field + a + 1, name, b + 1);
    return true;
}

}  // namespace

// One thread that runs the jobs handed to it, one at a time, each to its
// end before Run returns; joined by its destructor.
struct EngineThread {
    EngineThread() : worker([this] { Loop(); }) {}
    ~EngineThread() {
        {
            const std::lock_guard<std::mutex> lock(m);
            stop = true;
        }
        cv.notify_all();
        worker.join();
    }
    void Run(const std::function<void()>& f) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [this] { return job == nullptr; });
        job = &f;
        const uint64_t mine = ++posted;
        cv.notify_all();
        cv.wait(lock, [&] { return finished >= mine; });
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            cv.wait(lock, [this] { return job != nullptr || stop; });
            if (job) {
                const std::function<void()>* f = job;
                lock.unlock();
                (*f)();
                lock.lock();
                job = nullptr;
                ++finished;
                cv.notify_all();
            } else {
                return;
            }
        }
    }
    std::mutex m;
    std::condition_variable cv;
    const std::function<void()>* job = nullptr;
    uint64_t posted = 0, finished = 0;
    bool stop = false;
    std::thread worker;  // last: started when the rest is ready
};

namespace {

// Runs f on the binding's engine thread, or here without one.
void OnEngineThread(const OcrEngineBinding* b, const std::function<void()>& f) {
    if (b && b->thread) b->thread->Run(f);
    else f();
}

template <typename T>
void Bind(plat::HMODULE module, const char* name, T* slot) {
    *slot = reinterpret_cast<T>(plat::GetProcAddress(module, name));
}

}  // namespace

std::mutex& unit_lock() {
    static std::mutex lock;
    return lock;
}

OrientationContext* ocr_context() { return g_context; }

int32_t init_ocr_context() {
    const std::lock_guard<std::mutex> lock(unit_lock());
    if (g_context) return 0;
    const std::string folder = SysDep::GetModuleDir() + "/dic";
    auto* context = new (std::nothrow) OrientationContext;
    if (!context) return kOcrBindingContextFailed;
    // A model that differs from the checksum list its builder wrote beside it
    // is damaged: it is not read.
    auto listed = [&folder](const char* name) {
        const std::string path = folder + "/" + name;
        if (plat::CheckFileSum(path, kModelSumsList) != plat::FileSumCheck::Mismatch) return true;
        OnxLog(ONXLOG_ERROR, "%s file=\"%s\" does not match %s", "init_ocr_context", path.c_str(), kModelSumsList);
        return false;
    };
    context->cascade = listed("model.dat") ? load_model(folder) : nullptr;
    context->engine = ocr_engine_open(folder.c_str());
    context->lang = listed("lang_model.dat") ? load_lang_model(folder) : nullptr;
    g_context = context;
    // Without all three no page can be decided: said once, here, where the
    // context is made (the page steps then leave every page as scanned).
    if (!context->engine || !context->cascade || !context->lang) {
        std::string reason;
        auto add = [&reason](const std::string& part) { reason += (reason.empty() ? "" : ", ") + part; };
        if (!context->cascade) add("model.dat refused");
        if (!context->lang) add("lang_model.dat refused");
        if (!context->engine) {
            char text[96];
            if (g_engineStatus != 0)
                std::snprintf(text, sizeof text, "the OCR engine refused its dictionaries (0x%08X)", g_engineStatus);
            else
                std::snprintf(text, sizeof text, "the OCR engine cannot be loaded");
            add(text);
        }
        OnxLog(ONXLOG_ERROR, "%s folder=\"%s\" orientation detection off: %s; %s", "init_ocr_context", folder.c_str(),
               reason.c_str(), kPagesAsScanned);
    }
    return 0;
}

void free_ocr_context() {
    OrientationContext* c = g_context;
    if (!c) return;
    delete c->lang;
    ocr_engine_close(c->engine);
    delete c->cascade;
    delete c;
    g_context = nullptr;
}

OcrEngineBinding* ocr_engine_open(const char* folder) {
    if (!folder || std::strlen(folder) >= kPathChars) {
        OnxLog(ONXLOG_ERROR, "%s folder too long", "ocr_engine_open");
        return nullptr;
    }
    OcrDictionaryPaths paths;
    CopyField(paths.field[0], folder);
    for (int i = 0; i < 8; ++i) CopyField(paths.field[i + 1], kDictionaryFiles[i]);
    return load_ocr_engine(paths);
}

OcrEngineBinding* load_ocr_engine(OcrDictionaryPaths paths) {
    static const char* const kFn = "load_ocr_engine";
    auto* b = new (std::nothrow) OcrEngineBinding;
    if (!b) return nullptr;
    // The library and the eight dictionary paths; a path that does not fit
    // its field is not cut (it would name another file): nothing is loaded.
    char library[kPathChars];
    char file[8][kPathChars];
    bool fits = Join(library, paths.field[0], "orientocr.dll");
    for (int i = 0; i < 8; ++i) fits = Join(file[i], paths.field[0], paths.field[i + 1]) && fits;
    if (!fits) {
        OnxLog(ONXLOG_ERROR, "%s folder=\"%s\" path too long", kFn, paths.field[0]);
        delete b;
        return nullptr;
    }
    plat::HMODULE module = plat::LoadLibraryExA(library, nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        OnxLog(ONXLOG_ERROR, "%s file=\"%s\" cannot be loaded", kFn, library);
        delete b;
        return nullptr;
    }
    b->module = module;
    Bind(module, "yobl_ocr_init", &b->init);
    Bind(module, "yobl_ocr_end", &b->end);
    Bind(module, "yobl_ocr_text3_auto_orientation", &b->text3_auto_orientation);
    Bind(module, "yobl_ocr_char", &b->char_);
    Bind(module, "yobl_ocr_result", &b->result);
    Bind(module, "yobl_ocr_ExtractTextPara", &b->extract_text_para);
    Bind(module, "yobl_ocr_GrayToTextImg", &b->gray_to_text_img);
    Bind(module, "yobl_ocr_BitmapToTextImg", &b->bitmap_to_text_img);
    try {
        b->thread = new EngineThread;
    } catch (const std::exception&) {
        b->thread = nullptr;  // no thread to be had: the calls run on their callers
    }
    // An engine that did not start (a dictionary, index or reduction file
    // that does not read whole and consistent, a missing entry point) cannot
    // recognise: it is released and no binding is returned, so that no page
    // is decided on what it would answer.
    uint32_t rc = kNoStart;
    if (b->init) {
        OnEngineThread(b, [&] {
            rc = b->init(file[0], file[1], file[2], file[3], file[4], file[5], file[6], file[7], nullptr, nullptr, 0);
        });
    }
    g_engineStatus = rc;
    OnxLog(rc ? ONXLOG_ERROR : ONXLOG_TRACE, "%s yobl_ocr_init rc=0x%08X", kFn, rc);
    if (rc != 0 || !b->text3_auto_orientation || !b->result) {
        ocr_engine_close(b);
        return nullptr;
    }
    return b;
}

void ocr_engine_close(OcrEngineBinding* b) {
    if (!b) return;
    if (b->end) OnEngineThread(b, [b] { b->end(); });
    delete b->thread;
    b->thread = nullptr;
    if (b->module) plat::FreeLibrary(static_cast<plat::HMODULE>(b->module));
    delete b;
}

void free_result_set(OcrResultSet* set) {
    std::free(set->blocks);
    std::free(set->chars);
    std::free(set->lines);
    std::free(set->marks);
    *set = OcrResultSet{};
}

int32_t ocr_recognize_bitimage(const OcrEngineBinding* b, OcrResultSet* set, const uint8_t* pixels, int32_t width,
                               int32_t height, int32_t mode) {
    if (!b || !b->text3_auto_orientation || !b->result || !set || width <= 0 || height <= 0) return -1;
    const auto rowBytes = static_cast<uint32_t>(bit_row_bytes(width));
    const uint32_t modeCode = mode == 0 ? 0 : mode == 1 ? 1 : 2;
    const OcrBitImage image{kResolution | rowBytes << 16,
                            static_cast<uint32_t>(height),
                            pixels,
                            0,
                            static_cast<uint32_t>(width - 1) | static_cast<uint32_t>(height - 1) << 16,
                            nullptr,
                            0};
    const std::lock_guard<std::mutex> lock(g_engineLock);
    int32_t rc = 0;
    OnEngineThread(b, [&] {
        OcrTextCounts counts{};
        if (b->text3_auto_orientation(image, modeCode, kCategory, 0, nullptr, &counts, nullptr, 0) != 0) {
            rc = -1;
            return;
        }
        *set = OcrResultSet{};
        const uint32_t chars = OcrCountChars(counts), lines = OcrCountLines(counts), marks = OcrCountMarks(counts),
                       blocks = OcrCountBlocks(counts);
        bool ok = true;
        auto take = [&ok](auto** array, uint32_t* capacity, uint32_t n, size_t size) {
            if (n == 0) return;
            *array = static_cast<std::remove_reference_t<decltype(**array)>*>(std::calloc(n, size));
            if (*array) *capacity = n;
            else ok = false;
        };
        take(&set->chars, &set->char_count, 2 * chars, sizeof(OcrCharResult));
        take(&set->blocks, &set->block_count, blocks, sizeof(OcrBlockResult));
        take(&set->lines, &set->line_count, lines, sizeof(OcrLineResult));
        take(&set->marks, &set->mark_count, marks, sizeof(OcrTextMark));
        if (!ok) {
            free_result_set(set);
            // The pending result is dropped with the next hand-over of this thread.
            OcrResultSet none{};
            b->result(&none);
            rc = 1;
            return;
        }
        rc = static_cast<int32_t>(b->result(set));
    });
    return rc;
}

int32_t ocr_recognize_grayimage(const OcrEngineBinding* b, const uint8_t* pixels, int32_t width, int32_t height,
                                int32_t mode, OcrResultSet* set) {
    if (width <= 0 || height <= 0) return -1;
    const size_t rowBytes = static_cast<size_t>(bit_row_bytes(width)), w = static_cast<size_t>(width);
    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[rowBytes * static_cast<size_t>(height)]());
    if (!bits) return 1;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* g = pixels + static_cast<size_t>(y) * w;
        uint8_t* o = bits.get() + static_cast<size_t>(y) * rowBytes;
        for (size_t x = 0; x < w; ++x) o[x >> 3] |= static_cast<uint8_t>((g[x] < 128) << (7 - (x & 7)));
    }
    return ocr_recognize_bitimage(b, set, bits.get(), width, height, mode);
}

}  // namespace orient
