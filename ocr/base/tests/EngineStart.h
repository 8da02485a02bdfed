// The engine started in the process with the dictionaries of a folder, for
// tests and benchmarks that run it through its exports: the engine library
// of that folder is loaded first, so that the start finds its companion
// libraries beside it.
#pragma once

#include "ocr/base/GlobalData.h"
#include "platform/module/Module.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" uint32_t yobl_ocr_init(const char*, const char*, const char*, const char*, const char*, const char*,
                                  const char*, const char*, const char*, const char*, uint32_t);
extern "C" uint32_t yobl_ocr_init_mqdf(const char*);
extern "C" uint32_t yobl_ocr_end();

namespace ocrtest {

// Loads the engine library of `folder` into *engine and starts the engine
// with the folder's dictionaries and MQDF parameters: 0, or the first
// failing start's code (1 when the library or the global data could not be
// had).
inline uint32_t StartEngineFrom(const std::string& folder, plat::HMODULE* engine) {
    const std::string dir = folder + "/";
    *engine = plat::LoadLibraryA((dir + "orientocr.so").c_str());
    if (!*engine || global_data_init() != 1) return 1;
    std::vector<std::string> p;
    for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                          "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
        p.push_back(dir + n);
    const uint32_t started = yobl_ocr_init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(),
                                           p[5].c_str(), p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0);
    return started != 0 ? started : yobl_ocr_init_mqdf((dir + "3all_reduceM.mqdf").c_str());
}

}  // namespace ocrtest
