// A pipeline's parameter record, its unit order table and its parameter
// blocks: one base block plus a copy per stream, side and image kind.
#include "pipeline/OnxipCore/Pipeline.h"

#include "pipeline/OnxipCore/CoreInternal.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"
#include "platform/kernel/Handle.h"

#include <cstring>
#include <string_view>

namespace onxip::core {

namespace {

int BlockIndex(int stream, int side, int kindBlock) { return stream * 6 + side * 3 + kindBlock; }

// Path prefixes replaced by a folder.
struct PathPrefix {
    std::string_view prefix;
    std::string (*folder)();
};
const PathPrefix kPathPrefixes[] = {
    {"%APPDATA%", &SysDep::GetRoamingFolder},
    {"%LOCALAPPDATA%", &SysDep::GetLocalFolder},
    {"%COMMONAPPDATA%", &SysDep::GetCommonFolder},
    {"%HOME%", &SysDep::GetDocumentsFolder},
    {"%DESKTOP%", &SysDep::GetDesktopFolder},
};

void* AllocZeroed(size_t bytes) {
    void* p = nullptr;
    if (OnxipCommonAllocMem(&p, static_cast<uint32_t>(bytes)) != ONXIP_OK || !p) return nullptr;
    std::memset(p, 0, bytes);
    return p;
}

}  // namespace

Pipeline::Pipeline(Core* owner) : core(owner) {
    plat::InitializeCriticalSection(&threadLock_);
    plat::InitializeCriticalSection(&pageLock_);
    plat::InitializeCriticalSection(&newPageLock_);
    plat::InitializeCriticalSection(&pageDoneLock_);
    plat::InitializeCriticalSection(&runnerLock);
    startEvent_ = plat::CreateEvent(nullptr, plat::FALSE, plat::FALSE, nullptr);
}

Pipeline::~Pipeline() {
    KillAllIpProc();
    DeleteAllPages();
    FreeTables();
    for (OnxipIpunitInfo& info : plugins_)
        if (core) core->UnloadIpunit(&info);
    plugins_.clear();
    plat::DeleteCriticalSection(&threadLock_);
    plat::DeleteCriticalSection(&pageLock_);
    plat::DeleteCriticalSection(&newPageLock_);
    plat::DeleteCriticalSection(&pageDoneLock_);
    plat::DeleteCriticalSection(&runnerLock);
    if (startEvent_) plat::CloseHandle(startEvent_);
}

// ---- Parameter record.

int32_t Pipeline::SetParam(const OnxipPipelineParam* p) {
    if (!p) return ONXIP_ERR_INVALID_ARG;
    if (p->size != sizeof(OnxipPipelineParam)) return ONXIP_ERR_RECORD_SIZE;
    flags_ = (flags_ & 0xFFFF0000u) | p->flags;
    hostContext_ = p->hostContext;
    std::memcpy(pageDefaults_, p->pageDefaults, sizeof(pageDefaults_));
    side_ = p->side;
    feed_ = p->feed;
    bgColor_ = p->bgColor;
    orientation_ = p->orientation;
    std::memcpy(streams_, p->streams, sizeof(streams_));
    threadNum_ = p->threadNum;
    threadPriority_ = p->threadPriority;
    OnxLog(ONXLOG_PARAM, "%s flags=0x%08X side=0x%02X feed=%d bg-color=%d orientation=%d", "Pipeline::SetParam",
           flags_, side_, feed_, bgColor_, orientation_);
    for (int s = 0; s < 3; ++s) {
        const OnxipStreamParam& st = streams_[s];
        OnxLog(ONXLOG_PARAM, "%s stream=%d side=%d output-kind-mask=0x%08X", "Pipeline::SetParam", s, 0,
               st.frontKindMask);
        OnxLog(ONXLOG_PARAM, "%s stream=%d side=%d output-kind-mask=0x%08X", "Pipeline::SetParam", s, 1,
               st.backKindMask);
        OnxLog(ONXLOG_PARAM, "%s stream=%d output-side-mask=0x%08X param-side-mask=0x%08X flags=0x%08X",
               "Pipeline::SetParam", s, st.outputSideMask, st.paramSideMask, st.flags);
    }
    return ONXIP_OK;
}

int32_t Pipeline::GetParam(OnxipPipelineParam* p) const {
    if (!p) return ONXIP_ERR_INVALID_ARG;
    if (p->size != sizeof(OnxipPipelineParam)) return ONXIP_ERR_RECORD_SIZE;
    std::memset(p, 0, sizeof(*p));
    p->size = sizeof(OnxipPipelineParam);
    // Offsets 4-7 receive the whole flags word.
    std::memcpy(&p->flags, &flags_, sizeof(flags_));
    p->hostContext = hostContext_;
    std::memcpy(p->pageDefaults, pageDefaults_, sizeof(pageDefaults_));
    p->side = side_;
    p->feed = feed_;
    p->bgColor = bgColor_;
    p->orientation = orientation_;
    p->threadNum = threadNum_;
    p->threadPriority = threadPriority_;
    std::memcpy(p->streams, streams_, sizeof(streams_));
    return ONXIP_OK;
}

// ---- Ext-info.

int32_t Pipeline::CheckParamExtinfo(const OnxipIpunitExtInfo& ext) {
    if (ext.stream < -1 || ext.stream > 2 || ext.side < -1 || ext.side > 1 || (ext.outputKindMask & ~0x1Cu)) {
        OnxLog(ONXLOG_UNEXPECTED, "%s stream=%d side=%d output-kind-mask=0x%08X", "Ipunit::CheckParamExtinfo",
               ext.stream, ext.side, ext.outputKindMask);
        return ONXIP_ERR_INVALID_ARG;
    }
    return ONXIP_OK;
}

int32_t Pipeline::GetIpunitParamExtInfo(OnxipIpunitExtInfo* ext) const {
    if (!ext) {
        OnxLog(ONXLOG_ERROR, "%s cur_ext_info=NULL", "Pipeline::GetIpunitParamExtInfo");
        return ONXIP_ERR_INVALID_ARG;
    }
    *ext = extInfo_;
    return ONXIP_OK;
}

// ---- Tables.

void Pipeline::FreeBlockData(OnxipParamEntry* block) {
    if (!block) return;
    for (uint32_t i = 0; i < tableParams_; ++i) {
        if (block[i].data) OnxipCommonFreeMem(block[i].data);
        block[i].data = nullptr;
    }
}

void Pipeline::FreeTables() {
    if (params_) {
        for (int b = 0; b < kParamBlocks; ++b) FreeBlockData(params_ + static_cast<size_t>(b) * (tableParams_ + 1));
        OnxipCommonFreeMem(params_);
    }
    if (units_) OnxipCommonFreeMem(units_);
    params_ = nullptr;
    units_ = nullptr;
    tableUnits_ = 0;
    tableParams_ = 0;
    dropoutUnit_ = nullptr;
    for (auto& b : blocks_) b = nullptr;
}

int32_t Pipeline::SetTables() {
    FreeTables();
    units_ = static_cast<OnxipIpunitEntry*>(AllocZeroed(sizeof(OnxipIpunitEntry) * (unitCount_ + 1)));
    params_ = static_cast<OnxipParamEntry*>(
        AllocZeroed(sizeof(OnxipParamEntry) * kParamBlocks * static_cast<size_t>(paramCount_ + 1)));
    if (!units_ || !params_) {
        FreeTables();
        return ONXIP_ERR_NO_MEMORY;
    }
    tableUnits_ = unitCount_;
    tableParams_ = paramCount_;
    uint32_t units = 0, params = 0;
    for (const OnxipIpunitInfo& info : plugins_) {
        for (uint32_t i = 0; info.units && i < info.unitCount && units < unitCount_; ++i) units_[units++] = info.units[i];
        for (uint32_t i = 0; info.params && i < info.paramCount && params < paramCount_; ++i) {
            OnxipParamEntry& e = params_[params++];
            e = info.params[i];
            // A default structure value of the plug-in is copied, so that
            // every data block of the tables is the pipeline's own.
            if (e.data && e.kind < 0 && e.maximum > 0) {
                void* copy = AllocZeroed(static_cast<size_t>(e.maximum));
                if (!copy) return ONXIP_ERR_NO_MEMORY;
                std::memcpy(copy, e.data, static_cast<size_t>(e.maximum));
                e.data = copy;
            } else {
                e.data = nullptr;
            }
        }
    }
    if (units != unitCount_)
        OnxLog(ONXLOG_ERROR, "%s DefaultOrdersNum %d/%d", "Pipeline::SetTables", static_cast<int>(unitCount_),
               static_cast<int>(units));
    if (params != paramCount_)
        OnxLog(ONXLOG_ERROR, "%s DefaultParamsNum %d/%d", "Pipeline::SetTables", static_cast<int>(paramCount_),
               static_cast<int>(params));
    return ONXIP_OK;
}

int32_t Pipeline::SortOrders() {
    if (units_) {
        for (uint32_t i = 0; i < tableUnits_; ++i)
            for (uint32_t j = i + 1; j < tableUnits_; ++j)
                if (units_[j].order < units_[i].order) std::swap(units_[i], units_[j]);
        // The drop-out unit is remembered by address; find it again.
        if (dropoutUnit_) SetOrderDropout();
    }
    OnxLog(ONXLOG_TRACE, "Pipeline::SortOrders  ip    order    kind       flags     log");
    for (uint32_t i = 0; units_ && i < tableUnits_; ++i) {
        const OnxipIpunitEntry& u = units_[i];
        OnxLog(ONXLOG_TRACE, "Pipeline::SortOrders 0x%03X 0x%06X 0x%08X 0x%08X %d %s", u.ipCode, u.order, u.kindMask,
               static_cast<uint32_t>(u.flags), u.logSwitch, u.name ? u.name : "");
    }
    return ONXIP_OK;
}

void Pipeline::SortParams() {
    if (!params_) return;
    for (uint32_t i = 0; i < tableParams_; ++i)
        for (uint32_t j = i + 1; j < tableParams_; ++j)
            if (static_cast<int32_t>(params_[j].id) < static_cast<int32_t>(params_[i].id))
                std::swap(params_[i], params_[j]);
}

int32_t Pipeline::SetOrderDropout() {
    dropoutUnit_ = nullptr;
    for (uint32_t i = 0; units_ && i < tableUnits_; ++i) {
        if (units_[i].ipCode == 0x00C) {
            dropoutUnit_ = &units_[i];
            return ONXIP_OK;
        }
    }
    OnxLog(ONXLOG_TRACE, "%s cannot-find", "Pipeline::SetOrderDropout");
    return ONXIP_OK;
}

int32_t Pipeline::CopyBaseBlock() {
    if (!params_) return ONXIP_OK;
    const size_t stride = tableParams_ + 1;
    for (int b = 0; b < kParamBlocks; ++b) blocks_[b] = params_ + static_cast<size_t>(b) * stride;
    const OnxipParamEntry* base = blocks_[0];
    for (int b = 1; b < kParamBlocks; ++b) {
        const int stream = b / 6, side = (b / 3) % 2, kind = b % 3;
        OnxipParamEntry* block = blocks_[b];
        for (uint32_t i = 0; i < tableParams_; ++i) {
            if (block[i].data) OnxipCommonFreeMem(block[i].data);
            block[i] = base[i];
            block[i].data = nullptr;
            if (!base[i].data) continue;
            const uint32_t share = base[i].sharing;
            if (((share & 1) && stream > 0) || ((share & 4) && side > 0) || ((share & 2) && kind > 0)) continue;
            void* copy = AllocZeroed(static_cast<size_t>(base[i].maximum));
            if (!copy) return ONXIP_ERR_NO_MEMORY;
            std::memcpy(copy, base[i].data, static_cast<size_t>(base[i].maximum));
            block[i].data = copy;
        }
    }
    return ONXIP_OK;
}

int32_t Pipeline::SetIpcodeFlags(uint32_t ip, uint32_t flags) {
    if (!units_) {
        OnxLog(ONXLOG_ERROR, "%s no-table ip=0x%03X flag=0x%08X", "Pipeline::SetIpcodeFlags", ip, flags);
        return ONXIP_OK;
    }
    for (uint32_t i = 0; i < tableUnits_; ++i) {
        if (units_[i].ipCode == ip) {
            units_[i].flags = static_cast<uint8_t>(flags);
            return ONXIP_OK;
        }
    }
    OnxLog(ONXLOG_ERROR, "%s no-order ip-code=0x%03X flag=0x%08X", "Pipeline::SetIpcodeFlags", ip, flags);
    return ONXIP_OK;
}

int32_t Pipeline::SetIpcodeOrder(uint32_t ip, uint32_t order) {
    if (!units_) {
        OnxLog(ONXLOG_ERROR, "%s no-table ip=0x%03X order=0x%08X", "Pipeline::SetIpcodeOrder", ip, order);
        return ONXIP_OK;
    }
    for (uint32_t i = 0; i < tableUnits_; ++i) {
        if (units_[i].ipCode == ip) {
            units_[i].order = order;
            SortOrders();
            return ONXIP_OK;
        }
    }
    OnxLog(ONXLOG_ERROR, "%s no-order ip=0x%03X order=0x%08X", "Pipeline::SetIpcodeOrder", ip, order);
    return ONXIP_OK;
}

int Pipeline::FindParam(uint32_t id) const {
    const OnxipParamEntry* base = BaseBlock();
    for (uint32_t i = 0; base && i < tableParams_; ++i)
        if (base[i].id == id) return static_cast<int>(i);
    return -1;
}

int32_t Pipeline::SetIpunitParam(const OnxipIpunitExtInfo* extIn, uint32_t ip, uint32_t id,
                                 const OnxipParamEntry* value) {
    OnxipIpunitExtInfo ext = extIn ? *extIn : extInfo_;
    if (!value) return ONXIP_ERR_INVALID_ARG;
    if (ip != ((id >> 12) & 0xFFF)) {
        OnxLog(ONXLOG_ERROR, "%s ip-code param-id=0x%08X ip-code=0x%08X", "Pipeline::SetIpunitParam", id, ip);
        return ONXIP_ERR_INVALID_ARG;
    }
    uint32_t extWord = 0;
    std::memcpy(&extWord, &ext, sizeof(extWord));
    if (ext.stream < -1 || ext.stream > 2 || ext.side < -1 || ext.side > 1) {
        OnxLog(ONXLOG_ERROR, "%s ext-info stream=%d side=%d ext-info=0x%08X", "Pipeline::SetIpunitParam", ext.stream,
               ext.side, extWord);
        return ONXIP_ERR_INVALID_ARG;
    }
    const OnxipParamEntry* base = BaseBlock();
    if (!base) {
        OnxLog(ONXLOG_ERROR, "%s param=NULL mParams=0x%p", "Pipeline::SetIpunitParam", static_cast<void*>(params_));
        return ONXIP_ERR_INVALID_ARG;
    }
    const int index = FindParam(id);
    if (index < 0) {
        OnxLog(ONXLOG_ERROR, "%s param-id param-id=0x%08X param=0x%p mParams=0x%p", "Pipeline::SetIpunitParam", id,
               static_cast<const void*>(base), static_cast<void*>(params_));
        return ONXIP_ERR_INVALID_ARG;
    }
    const uint32_t share = base[index].sharing;
    if (share & 1) ext.stream = 0;
    if (share & 4) ext.side = 0;
    const int s0 = ext.stream < 0 ? 0 : ext.stream, s1 = ext.stream < 0 ? 2 : ext.stream;
    const int d0 = ext.side < 0 ? 0 : ext.side, d1 = ext.side < 0 ? 1 : ext.side;
    for (int s = s0; s <= s1; ++s) {
        for (int d = d0; d <= d1; ++d) {
            OnxipIpunitExtInfo one = ext;
            one.stream = static_cast<int8_t>(s);
            one.side = static_cast<int8_t>(d);
            const int32_t rc = SetIpunitParamIdx(value, index, one);
            if (rc != ONXIP_OK) return rc;
        }
    }
    return ONXIP_OK;
}

int32_t Pipeline::StorePath(OnxipParamEntry* entry, const OnxipParamEntry* value, int index,
                            const OnxipIpunitExtInfo& ext, int kindBlock) {
    const auto* src = static_cast<const OnxipPathParam*>(value->data);
    auto* dst = static_cast<OnxipPathParam*>(entry->data);
    const auto dropData = [&] {
        OnxipCommonFreeMem(entry->data);
        entry->data = nullptr;
    };
    if (src->length > ONXIP_PATH_MAX_CHARS) {
        OnxLog(ONXLOG_ERROR, "%s idx=%d param=0x%p new-param=0x%p length=%d", "Pipeline::SetIpunitParamIdx", index,
               static_cast<void*>(entry), static_cast<const void*>(value), static_cast<int>(src->length));
        dropData();
        return ONXIP_ERR_NO_PARAM;
    }
    std::string text(src->text, strnlen(src->text, src->length));
    for (const PathPrefix& p : kPathPrefixes) {
        if (text.compare(0, p.prefix.size(), p.prefix) == 0) {
            text = p.folder() + text.substr(p.prefix.size());
            break;
        }
    }
    // A folder that makes the path longer than the record holds is refused
    // like a long path, never cut.
    if (text.size() > ONXIP_PATH_MAX_CHARS) {
        OnxLog(ONXLOG_ERROR, "%s idx=%d param=0x%p new-param=0x%p length=%d", "Pipeline::SetIpunitParamIdx", index,
               static_cast<void*>(entry), static_cast<const void*>(value), static_cast<int>(text.size()));
        dropData();
        return ONXIP_ERR_NO_PARAM;
    }
    dst->length = static_cast<uint16_t>(text.size());
    std::memcpy(dst->text, text.c_str(), text.size() + 1);
    OnxLog(ONXLOG_PARAM, "%s pl=0x%08X param=0x%08X idx=%d path=\"%s\" ext-info=[%d,%d,%d]",
           "Pipeline::SetIpunitParamIdx", id, entry->id, index, dst->text, ext.stream, ext.side, kindBlock);
    return ONXIP_OK;
}

void Pipeline::StoreScannerName(OnxipParamEntry* entry, const void* data) {
    const size_t room = static_cast<size_t>(entry->maximum) - sizeof(uint32_t);
    const char* src = static_cast<const char*>(data) + sizeof(uint32_t);
    const std::string text(src, strnlen(src, room));
    size_t at = std::string::npos;
    for (std::string_view prefix : {"qel-", "Qel-", "QEL-", "RN"}) {
        const size_t pos = text.find(prefix);
        if (pos < at) at = pos;
    }
    char* dst = static_cast<char*>(entry->data) + sizeof(uint32_t);
    if (at == std::string::npos) {
        OnxLog(ONXLOG_ERROR, "%s scanner-name=\"%s\" no-model", "Pipeline::SetIpunitParamIdx", text.c_str());
        return;
    }
    // The designation runs from the series prefix to the next blank.
    size_t end = text.find_first_of(" \t", at);
    if (end == std::string::npos) end = text.size();
    const std::string model = text.substr(at, end - at);
    std::memcpy(dst, model.c_str(), std::min(model.size(), room - 1));
}

int32_t Pipeline::SetIpunitParamIdx(const OnxipParamEntry* value, int index, const OnxipIpunitExtInfo& ext) {
    uint32_t extWord = 0;
    std::memcpy(&extWord, &ext, sizeof(extWord));
    if (ext.stream < 0 || ext.stream > 2 || ext.side < 0 || ext.side > 1) {
        OnxLog(ONXLOG_ERROR, "%s ext-info stream=%d side=%d ext-info=0x%08X", "Pipeline::SetIpunitParamIdx",
               ext.stream, ext.side, extWord);
        return ONXIP_ERR_INVALID_ARG;
    }
    const uint32_t mask = (ext.outputKindMask & 0x1C) ? (ext.outputKindMask & 0x1C) : 0x1C;
    for (int k = 0; k < 3; ++k) {
        OnxipParamEntry* block = blocks_[BlockIndex(ext.stream, ext.side, k)];
        if (!block) {
            if (ext.stream == 0 && ext.side == 0 && k == 0) block = params_;
            if (!block) continue;
        }
        OnxipParamEntry* entry = &block[index];
        if (!(mask & (1u << (k + 2))) && !(entry->sharing & 2)) continue;
        if (entry->kind < 0) {
            if (!value->data) return ONXIP_ERR_NO_PARAM;
            const uint32_t size = *static_cast<const uint32_t*>(value->data);
            const bool pathBad = entry->kind == ONXIP_PARAM_KIND_PATH && entry->maximum != sizeof(OnxipPathParam);
            if (entry->maximum < static_cast<int32_t>(sizeof(uint32_t)) ||
                size != static_cast<uint32_t>(entry->maximum) || pathBad) {
                OnxLog(ONXLOG_ERROR, "%s idx=%d param=0x%p new-param=0x%p size=%d/%d", "Pipeline::SetIpunitParamIdx",
                       index, static_cast<void*>(entry), static_cast<const void*>(value), static_cast<int>(size),
                       entry->maximum);
                return ONXIP_ERR_RECORD_SIZE;
            }
            if (!entry->data) {
                entry->data = AllocZeroed(static_cast<size_t>(entry->maximum));
                if (!entry->data) return ONXIP_ERR_NO_MEMORY;
            }
            std::memset(entry->data, 0, static_cast<size_t>(entry->maximum));
            *static_cast<uint32_t*>(entry->data) = static_cast<uint32_t>(entry->maximum);
            if (entry->kind == ONXIP_PARAM_KIND_PATH) {
                const int32_t rc = StorePath(entry, value, index, ext, k);
                if (rc != ONXIP_OK) return rc;
            } else if (entry->id == ONXIP_PARAM_SCANNER_NAME) {
                StoreScannerName(entry, value->data);
            } else {
                std::memcpy(entry->data, value->data, static_cast<size_t>(entry->maximum));
            }
        } else if (entry->kind == 0) {
            OnxLog(ONXLOG_ERROR, "%s Den idx=%d param=0x%p new-param=0x%p", "Pipeline::SetIpunitParamIdx", index,
                   static_cast<void*>(entry), static_cast<const void*>(value));
            return ONXIP_ERR_NO_PARAM;
        } else {
            if (value->value < entry->minimum || value->value > entry->maximum) {
                OnxLog(ONXLOG_ERROR, "%s Value idx=%d param=0x%p new-param=0x%p", "Pipeline::SetIpunitParamIdx",
                       index, static_cast<void*>(entry), static_cast<const void*>(value));
                return ONXIP_ERR_NO_PARAM;
            }
            entry->value = value->value;
        }
        OnxLog(ONXLOG_PARAM, "%s pl=0x%08X param=0x%08X idx=%d value=%d ext-info=[%d,%d,%d]",
               "Pipeline::SetIpunitParamIdx", id, entry->id, index, value->value, ext.stream, ext.side, k);
        if (entry->sharing & 2) break;
    }
    return ONXIP_OK;
}

int32_t Pipeline::GetIpunitParam(const OnxipIpunitExtInfo* extIn, uint32_t ip, uint32_t id,
                                 OnxipParamEntry* out) const {
    OnxipIpunitExtInfo ext = extIn ? *extIn : extInfo_;
    const auto fail = [&](int32_t ec, int point) {
        OnxLog(ONXLOG_ERROR, "pipeline::GetIpunitParam ec=%d point=%d ip=0x%03X param=0x%08X value=%d ext-info=[%d,%d]",
               ec, point, ip, id, out ? out->value : 0, ext.stream, ext.side);
        return ec;
    };
    if (!out) return fail(ONXIP_ERR_INVALID_ARG, 10);
    if (static_cast<uint8_t>(ext.stream) > 2 || static_cast<uint8_t>(ext.side) > 1) {
        OnxLog(ONXLOG_ERROR, "%s stream=%u side=%u", "Pipeline::GetIpunitParam", static_cast<uint8_t>(ext.stream),
               static_cast<uint8_t>(ext.side));
        return fail(ONXIP_ERR_INVALID_ARG, 10);
    }
    if (ip != ((id >> 12) & 0xFFF)) {
        OnxLog(ONXLOG_ERROR, "%s param-id=0x%08X ip-code=%u", "Pipeline::GetIpunitParam", id, ip);
        return fail(ONXIP_ERR_INVALID_ARG, 20);
    }
    if (!blocks_[0]) {
        OnxLog(ONXLOG_ERROR, "%s param=NULL", "Pipeline::GetIpunitParam");
        return fail(ONXIP_ERR_INVALID_ARG, 30);
    }
    const int index = FindParam(id);
    if (index < 0) return fail(ONXIP_ERR_INVALID_ARG, 40);
    const uint32_t share = blocks_[0][index].sharing;
    if (share & 1) ext.stream = 0;
    if (share & 4) ext.side = 0;
    const int32_t rc = GetIpunitParamIdx(ext, index, out);
    return rc == ONXIP_OK ? rc : fail(rc, 50);
}

int32_t Pipeline::GetIpunitParamIdx(const OnxipIpunitExtInfo& ext, int index, OnxipParamEntry* out) const {
    const auto fail = [&](int32_t ec, int point, int k) {
        OnxLog(ONXLOG_ERROR, "pipeline::GetIpunitParamIdx ec=%d point=%d idx=%d value=%d ext-info=[%d,%d,%d]", ec,
               point, index, out->value, ext.stream, ext.side, k);
        return ec;
    };
    if (static_cast<uint8_t>(ext.stream) > 2 || static_cast<uint8_t>(ext.side) > 1)
        return fail(ONXIP_ERR_INVALID_ARG, 10, 0);
    const uint32_t mask = ext.outputKindMask & 0x1C;
    int k = 0;
    if (!(blocks_[0][index].sharing & 2)) {
        while (k < 2 && mask && !(mask & (1u << (k + 2)))) ++k;
    }
    const OnxipParamEntry* block = blocks_[BlockIndex(ext.stream, ext.side, k)];
    if (!block) return fail(ONXIP_ERR_INVALID_ARG, 10, k);
    const OnxipParamEntry& entry = block[index];
    if (entry.kind > 0) {
        *out = entry;
        return ONXIP_OK;
    }
    if (entry.kind == 0) return fail(ONXIP_ERR_NO_PARAM, 40, k);
    if (!out->data) {
        *out = entry;
        return ONXIP_OK;
    }
    if (*static_cast<const uint32_t*>(out->data) != static_cast<uint32_t>(entry.maximum))
        return fail(ONXIP_ERR_RECORD_SIZE, 30, k);
    void* keep = out->data;
    *out = entry;
    out->data = keep;
    if (entry.data) std::memcpy(keep, entry.data, static_cast<size_t>(entry.maximum));
    return ONXIP_OK;
}

}  // namespace onxip::core
