// A pipeline of the core: its parameter record, the plug-ins it uses, the
// sorted unit table, the 18 parameter blocks (stream x side x image kind),
// its settings files and its run state.
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace onxip::core {

class Core;

inline constexpr int kParamBlocks = 18;
inline constexpr uint32_t kDefaultStackSize = 1048576;
inline constexpr int32_t kDefaultPreviewMaxSize = 32760;

class Pipeline {
public:
    explicit Pipeline(Core* core);
    // Frees the tables and lets go of the plug-ins.
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // ---- Parameter record. 35 null, 33 wrong size, else 0.
    int32_t SetParam(const OnxipPipelineParam* param);
    int32_t GetParam(OnxipPipelineParam* param) const;

    // ---- Ext-info: the stream, side and kinds later parameter calls use.
    // 0, or 35 when a field is out of range.
    static int32_t CheckParamExtinfo(const OnxipIpunitExtInfo& ext);
    void SetIpunitParamExtInfo(const OnxipIpunitExtInfo& ext) { extInfo_ = ext; }
    int32_t GetIpunitParamExtInfo(OnxipIpunitExtInfo* ext) const;

    // ---- Tables.
    int32_t SetTables();
    int32_t SortOrders();
    void SortParams();
    int32_t SetOrderDropout();
    int32_t CopyBaseBlock();
    int32_t SetIpcodeFlags(uint32_t ip, uint32_t flags);
    int32_t SetIpcodeOrder(uint32_t ip, uint32_t order);
    // Sets or reads a unit parameter; ext null takes the current ext-info.
    // 0, 33 wrong structure size, 34 no memory, 35 bad ext-info, ip code or
    // id, 36 not settable, out of range or no data.
    int32_t SetIpunitParam(const OnxipIpunitExtInfo* ext, uint32_t ip, uint32_t id, const OnxipParamEntry* value);
    int32_t SetIpunitParamIdx(const OnxipParamEntry* value, int index, const OnxipIpunitExtInfo& ext);
    int32_t GetIpunitParam(const OnxipIpunitExtInfo* ext, uint32_t ip, uint32_t id, OnxipParamEntry* out) const;
    int32_t GetIpunitParamIdx(const OnxipIpunitExtInfo& ext, int index, OnxipParamEntry* out) const;

    // ---- Settings files.
    // Reads the default file (name without extension, wildcards allowed;
    // empty: "OnxipDefault*"), then the user files. 0, 39, 44 or a table error.
    int32_t LoadSettings(const std::string& name);
    // Reads one user file (full path). 0 or 44.
    int32_t LoadUserSettings(const std::string& path);
    // Applies one line of either kind of file. 0, 43 or the setter's error.
    int32_t LoadSettingsSub(const OnxipIpunitExtInfo& ext, const std::vector<std::string>& tokens);

    // ---- Run (the worker side is not built yet).
    int ThreadNum() const { return runningThreads_; }
    int32_t WorkerMain() { return ONXIP_OK; }
    void SetCallback(OnxipHostCallback callback) { callback_ = callback; }

    // ---- Read access for the core and for tests of the tables.
    uint32_t id = 0;
    uint32_t serial = 0;
    Core* core = nullptr;
    uint32_t Flags() const { return flags_; }
    const OnxipIpunitEntry* Units() const { return units_; }
    const OnxipIpunitEntry* DropoutUnit() const { return dropoutUnit_; }
    uint32_t UnitCount() const { return tableUnits_; }
    uint32_t ParamCount() const { return tableParams_; }
    uint8_t ThreadCount() const { return threadNum_; }
    int8_t ThreadPriority() const { return threadPriority_; }
    uint32_t StackSize() const { return stackSize_; }
    int32_t PreviewMaxSize() const { return previewMaxSize_; }

private:
    void FreeTables();
    void FreeBlockData(OnxipParamEntry* block);
    // Index of the id in the base block, or -1.
    int FindParam(uint32_t id) const;
    const OnxipParamEntry* BaseBlock() const { return blocks_[0] ? blocks_[0] : params_; }
    int32_t LoadPlugin(const std::string& name);
    int32_t SetPathParam(uint32_t id, const std::string& path, const OnxipIpunitExtInfo& ext);
    int32_t StorePath(OnxipParamEntry* entry, const OnxipParamEntry* value, int index,
                      const OnxipIpunitExtInfo& ext, int kindBlock);
    void StoreScannerName(OnxipParamEntry* entry, const void* data);

    // Record fields.
    uint32_t flags_ = 0;
    uint32_t hostContext_ = 0;
    uint32_t pageDefaults_[4] = {};
    uint8_t side_ = 0xFF;
    uint8_t feed_ = 0;
    int8_t bgColor_ = 0;
    int8_t orientation_ = 0;
    OnxipStreamParam streams_[3] = {{0x10, 0, 3, 1, {0, 0}, 0}, {}, {}};
    uint8_t threadNum_ = 0;
    int8_t threadPriority_ = -1;
    uint32_t stackSize_ = kDefaultStackSize;
    int32_t previewMaxSize_ = kDefaultPreviewMaxSize;
    OnxipIpunitExtInfo extInfo_ = {0, 0, {0, 0}, 0};

    // Plug-ins and tables.
    std::vector<OnxipIpunitInfo> plugins_;
    uint32_t unitCount_ = 0;
    uint32_t paramCount_ = 0;
    uint32_t tableUnits_ = 0;   // entries of the tables as built
    uint32_t tableParams_ = 0;
    OnxipIpunitEntry* units_ = nullptr;
    OnxipParamEntry* params_ = nullptr;
    OnxipParamEntry* blocks_[kParamBlocks] = {};
    OnxipIpunitEntry* dropoutUnit_ = nullptr;

    // Scanner lists of the gray and colour decisions.
    std::vector<std::string> grayDevices_;
    bool grayAllDevices_ = false;
    std::vector<std::string> colorDevices_;
    bool colorAllDevices_ = false;

    // Run state.
    uint8_t runningThreads_ = 0;
    OnxipHostCallback callback_ = nullptr;
};

}  // namespace onxip::core
