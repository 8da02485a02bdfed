// The message-code table and the condition table of scanctl's messages.
#pragma once

#include <cstdint>

// One row: the string id of a message, the string id of its condition text
// (0 for a message shown alone) and its code (0: none). The table ends at
// the row {0xFFFF, 0xFFFF, 0}.
struct MessageCodeRow {
    uint16_t messageId;
    uint16_t detailKey;
    uint16_t code;
};
static_assert(sizeof(MessageCodeRow) == 6);
extern const MessageCodeRow MessageCodeTable[];

// One row: a TWAIN condition code and the string id of its text; the table
// ends at a row whose condition code is 0.
struct ConditionDetailRow {
    uint32_t conditionCode;
    uint32_t stringId;
};
extern const ConditionDetailRow ConditionDetailTable[];

// The code of a (detail key, message id) pair: the first matching row's,
// else 0.
uint16_t FindMessageCode(uint16_t detailKey, uint16_t messageId);
