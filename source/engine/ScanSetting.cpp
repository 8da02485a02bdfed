// Minimal form of the profile store (see the header).
#include "source/engine/ScanSetting.h"

#include "platform/base/Errors.h"

CScanSetting::CScanSetting(CTWAINDS_Vondra* source, uint16_t /*language*/, uint32_t /*flags*/)
    : m_Source(source), m_OpenError(plat::ERROR_CALL_NOT_IMPLEMENTED) {}

CScanSetting::~CScanSetting() = default;

uint32_t CScanSetting::GetCurrentID(uint32_t* /*id*/) { return m_OpenError; }
uint32_t CScanSetting::SetCurrentID(uint32_t /*id*/) { return m_OpenError; }
uint32_t CScanSetting::Load(uint32_t /*id*/) { return m_OpenError; }
uint32_t CScanSetting::GetMaxID(uint32_t* /*id*/) { return m_OpenError; }
