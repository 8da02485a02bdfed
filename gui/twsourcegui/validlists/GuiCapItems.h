// The items of one capability's container as the valid lists and the stream
// state read them: the offered values with the current one (an enumeration's
// items, a one value's item, an array's items), or a range's limits. Numbers
// are held as doubles: signed types sign-extended, TW_FIX32 as its value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CTWAINDS_Vondra;
struct TW_FRAME;

struct GuiCapItems {
    uint16_t conType = 0;
    uint16_t itemType = 0;
    std::vector<double> items;       // enumeration, one value (one item) or array
    double current = 0.0;            // the current item; a range's CurrentValue; an array's first item
    std::vector<std::string> names;  // the items of a string enumeration
    std::string currentName;
    double minValue = 0.0, maxValue = 0.0, stepSize = 0.0;  // a range
    // The bytes of every item in order (a one value's item, an enumeration's
    // or an array's items), for items the numbers cannot hold (frames) or
    // must not round (TW_FIX32).
    std::vector<uint8_t> raw;

    bool Offers(double value) const;
};

// The items of a container's content (ItemType first) of conType.
GuiCapItems ParseCapItems(uint16_t conType, const uint8_t* data);
// Reads the capability's container from the source for the stream and medium
// addressed now. Throws CapException as the container readers do.
GuiCapItems ReadCapItems(CTWAINDS_Vondra* source, uint16_t cap);
// The frame of a one value, or the first frame of an enumeration or array;
// all edges 0 when the capability holds no frame. Throws CapException as
// ReadCapItems does.
TW_FRAME ReadCapFrame(CTWAINDS_Vondra* source, uint16_t cap);
// The source has a container for the capability.
bool IsCapSupported(CTWAINDS_Vondra* source, uint16_t cap);
// The source would take value for the capability now.
bool IsCapValueSettable(CTWAINDS_Vondra* source, uint16_t cap, int32_t value);
