// Applying setting documents: each `capability` element becomes a MSG_SET in
// the slot that the `chgdir` elements before it address, in document order.
// The whole document is read and checked first; when applying fails part
// way, the settings the source had before are put back.
#include "source/engine/SettingDocument.h"

#include "source/caps/CapabilityContainer.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/CommonLibrary.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/kernel/Process.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace twsource::settings {

namespace {

constexpr TW_UINT16 kCapColourList = 0xA060;

// Values the pass has applied that later steps need.
struct AppliedState {
    uint32_t individual = 0;
    uint32_t carrier = 0;
    int32_t frontMulti = 0;
    int32_t backMulti = 0;
};

enum class Outcome { Done, Warned, Failed };

bool PassOverCondition(short cc) {
    return cc == TWCC_BADCAP || cc == TWCC_BADVALUE || cc == TWCC_CAPUNSUPPORTED || cc == TWCC_CAPBADOPERATION;
}

uint32_t LastErrorOr(uint32_t fallback) {
    const uint32_t e = plat::GetLastError();
    return e ? e : fallback;
}

// The addressing modes of the source, kept and put back whole.
struct Modes {
    explicit Modes(CTWAINDS_Vondra* ds)
        : feed(ds->m_FeedmediaType), individual(ds->m_IndividualMode), setting(ds->m_SettingMode),
          multiInProfile(ds->m_MultiimagesettingInProfile) {
        for (int s = 0; s < 2; ++s) {
            capset[s] = ds->m_CapsetMode[s];
            colour[s] = ds->m_ColorMode[s];
            multi[s] = ds->m_MultiImageMode[s];
        }
    }
    void Restore(CTWAINDS_Vondra* ds) const {
        ds->m_FeedmediaType = feed;
        ds->m_IndividualMode = individual;
        ds->m_SettingMode = setting;
        ds->m_MultiimagesettingInProfile = multiInProfile;
        for (int s = 0; s < 2; ++s) {
            ds->m_CapsetMode[s] = capset[s];
            ds->m_ColorMode[s] = colour[s];
            ds->m_MultiImageMode[s] = multi[s];
        }
    }
    int32_t feed, individual, setting, multiInProfile;
    int32_t capset[2], colour[2], multi[2];
};

class Applier {
public:
    // restoring: a pass that puts earlier settings back; it passes over
    // every failure.
    Applier(CTWAINDS_Vondra* ds, int pass, int* warning, bool restoring)
        : ds_(ds), pass_(pass), warning_(warning), restoring_(restoring) {}

    uint32_t Run(const std::vector<DocItem>& items, bool* touched);

private:
    void Warn() {
        if (warning_) *warning_ = 1;
    }
    uint32_t ResetSizeCapabilities();
    Outcome ApplyCapability(const SettingEntry& e, uint32_t* error);
    bool ApplyDirectory(const std::string& text);
    void ApplyFinalModes();
    void Record(const SettingEntry& e);

    CTWAINDS_Vondra* ds_;
    int pass_;
    int* warning_;
    bool restoring_;
    AppliedState applied_;
    bool directoryMet_ = false;
};

uint32_t Applier::ResetSizeCapabilities() {
    static const TW_UINT16 kIds[] = {ICAP_EXT_OVUDCROP, ICAP_EXT_PAPERWIDTH_INDUNIT, ICAP_EXT_PAPERLENGTH_INDUNIT,
                                     ICAP_SUPPORTEDSIZES};
    for (TW_UINT16 id : kIds) {
        if (!ds_->findCapability(id, true, CALLMODE_GUI)) {
            if (twsource::getConditionCode() == TWCC_CAPUNSUPPORTED) continue;
            twsource::setConditionCode(TWCC_BUMMER);
            if (restoring_) continue;
            return LastErrorOr(plat::ERROR_INTERNAL_ERROR);
        }
        TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
        plat::SetLastError(0);
        short rc = ds_->dat_capability(MSG_GETDEFAULT, &cap, CALLMODE_GUI);
        if (rc == TWRC_SUCCESS) rc = ds_->dat_capability(MSG_SET, &cap, CALLMODE_PROFILE);
        if (cap.hContainer) _DSM_Free(cap.hContainer);
        if (rc == TWRC_SUCCESS) continue;
        if (rc == TWRC_CHECKSTATUS || PassOverCondition(twsource::getConditionCode()) || restoring_) {
            Warn();
            break;
        }
        return LastErrorOr(plat::ERROR_INTERNAL_ERROR);
    }
    return 0;
}

void Applier::Record(const SettingEntry& e) {
    switch (e.capId) {
    case ICAP_EXT_INDIVIDUALSETTING: applied_.individual = static_cast<uint32_t>(e.value); break;
    case ICAP_EXT_CARRIERSHEET: applied_.carrier = static_cast<uint32_t>(e.value); break;
    case ICAP_EXT_MULTIIMAGESETTING:
    case ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE:
    case ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE:
    case kCapColourList:
        (ds_->getIndividualMode() == INDIVIDUAL_BACK ? applied_.backMulti : applied_.frontMulti) =
            ds_->getMultiImageMode();
        break;
    default: break;
    }
}

// Builds the container of an entry in DSM memory; null for a shape the
// source's containers do not take (*shapeOk false) or when memory fails.
TW_HANDLE BuildContainer(const SettingEntry& e, bool* shapeOk) {
    *shapeOk = true;
    const TW_UINT16 type = static_cast<TW_UINT16>(e.itemType);
    std::vector<uint8_t> b;
    auto u16 = [&](uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    u16(type);
    if (e.conType == TWON_ONEVALUE && type <= TWTY_BOOL) {
        u32(static_cast<uint32_t>(e.value));
    } else if (e.conType == TWON_ONEVALUE && type == TWTY_FIX32) {
        u16(static_cast<uint16_t>(e.whole));
        u16(e.frac);
    } else if (e.conType == TWON_ONEVALUE && type == TWTY_FRAME) {
        for (int i = 0; i < 8; ++i) u16(static_cast<uint16_t>(e.frame[i]));
    } else if (e.conType == TWON_ONEVALUE && type >= TWTY_STR32 && type <= TWTY_STR255) {
        const size_t room = CTWAINContainer::GetItemSize(type);
        b.resize(2 + room, 0);
        std::memcpy(b.data() + 2, e.text.data(), std::min(e.text.size(), room - 1));
    } else if (e.conType == TWON_ARRAY &&
               (type == TWTY_INT8 || type == TWTY_INT16 || type == TWTY_UINT8 || type == TWTY_UINT16)) {
        const size_t width = CTWAINContainer::GetItemSize(type);
        u32(static_cast<uint32_t>(e.items.size()));
        for (int32_t v : e.items) {
            b.push_back(static_cast<uint8_t>(v));
            if (width == 2) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8));
        }
    } else if (e.conType == TWON_ARRAY && type == TWTY_FIX32) {
        u32(static_cast<uint32_t>(e.items.size() / 2));
        for (int32_t v : e.items) u16(static_cast<uint32_t>(v));
    } else {
        *shapeOk = false;
        return nullptr;
    }
    TW_HANDLE h = _DSM_Alloc(static_cast<TW_UINT32>(b.size()));
    if (!h) return nullptr;
    void* p = _DSM_LockMemory(h);
    if (!p) {
        _DSM_Free(h);
        return nullptr;
    }
    std::memcpy(p, b.data(), b.size());
    _DSM_UnlockMemory(h);
    return h;
}

Outcome Applier::ApplyCapability(const SettingEntry& e, uint32_t* error) {
    *error = 0;
    const TW_UINT16 id = static_cast<TW_UINT16>(e.capId);
    if (pass_ == PASS_USER_AGAIN && !directoryMet_ && (id == ICAP_HIGHLIGHT || id == ICAP_SHADOW))
        return Outcome::Done;
    if (id == ICAP_EXT_CARRIERSHEETMEDIA || id == CAP_EXT_OPERATIONPANELENABLED) return Outcome::Done;
    if (id == ICAP_EXT_MULTIIMAGESETTING) {
        ds_->setMultiimagesettingInProfile(e.value);
        if (e.value != 0) {
            Record(e);
            return Outcome::Done;
        }
    }
    if (!ds_->findCapability(id, false, CALLMODE_GUI))
        return twsource::getConditionCode() == TWCC_CAPUNSUPPORTED ? Outcome::Warned : Outcome::Failed;
    bool shapeOk = true;
    TW_CAPABILITY cap{id, static_cast<TW_UINT16>(e.conType), BuildContainer(e, &shapeOk)};
    if (!shapeOk) return Outcome::Warned;
    if (!cap.hContainer) {
        *error = plat::ERROR_NOT_ENOUGH_MEMORY;
        return Outcome::Failed;
    }
    plat::SetLastError(0);
    const short rc = ds_->dat_capability(MSG_SET, &cap, CALLMODE_PROFILE);
    _DSM_Free(cap.hContainer);
    switch (rc) {
    case TWRC_SUCCESS: Record(e); return Outcome::Done;
    case TWRC_CHECKSTATUS: return Outcome::Warned;
    case TWRC_FAILURE: return Outcome::Failed;
    default: *error = plat::ERROR_INTERNAL_ERROR; return Outcome::Failed;
    }
}

bool Applier::ApplyDirectory(const std::string& text) {
    const std::vector<std::string> w = SplitDirName(text.c_str());
    if (w.size() < 2) return false;
    if (w[0] == "/CameraSide" && w.size() == 2) {
        const bool individual = applied_.individual == 1;
        if (w[1] == "Top") ds_->setIndividualMode(individual ? INDIVIDUAL_FRONT : INDIVIDUAL_BOTH);
        else if (w[1] == "Bottom") ds_->setIndividualMode(individual ? INDIVIDUAL_BACK : INDIVIDUAL_BOTH);
        else if (w[1] == "Both") ds_->setIndividualMode(INDIVIDUAL_BOTH);
        else return false;
        return true;
    }
    if (w[0] == "/CameraSheet" && w.size() == 2) {
        if (w[1] == "NotUse") ds_->setFeedmediaType(FEEDMEDIA_CURRENT);
        else if (w[1] == "Normal") ds_->setFeedmediaType(FEEDMEDIA_NORMAL);
        else if (w[1] == "Carrier") ds_->setFeedmediaType(FEEDMEDIA_CARRIERSHEET);
        else return false;
        return true;
    }
    if (w[0] != "/Camera" || w.size() < 3 || w.size() > 4) return false;
    if (w[2] != "Top" && w[2] != "Bottom" && w[2] != "Both") return false;
    COLOR_MODE colour;
    if (w[1] == "Bitonal") colour = COLOR_MODE_BW;
    else if (w[1] == "Gray") colour = COLOR_MODE_GRAY;
    else if (w[1] == "Color") colour = COLOR_MODE_RGB;
    else return false;
    CAPSET_MODE capset = CAPSET_MODE_0;
    if (w.size() == 4) {
        if (w[3] == "Ext1") capset = CAPSET_MODE_1;
        else if (w[3] == "Ext2") capset = CAPSET_MODE_2;
        else return false;
    }
    ds_->setCapsetMode(capset);
    const uint32_t set = GetColourSet(ds_);
    int mode;
    if (!(set & 0x1000)) {
        mode = (set & 0x2000) ? 1 : (set & 0x4000) ? 7 : 1;
    } else if (set & 0x1) {
        if ((set & 0x6) == 0x6) mode = 6;
        else if (set & 0x2) mode = 5;
        else if (set & 0x4) mode = 3;
        else return false;
    } else {
        if ((set & 0x6) != 0x6) return false;
        mode = 4;
    }
    if (applied_.frontMulti == 1 || applied_.frontMulti == 2 || applied_.frontMulti == 256) mode = 1;
    ds_->setColorMode(colour);
    ds_->setMultiImageMode(static_cast<MULTIIMAGE_MODE>(mode));
    return true;
}

void Applier::ApplyFinalModes() {
    if (applied_.carrier != 0) {
        TW_CAPABILITY cap{ICAP_EXT_CARRIERSHEETMEDIA, TWON_DONTCARE16, nullptr};
        if (!ds_->findCapability(ICAP_EXT_CARRIERSHEETMEDIA, false, CALLMODE_GUI)) return;
        const short rc = ds_->dat_capability(MSG_GET, &cap, CALLMODE_GUI);
        if (rc != TWRC_SUCCESS || !cap.hContainer) {
            if (cap.hContainer) _DSM_Free(cap.hContainer);
            return;
        }
        uint32_t item = 0xFFFFFFFF;
        if (const auto* p = static_cast<const uint8_t*>(_DSM_LockMemory(cap.hContainer))) {
            if (cap.ConType == TWON_ONEVALUE) item = static_cast<uint32_t>(p[2] | p[3] << 8);
            _DSM_UnlockMemory(cap.hContainer);
        }
        _DSM_Free(cap.hContainer);
        if (item == 0) ds_->setFeedmediaType(FEEDMEDIA_CARRIERSHEET);
        else if (item == 1) ds_->setFeedmediaType(FEEDMEDIA_NORMAL);
    } else {
        ds_->setFeedmediaType(FEEDMEDIA_CURRENT);
    }
    if (applied_.individual != 0) {
        const INDIVIDUAL_MODE kept = ds_->getIndividualMode();
        ds_->setIndividualMode(INDIVIDUAL_FRONT);
        ds_->setMultiImageMode(static_cast<MULTIIMAGE_MODE>(applied_.frontMulti));
        ds_->setIndividualMode(INDIVIDUAL_BACK);
        ds_->setMultiImageMode(static_cast<MULTIIMAGE_MODE>(applied_.backMulti));
        ds_->setIndividualMode(kept);
    } else {
        ds_->setIndividualMode(INDIVIDUAL_BOTH);
        ds_->setMultiImageMode(static_cast<MULTIIMAGE_MODE>(applied_.frontMulti));
    }
}

uint32_t Applier::Run(const std::vector<DocItem>& items, bool* touched) {
    // The version is checked before anything changes.
    char version[32] = {};
    const bool haveVersion = GetModuleFileVersion(version, sizeof version) != 0;
    size_t end = items.size();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind != DocItemKind::Version) continue;
        if (!haveVersion) {
            end = i;  // the document ends here
            break;
        }
        if (pass_ == PASS_USER && items[i].text != version) {
            end = i;
            if (!restoring_) return plat::ERROR_PRODUCT_VERSION;
        }
    }

    if (warning_) *warning_ = 0;
    *touched = true;
    if (const uint32_t err = ResetSizeCapabilities()) return err;
    for (size_t i = 0; i < end; ++i) {
        const DocItem& item = items[i];
        switch (item.kind) {
        case DocItemKind::Capability: {
            uint32_t error = 0;
            const Outcome o = ApplyCapability(item.entry, &error);
            if (o == Outcome::Warned) Warn();
            if (o != Outcome::Failed) break;
            if (!error && (PassOverCondition(twsource::getConditionCode()) || restoring_)) {
                Warn();
                break;
            }
            if (restoring_) break;
            return error ? error : LastErrorOr(plat::ERROR_INTERNAL_ERROR);
        }
        case DocItemKind::Directory:
            directoryMet_ = true;
            if (!ApplyDirectory(item.text)) Warn();
            break;
        case DocItemKind::Skipped:
        case DocItemKind::EntryError: Warn(); break;
        case DocItemKind::Version:
        case DocItemKind::Scanner: break;
        }
    }
    ApplyFinalModes();
    return 0;
}

// One pass over the elements of a document; touched tells whether the
// source may have changed.
uint32_t ApplyItems(CTWAINDS_Vondra* source, const std::vector<DocItem>& items, int pass, int* warning,
                    bool restoring, bool* touched) {
    *touched = false;
    if (items.empty()) return plat::ERROR_CANT_ACCESS_FILE;
    Applier applier(source, pass, warning, restoring);
    const uint32_t result = applier.Run(items, touched);
    // Whatever the pass left, the addressed streams follow the modes it set
    // (a pass refused before it began leaves the source as it was).
    if (*touched) source->adjustTargetStream(true);
    return result;
}

// One pass over the document at path, read and checked whole first.
uint32_t ApplyItems(CTWAINDS_Vondra* source, const char* path, int pass, int* warning, bool restoring,
                    bool* touched) {
    *touched = false;
    std::vector<DocItem> items;
    if (const uint32_t err = ReadSettingDocument(path, &items)) return err;
    return ApplyItems(source, items, pass, warning, restoring, touched);
}

// A document of the source's settings as they are now, to put back when
// applying fails part way; removed when it goes out of scope.
class Snapshot {
public:
    explicit Snapshot(CTWAINDS_Vondra* source) : source_(source), modes_(source) {
        static std::atomic<unsigned> counter{0};
        path_ = plat::GetTempPath() + "twsource_settings_" + std::to_string(plat::GetCurrentProcessId()) + "_" +
                std::to_string(counter++) + ".xml";
        int warning = 0;
        error_ = WriteSettingDocument(source, path_.c_str(), &warning);
    }
    ~Snapshot() { std::remove(path_.c_str()); }
    uint32_t error() const { return error_; }
    void PutBack() {
        bool touched = false;
        int warning = 0;
        ApplyItems(source_, path_.c_str(), PASS_DEFAULT, &warning, true, &touched);
        modes_.Restore(source_);
    }

private:
    CTWAINDS_Vondra* source_;
    Modes modes_;
    std::string path_;
    uint32_t error_ = 0;
};

}  // namespace

uint32_t ApplySettingFile(CTWAINDS_Vondra* source, const char* path, int pass, int* warning) {
    if (!source || !path || !*path) return plat::ERROR_INVALID_PARAMETER;
    bool touched = false;
    return ApplyItems(source, path, pass, warning, false, &touched);
}

std::string DefaultDocumentPath(CTWAINDS_Vondra* source) {
    CommonLibrary common(source);
    std::string folder;
    if (!common.InstallFolder(&folder)) return {};
    const bool english = common.UsesDocument0409(SourceLanguage(source, TWLG_ENGLISH));
    return plat::JoinPath(folder, english ? "KVRVDSTI_0409.xml" : "KVRVDSTI.xml");
}

}  // namespace twsource::settings

using namespace twsource::settings;

// Pass 1 on the user's document; on a version mismatch the default document
// (pass 0) and the user's document again (pass 2). When a pass fails after
// it began to change the source, the settings from before the call are put
// back, so the source is never left half configured.
extern "C" TWSOURCE_API uint32_t SetCustomDSDataFromFile(CTWAINDS_Vondra* source, const char* path, int* warning) {
    if (warning) *warning = 0;
    if (!source || !path || !*path || std::strlen(path) > 259) return plat::ERROR_INVALID_PARAMETER;
    // The user's document is read once, whole; one that cannot be read is
    // refused before anything else happens.
    std::vector<DocItem> items;
    if (const uint32_t err = ReadSettingDocument(path, &items)) return err;
    if (items.empty()) return plat::ERROR_CANT_ACCESS_FILE;

    Snapshot snapshot(source);
    if (snapshot.error()) return snapshot.error();
    bool touched = false;
    uint32_t err = ApplyItems(source, items, PASS_USER, warning, false, &touched);
    if (err == plat::ERROR_PRODUCT_VERSION && !touched) {
        const std::string fallback = DefaultDocumentPath(source);
        bool touchedDefault = false;
        err = fallback.empty() ? plat::ERROR_CANT_ACCESS_FILE
                               : ApplyItems(source, fallback.c_str(), PASS_DEFAULT, warning, false, &touchedDefault);
        touched = touchedDefault;
        if (!err) err = ApplyItems(source, items, PASS_USER_AGAIN, warning, false, &touched);
        touched = touched || touchedDefault;
    }
    if (err && touched) snapshot.PutBack();
    return err;
}
