#include "gui/twsourcegui/validlists/GuiValidListBase.h"

#include "gui/twsourcegui/validlists/GuiCapItems.h"
#include "platform/twain/TwainCapabilities.h"
#include "source/core/CustomVocabulary.h"

#include <cstring>

using namespace twsource;

int32_t GuiMultiImageModeOf(uint32_t setting) {
    switch (setting) {
    case 0: return 1;
    case 3: case 4: case 257: return 2;
    case 1: case 2: case 256: return 3;
    case 258: return 4;
    default: return 0;
    }
}

GuiValidListBase::GuiValidListBase(CTWAINDS_Vondra* source)
    : dataSource(source), current(0), count(0), capId(0) {}

void GuiValidListBase::ResetValidList(int32_t n) {
    count = n < 0 ? 0 : n;
    offered = QList<bool>(count, false);
    current = 0;
    selectable = QList<bool>(count, true);
}

void GuiValidListBase::ResetValueList(bool flag) {
    selectable = QList<bool>(count, flag);
}

int32_t GuiValidListBase::CountSelectable(bool flag) const {
    int32_t n = 0;
    for (bool s : selectable)
        if (s == flag) ++n;
    return n;
}

void GuiValidListBase::ReadMultiImageMode() {
    const GuiCapItems setting = ReadCapItems(dataSource, ICAP_EXT_MULTIIMAGESETTING);
    const int32_t mode = GuiMultiImageModeOf(static_cast<uint32_t>(setting.current));
    if (mode != 0) current = mode;
}

void GuiValidListBase::Offer(int32_t entry) {
    if (entry >= 0 && entry < count) offered[entry] = true;
}

void GuiValidListBase::SetSelectable(int32_t entry, bool flag) {
    if (entry >= 0 && entry < count) selectable[entry] = flag;
}

void GuiValidListBase::BuildOnOff(uint16_t cap) {
    ResetValidList(2);
    const GuiCapItems items = ReadCapItems(dataSource, cap);
    if (items.Offers(0)) Offer(0);
    if (items.Offers(1)) Offer(1);
    current = items.current == 1 ? 1 : 0;
}

int32_t GuiValidListBase::EntryOf(const Mapping* map, size_t rows, int64_t value) {
    for (size_t i = 0; i < rows; ++i)
        if (value >= map[i].low && value <= map[i].high) return map[i].entry;
    return -1;
}

void GuiValidListBase::BuildMapped(uint16_t cap, int32_t n, const Mapping* map, size_t rows) {
    ResetValidList(n);
    const GuiCapItems items = ReadCapItems(dataSource, cap);
    for (double v : items.items) Offer(EntryOf(map, rows, static_cast<int64_t>(v)));
    const int32_t now = EntryOf(map, rows, static_cast<int64_t>(items.current));
    if (now >= 0 && now < count) current = now;
}

bool GuiValidListBase::Settable(uint16_t cap, int32_t value) const {
    return IsCapValueSettable(dataSource, cap, value);
}

GuiCapByteArray::GuiCapByteArray(CTWAINDS_Vondra* source, uint16_t cap)
    : GuiValidListBase(source), byteCount(0), firstByte(0), buffer(nullptr) {
    capId = cap;
}

GuiCapByteArray::~GuiCapByteArray() {
    delete[] buffer;
}

void GuiCapByteArray::Read() {
    const GuiCapItems items = ReadCapItems(dataSource, capId);
    delete[] buffer;
    buffer = nullptr;
    byteCount = static_cast<int32_t>(items.items.size());
    firstByte = items.items.empty() ? 0 : static_cast<uint8_t>(items.items.front());
    buffer = new uint8_t[byteCount + 1]();
    for (int32_t i = 0; i < byteCount; ++i) buffer[i] = static_cast<uint8_t>(items.items[i]);
}

void GuiCapByteArray::CopyTo(uint8_t* destination, int32_t length) const {
    if (!buffer || !destination || length <= 0) return;
    std::memcpy(destination, buffer, static_cast<size_t>(length <= byteCount + 1 ? length : byteCount + 1));
}
