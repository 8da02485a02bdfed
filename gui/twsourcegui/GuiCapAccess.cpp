#include "gui/twsourcegui/GuiBase.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/SourceAccess.h"
#include "gui/twsourcegui/widgets/CustomMessageBox.h"

#include "platform/twain/TwainConstants.h"
#include "source/core/CustomVocabulary.h"

#include <QCoreApplication>
#include <QString>

#include <cstring>

// ---- readers ----

GuiCapContainer::GuiCapContainer(CTWAINDS_Vondra* source, uint16_t capId)
    : m_Capability{capId, 0, nullptr}, m_Status(TWRC_FAILURE), m_Data(nullptr), m_Source(source) {
    const SourceFunctions& s = twsourcegui::Source();
    m_Status = s.getCapContainer ? s.getCapContainer(source, &m_Capability) : TWRC_FAILURE;
    if (m_Status != TWRC_SUCCESS) {
        // A refusing source leaves no container to hand back.
        if (m_Capability.hContainer && s.dsmFree) s.dsmFree(m_Capability.hContainer);
        throw CapException(CapException::kRefused, capId);
    }
    m_Data = m_Capability.hContainer && s.dsmLock ? static_cast<const uint8_t*>(s.dsmLock(m_Capability.hContainer))
                                                  : nullptr;
    if (!m_Data) {
        if (m_Capability.hContainer && s.dsmFree) s.dsmFree(m_Capability.hContainer);
        throw CapException(CapException::kLockFailed, capId);
    }
}

GuiCapContainer::~GuiCapContainer() {
    const SourceFunctions& s = twsourcegui::Source();
    if (s.dsmUnlock) s.dsmUnlock(m_Capability.hContainer);
    if (m_Capability.hContainer && s.dsmFree) s.dsmFree(m_Capability.hContainer);
}

uint32_t GuiCapContainer::Word(uint32_t offset) const {
    uint32_t v = 0;
    std::memcpy(&v, m_Data + offset, sizeof v);
    return v;
}

TW_FIX32 GuiCapContainer::Fix32(uint32_t offset) const {
    TW_FIX32 v{};
    std::memcpy(&v, m_Data + offset, sizeof v);
    return v;
}

uint16_t GuiCapContainer::Half(uint32_t offset) const {
    uint16_t v = 0;
    std::memcpy(&v, m_Data + offset, sizeof v);
    return v;
}

uint16_t GuiCapContainer::GetItemType() const { return Half(0); }

uint32_t GuiCapContainer::GetNumItems() const {
    return m_Capability.ConType == TWON_ENUMERATION || m_Capability.ConType == TWON_ARRAY ? Word(2) : 1;
}

uint16_t GuiCapContainer::GetItem16(uint32_t i) const {
    if (i >= GetNumItems()) return 0;
    if (m_Capability.ConType == TWON_ENUMERATION) return Half(14 + 2 * i);
    if (m_Capability.ConType == TWON_ARRAY) return Half(6 + 2 * i);
    return Half(2);
}

uint16_t GuiCapContainer::GetCurrentItem16() const {
    if (m_Capability.ConType == TWON_ENUMERATION) return GetItem16(Word(6));
    if (m_Capability.ConType == TWON_RANGE) return Half(18);
    return Half(2);
}

GuiCapBoolEnum::GuiCapBoolEnum(CTWAINDS_Vondra* source, uint16_t capId)
    : GuiCapContainer(source, capId), m_TrueOffered(false), m_FalseOffered(false), m_Current(0) {
    Scan();
}

void GuiCapBoolEnum::Scan() {
    m_TrueOffered = m_FalseOffered = false;
    const uint32_t count = GetNumItems();
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t item = GetItem16(i);
        if (item == 0) m_FalseOffered = true;
        if (item == 1) m_TrueOffered = true;
    }
    m_Current = GetCurrentItem16();
}

// ---- the window's capability access ----

GuiBase::GuiBase(QT_UI* owner, WindowPart)
    : GuiSupportCAPs(owner ? owner->GetDS() : nullptr), loadingProfile(true), refreshEnabled(true),
      lengthSignalsEnabled(true), detectionAreaSource(0), windowFlags{1, 1, 1}, frameKind(0), refreshFlags{},
      m_Owner(owner), customPaperRange(new GuiPaperSizeRange), carrierSheetRange(new GuiPaperSizeRange),
      currentResolution(0), currentStreamKind(0), currentStreamUnused(false), pixelScale(1) {
    InitSupportedFlags();
    try {
        pixelScale = static_cast<int32_t>(GuiCapValue(m_Source, ICAP_EXT_PIXELSCALE).GetItem());
    } catch (const CapException&) {
    }
    if (pixelScale < 1) pixelScale = 1;
}

// The delegated constructor has finished: the destructor releases the
// ranges when the read below throws.
GuiBase::GuiBase(QT_UI* owner) : GuiBase(owner, WindowPart{}) {
    pixelScale = static_cast<int32_t>(GuiCapValue(m_Source, ICAP_EXT_PIXELSCALE).GetItem());
}

GuiBase::~GuiBase() {
    delete customPaperRange;
    delete carrierSheetRange;
}

CTWAINDS_Vondra* GuiBase::GetDS() const { return m_Source; }

uint32_t GuiBase::GetLanguageID() const {
    const SourceFunctions& s = twsourcegui::Source();
    return s.getLanguageID ? s.getLanguageID(m_Source) : 9;
}

int32_t GuiBase::GetSettingMode() const {
    const SourceFunctions& s = twsourcegui::Source();
    return s.getSettingMode ? s.getSettingMode(m_Source) : 0;
}

int32_t GuiBase::GetDsType() const {
    const SourceFunctions& s = twsourcegui::Source();
    return s.getDsType ? s.getDsType(m_Source) : 0;
}

void GuiBase::SetMessageBoxOpen(bool open) {
    if (m_Owner) m_Owner->SetMessageBoxOpen(open);
}

bool GuiBase::IsMessageBoxOpen() const { return m_Owner && m_Owner->IsMessageBoxOpen(); }

void GuiBase::SetModifiedFlags(bool modified) {
    for (bool& flag : refreshFlags) flag = modified;
}

namespace {
// A refused set is the source's capability error.
bool Checked(bool taken, CTWAINDS_Vondra* source, uint16_t cap) {
    if (taken) return true;
    const SourceFunctions& s = twsourcegui::Source();
    const int32_t errorId = s.getCapErrMsgNo ? s.getCapErrMsgNo(source) : int32_t{CapException::kRefused};
    throw CapException(errorId, cap);
}
}  // namespace

bool GuiBase::SetCapInt(uint16_t cap, int32_t value) {
    return Checked(m_Owner && m_Owner->SetCapValueInt(cap, value), m_Source, cap);
}

bool GuiBase::SetCapFloat(uint16_t cap, float value) {
    return Checked(m_Owner && m_Owner->SetCapValueFloat(cap, value), m_Source, cap);
}

bool GuiBase::SetCapString255(uint16_t cap, const char* text) {
    return Checked(m_Owner && m_Owner->SetCapValueSTR255(cap, text), m_Source, cap);
}

bool GuiBase::SetCapString32(uint16_t cap, const char* text) {
    return Checked(m_Owner && m_Owner->SetCapValueSTR32(cap, text), m_Source, cap);
}

bool GuiBase::SetCapByteArray(uint16_t cap, const uint8_t* items, int32_t count) {
    return Checked(m_Owner && m_Owner->SetCapValueArray(cap, items, count), m_Source, cap);
}

bool GuiBase::SetCapWordArray(uint16_t cap, const uint16_t* items, int32_t count) {
    return Checked(m_Owner && m_Owner->SetCapValueArray(cap, items, count), m_Source, cap);
}

bool GuiBase::SetCapFrame(uint16_t cap, TW_FRAME frame) {
    return Checked(m_Owner && m_Owner->SetCapValueFrame(cap, frame), m_Source, cap);
}

QString GuiBase::CapErrorText(const CapException& error) {
    if (error.GetCapId() == ICAP_EXT_CUSTHALFTONEFILE || error.GetCapId() == ICAP_EXT_CUSTGAMMAFILE)
        return QCoreApplication::translate("GuiBase", "Illegal format or data in download file.");
    return QString::asprintf("Internal Error\nCapID=0x%04X , ErrorID=%d", error.GetCapId(), error.GetErrorId());
}

void GuiBase::ShowCapErrorMessage(const CapException& error) {
    QMessageBoxPatch box(m_Owner ? m_Owner->GetCurrentParent() : nullptr);
    if (m_Owner) {
        box.setWindowIcon(m_Owner->GetWindowIcon());
        box.setWindowTitle(m_Owner->GetMessageTitle());
    }
    box.setIcon(QMessageBox::Warning);
    box.setText(CapErrorText(error));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}
