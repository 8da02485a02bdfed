// Fuzz target of the settings files of the pipeline core: every input is
// read as a pipeline's default settings file, as a user settings file that
// a default file names, and as the core's own settings file, through the
// core's exports as the host calls them. A copy of the core and of two test
// plug-ins lies in a module folder of this process (IPU lines load them).
#include "pipeline/include/OnxipCore.h"
#include "pipeline/include/OnxipRecords.h"
#include "platform/module/Module.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Core {
#define BIND(name) decltype(&Onxip##name) name = nullptr;
    BIND(InitCore) BIND(ShutdownCore) BIND(CreatePipeline) BIND(DeletePipeline) BIND(LoadPipelineSetting)
    BIND(GetPipelineParam) BIND(AcceptableImageKind)
#undef BIND
    fs::path top;
    fs::path folder;

    Core() {
        // The core's folder of the tree, with the build's platform folder
        // where the copy's run path looks for it.
        top = fs::temp_directory_path() / ("onxip-settings-fuzz-" + std::to_string(std::random_device{}()));
        folder = top / "twain_32/Kvrvondra/OnxipCore";
        fs::create_directories(folder);
        fs::create_directory_symlink(ONXIP_FUZZ_PLATFORM_DIR, top / "platform");
        const auto over = fs::copy_options::overwrite_existing;
        fs::copy_file(ONXIP_FUZZ_CORE_PATH, folder / "OnxipCore.so", over);
        fs::copy_file(fs::path(ONXIP_FUZZ_CORE_PATH).parent_path() / "OnxipCommon.so", folder / "OnxipCommon.so", over);
        for (const char* plugin : {"TestPluginA.onxu", "TestPluginB.onxu"})
            fs::copy_file(fs::path(ONXIP_FUZZ_PLUGIN_DIR) / plugin, folder / plugin, over);
        // A default file that names the input as its user file, and one
        // that puts back the process-wide values an input may have changed.
        Write("FuzzUserHost.onxs", "IPU|TestPluginA\nIPU-END\nSETTINGS-1|" + (folder / "FuzzUser.onxs").string() + "\n");
        Write("FuzzReset.onxs", "CHECK-MEM-SIZE-FLAGS|1|10|0|5\nLOG-MASK|3\nLOG-SIZE|10\nLOG-MODE|1\n"
                                "ALLOC-A-LOT-OF-MEMORY|0\n");
        plat::HMODULE h = plat::LoadLibraryA((folder / "OnxipCore.so").c_str());
        if (!h) {
            std::fprintf(stderr, "cannot load the core copy\n");
            std::abort();
        }
#define BIND(name)                                                                            \
    name = reinterpret_cast<decltype(&Onxip##name)>(plat::GetProcAddress(h, "Onxip" #name)); \
    if (!name) std::abort();
        BIND(InitCore) BIND(ShutdownCore) BIND(CreatePipeline) BIND(DeletePipeline) BIND(LoadPipelineSetting)
        BIND(GetPipelineParam) BIND(AcceptableImageKind)
#undef BIND
    }

    // The folder goes with the object at exit. (A handler given to atexit
    // while the object was still being made would run after its destructor,
    // with the path gone, and leave the folder behind.)
    ~Core() {
        std::error_code ec;
        fs::remove_all(top, ec);
    }

    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << text;
    }

    static Core& TheCore() {
        static Core core;
        return core;
    }

    // Loads a default settings file into a new pipeline, uses the pipeline
    // as the host would next, and deletes it.
    void LoadAndUse(const char* name) const {
        uint32_t pl = 0;
        if (CreatePipeline(&pl) != ONXIP_OK) std::abort();
        LoadPipelineSetting(pl, name);
        OnxipPipelineParam param{};
        param.size = sizeof(param);
        GetPipelineParam(pl, &param);
        uint32_t mask = 0;
        AcceptableImageKind(pl, &mask);
        if (DeletePipeline(pl) != ONXIP_OK) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Core& c = Core::TheCore();
    const std::string text(reinterpret_cast<const char*>(data), size);
    c.Write("FuzzDefault.onxs", text);
    c.Write("FuzzUser.onxs", text);
    c.Write("OnxipCoreFuzz.onxs", text);
    if (c.InitCore() != ONXIP_OK) std::abort();
    c.LoadAndUse("FuzzDefault");
    c.LoadAndUse("FuzzUserHost");
    c.LoadAndUse("FuzzReset");
    c.ShutdownCore();
    return 0;
}
