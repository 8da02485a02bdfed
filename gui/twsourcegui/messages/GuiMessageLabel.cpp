/*
 * Decides which buttons of the settings pages are restricted by other current settings, and
 * composes the message that names the reasons. UpdateConditions reads the source and leaves one
 * on/off flag for each condition in m_Conditions. RefreshPage then resets the widgets of a page
 * and applies its entries one by one, looking up each valid button against the active conditions
 * in the restriction table. It works from the stored flags and does not evaluate them itself, so
 * UpdateConditions has to run first whenever a setting has changed. m_Restrictions, m_GroupFlags
 * and the two counters are scratch state for the entry being refreshed.
 */
#include "gui/twsourcegui/messages/GuiMessageLabel.h"

#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/GuiCapAccess.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"
#include "source/core/CustomVocabulary.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

// One non-zero cell of a sparse button-by-condition table. The pattern is compared as a whole with
// an entry's flags, and its low byte doubles as the message mode that AddEntry derives: 0x2901
// gives mode 1, 0x1100 gives mode 0.
struct Cell {
    // Together with the condition this forms the search key. A new row must go in at its sorted
    // place, because RestrictionCell searches by halves and could miss a row that is out of order.
    uint16_t id;
    uint8_t condition;
    uint16_t pattern;
};

// The restriction table: for a button (item id) and a condition, the entry
// flags under which the condition restricts the button. Sorted by id and
// condition; every other cell is 0.
const Cell kCells[] = {
    {59, 54, 0x1100}, {60, 54, 0x1100}, {61, 54, 0x1100}, {62, 54, 0x1100}, {63, 54, 0x1100}, {64, 54, 0x1100},
    {65, 55, 0x1100}, {66, 55, 0x1100}, {67, 55, 0x1100}, {68, 55, 0x1100}, {69, 55, 0x1100}, {70, 55, 0x1100},
    {71, 55, 0x1100}, {72, 55, 0x1100}, {73, 55, 0x1100}, {74, 55, 0x1100}, {78, 36, 0x2901}, {78, 37, 0x2901},
    {79, 36, 0x2901}, {79, 37, 0x2901}, {80, 36, 0x2901}, {80, 37, 0x2901}, {102, 7, 0x2D01}, {102, 8, 0x2D01},
    {102, 9, 0x2D01}, {102, 11, 0x2901}, {103, 7, 0x2D01}, {103, 8, 0x2D01}, {103, 9, 0x2D01}, {104, 7, 0x2D01},
    {104, 8, 0x2D01}, {104, 9, 0x2D01}, {105, 7, 0x2D01}, {105, 8, 0x2D01}, {105, 9, 0x2D01}, {106, 7, 0x2D01},
    {106, 8, 0x2D01}, {106, 9, 0x2D01}, {107, 7, 0x2D01}, {107, 8, 0x2D01}, {107, 9, 0x2D01}, {107, 10, 0x101},
    {108, 7, 0x2D01}, {108, 8, 0x2D01}, {108, 9, 0x2D01}, {108, 10, 0x101}, {109, 7, 0x2D01}, {109, 8, 0x2D01},
    {109, 9, 0x2D01}, {109, 10, 0x101}, {110, 7, 0x2D01}, {110, 8, 0x2D01}, {110, 9, 0x2D01}, {110, 10, 0x101},
    {113, 12, 0x2901}, {114, 12, 0x2901}, {115, 12, 0x2901}, {116, 12, 0x2901}, {117, 12, 0x2901}, {118, 12, 0x2901},
    {119, 39, 0x1100}, {121, 23, 0x2901}, {121, 24, 0x2901}, {122, 23, 0x2901}, {122, 24, 0x2901}, {123, 23, 0x2901},
    {123, 24, 0x2901}, {124, 23, 0x2901}, {124, 24, 0x2901}, {125, 23, 0x2901}, {125, 24, 0x2901}, {126, 23, 0x2901},
    {126, 24, 0x2901}, {127, 23, 0x2901}, {127, 24, 0x2901}, {128, 23, 0x2901}, {128, 24, 0x2901}, {129, 23, 0x2901},
    {129, 24, 0x2901}, {130, 23, 0x2901}, {130, 24, 0x2901}, {131, 23, 0x2901}, {131, 24, 0x2901}, {132, 23, 0x2901},
    {132, 24, 0x2901}, {133, 23, 0x2901}, {133, 24, 0x2901}, {134, 23, 0x2901}, {134, 24, 0x2901}, {135, 23, 0x2901},
    {135, 24, 0x2901}, {136, 23, 0x2901}, {136, 24, 0x2901}, {137, 23, 0x2901}, {137, 24, 0x2901}, {138, 23, 0x2901},
    {138, 24, 0x2901}, {139, 23, 0x2901}, {139, 24, 0x2901}, {140, 23, 0x2901}, {140, 24, 0x2901}, {141, 23, 0x2901},
    {141, 24, 0x2901}, {142, 23, 0x2901}, {142, 24, 0x2901}, {143, 23, 0x2901}, {143, 24, 0x2901}, {144, 23, 0x2901},
    {144, 24, 0x2901}, {145, 23, 0x2901}, {145, 24, 0x2901}, {146, 23, 0x2901}, {146, 24, 0x2901}, {147, 23, 0x2901},
    {147, 24, 0x2901}, {148, 23, 0x2901}, {148, 24, 0x2901}, {149, 23, 0x2901}, {149, 24, 0x2901}, {150, 23, 0x2901},
    {150, 24, 0x2901}, {151, 23, 0x2901}, {151, 24, 0x2901}, {152, 23, 0x2901}, {152, 24, 0x2901}, {153, 23, 0x2901},
    {153, 24, 0x2901}, {154, 23, 0x2901}, {154, 24, 0x2901}, {155, 13, 0x2901}, {155, 23, 0x2901}, {155, 24, 0x2901},
    {156, 13, 0x2901}, {156, 23, 0x2901}, {156, 24, 0x2901}, {157, 13, 0x2901}, {157, 23, 0x2901}, {157, 24, 0x2901},
    {158, 13, 0x2901}, {158, 23, 0x2901}, {158, 24, 0x2901}, {159, 13, 0x2901}, {159, 23, 0x2901}, {159, 24, 0x2901},
    {160, 13, 0x2901}, {160, 23, 0x2901}, {160, 24, 0x2901}, {161, 13, 0x2901}, {161, 23, 0x2901}, {161, 24, 0x2901},
    {162, 13, 0x2901}, {162, 23, 0x2901}, {162, 24, 0x2901}, {163, 13, 0x2901}, {163, 23, 0x2901}, {163, 24, 0x2901},
    {164, 13, 0x2901}, {164, 23, 0x2901}, {164, 24, 0x2901}, {165, 13, 0x2901}, {165, 23, 0x2901}, {165, 24, 0x2901},
    {166, 13, 0x2901}, {166, 23, 0x2901}, {166, 24, 0x2901}, {167, 13, 0x2901}, {167, 23, 0x2901}, {167, 24, 0x2901},
    {169, 23, 0x2901}, {169, 24, 0x2901}, {169, 40, 0x1100}, {170, 23, 0x2901}, {170, 24, 0x2901}, {171, 23, 0x2901},
    {171, 24, 0x2901}, {172, 23, 0x2901}, {172, 24, 0x2901}, {202, 41, 0x1100}, {206, 22, 0x2D01}, {206, 36, 0x2D01},
    {206, 37, 0x2D01}, {207, 22, 0x2D01}, {207, 36, 0x2D01}, {207, 37, 0x2D01}, {208, 22, 0x2D01}, {208, 36, 0x2D01},
    {208, 37, 0x2D01}, {209, 22, 0x2D01}, {209, 36, 0x2D01}, {209, 37, 0x2D01}, {233, 14, 0x2D01}, {233, 16, 0x2D01},
    {234, 14, 0x2D01}, {234, 16, 0x2D01}, {235, 14, 0x2D01}, {235, 16, 0x2D01}, {236, 14, 0x2D01}, {236, 16, 0x2D01},
    {237, 14, 0x2D01}, {237, 16, 0x2D01}, {238, 14, 0x2D01}, {238, 16, 0x2D01}, {239, 14, 0x2D01}, {239, 16, 0x2D01},
    {239, 42, 0x1100}, {240, 14, 0x2D01}, {240, 16, 0x2D01}, {241, 14, 0x2D01}, {241, 16, 0x2D01}, {242, 14, 0x2D01},
    {242, 16, 0x2D01}, {243, 14, 0x2D01}, {243, 16, 0x2D01}, {244, 14, 0x2D01}, {244, 16, 0x2D01}, {260, 5, 0x2D01},
    {260, 10, 0x101}, {260, 25, 0x2D01}, {260, 27, 0x2D01}, {261, 5, 0x2D01}, {261, 10, 0x101}, {261, 25, 0x2D01},
    {261, 27, 0x2D01}, {282, 42, 0x1100}, {294, 43, 0x1100}, {294, 44, 0x1100}, {295, 43, 0x1100}, {295, 44, 0x1100},
    {296, 43, 0x1100}, {296, 44, 0x1100}, {302, 5, 0x2D01}, {302, 10, 0x101}, {302, 25, 0x2D01}, {302, 27, 0x2D01},
    {303, 5, 0x2D01}, {303, 10, 0x101}, {303, 25, 0x2D01}, {303, 27, 0x2D01}, {318, 21, 0x2D01}, {319, 21, 0x2D01},
    {320, 21, 0x2D01}, {321, 21, 0x2D01}, {322, 21, 0x2D01}, {323, 21, 0x2D01}, {324, 21, 0x2D01}, {324, 42, 0x1100},
    {325, 21, 0x2D01}, {326, 21, 0x2D01}, {327, 21, 0x2D01}, {328, 21, 0x2D01}, {329, 21, 0x2D01}, {336, 43, 0x1100},
    {336, 44, 0x1100}, {337, 43, 0x1100}, {337, 44, 0x1100}, {338, 43, 0x1100}, {338, 44, 0x1100}, {344, 5, 0x2D01},
    {344, 10, 0x101}, {344, 25, 0x2D01}, {344, 27, 0x2D01}, {345, 5, 0x2D01}, {345, 10, 0x101}, {345, 25, 0x2D01},
    {345, 27, 0x2D01}, {346, 7, 0x2901}, {346, 8, 0x2901}, {346, 9, 0x2901}, {346, 36, 0x2901}, {346, 37, 0x2901},
    {347, 7, 0x2901}, {347, 8, 0x2901}, {347, 9, 0x2901}, {347, 36, 0x2901}, {347, 37, 0x2901}, {350, 7, 0x2D01},
    {350, 8, 0x2D01}, {350, 9, 0x2D01}, {350, 10, 0x101}, {351, 7, 0x2D01}, {351, 8, 0x2D01}, {351, 9, 0x2D01},
    {351, 10, 0x101}, {352, 7, 0x2D01}, {352, 8, 0x2D01}, {352, 9, 0x2D01}, {352, 10, 0x101}, {352, 20, 0x2D01},
    {353, 7, 0x2D01}, {353, 8, 0x2D01}, {353, 9, 0x2D01}, {353, 10, 0x101}, {354, 5, 0x2D01}, {354, 7, 0x2D01},
    {354, 8, 0x2D01}, {354, 9, 0x2D01}, {354, 10, 0x101}, {354, 20, 0x2D01}, {355, 5, 0x2D01}, {355, 7, 0x2D01},
    {355, 8, 0x2D01}, {355, 9, 0x2D01}, {355, 10, 0x101}, {356, 5, 0x2D01}, {356, 7, 0x2D01}, {356, 8, 0x2D01},
    {356, 9, 0x2D01}, {356, 10, 0x101}, {357, 5, 0x2D01}, {357, 7, 0x2D01}, {357, 8, 0x2D01}, {357, 9, 0x2D01},
    {357, 10, 0x101}, {357, 46, 0x1100}, {358, 5, 0x2D01}, {358, 7, 0x2D01}, {358, 8, 0x2D01}, {358, 9, 0x2D01},
    {358, 10, 0x101}, {358, 46, 0x1100}, {359, 5, 0x2D01}, {359, 7, 0x2D01}, {359, 8, 0x2D01}, {359, 9, 0x2D01},
    {359, 10, 0x101}, {359, 46, 0x1100}, {360, 7, 0x2D01}, {360, 8, 0x2D01}, {360, 9, 0x2D01}, {360, 10, 0x101},
    {361, 7, 0x2D01}, {361, 8, 0x2D01}, {361, 9, 0x2D01}, {361, 10, 0x101}, {362, 5, 0xD00}, {362, 7, 0xD00},
    {362, 8, 0xD00}, {362, 9, 0xD00}, {362, 10, 0x101}, {362, 33, 0xD01}, {362, 34, 0xD01}, {363, 5, 0xD00},
    {363, 7, 0xD00}, {363, 8, 0xD00}, {363, 9, 0xD00}, {363, 10, 0x101}, {363, 33, 0xD01}, {363, 34, 0xD01},
    {364, 7, 0x2D01}, {364, 8, 0x2D01}, {364, 9, 0x2D01}, {364, 10, 0x101}, {365, 7, 0x2D01}, {365, 8, 0x2D01},
    {365, 9, 0x2D01}, {365, 10, 0x101}, {366, 7, 0x2D01}, {366, 8, 0x2D01}, {366, 9, 0x2D01}, {366, 10, 0x101},
    {367, 7, 0x2D01}, {367, 8, 0x2D01}, {367, 9, 0x2D01}, {367, 10, 0x101}, {368, 7, 0x2D01}, {368, 8, 0x2D01},
    {368, 9, 0x2D01}, {368, 10, 0x101}, {369, 7, 0x2D01}, {369, 8, 0x2D01}, {369, 9, 0x2D01}, {369, 10, 0x101},
    {370, 7, 0x2D01}, {370, 8, 0x2D01}, {370, 9, 0x2D01}, {370, 10, 0x101}, {371, 7, 0x2901}, {371, 8, 0x2901},
    {371, 9, 0x2901}, {371, 36, 0x2901}, {371, 37, 0x2901}, {372, 7, 0x2901}, {372, 8, 0x2901}, {372, 9, 0x2901},
    {372, 36, 0x2901}, {372, 37, 0x2901}, {378, 47, 0x1100}, {379, 47, 0x1100}, {380, 7, 0x101}, {380, 8, 0x101},
    {380, 9, 0x101}, {380, 25, 0x101}, {380, 27, 0x101}, {380, 28, 0x101}, {380, 29, 0x101}, {380, 30, 0x101},
    {381, 7, 0x101}, {381, 8, 0x101}, {381, 9, 0x101}, {381, 25, 0x101}, {381, 27, 0x101}, {381, 28, 0x101},
    {381, 29, 0x101}, {381, 30, 0x101}, {384, 48, 0x1100}, {385, 48, 0x1100}, {391, 7, 0x2901}, {391, 8, 0x2901},
    {391, 9, 0x2901}, {391, 31, 0x2901}, {392, 7, 0x2901}, {392, 8, 0x2901}, {392, 9, 0x2901}, {392, 31, 0x2901},
    {393, 49, 0x1100}, {394, 49, 0x1100}, {395, 5, 0x2901}, {395, 10, 0x101}, {395, 50, 0x1100}, {396, 5, 0x2901},
    {396, 10, 0x101}, {396, 50, 0x1100}, {397, 5, 0x2901}, {397, 10, 0x101}, {397, 50, 0x1100}, {398, 5, 0x2901},
    {398, 10, 0x101}, {398, 50, 0x1100}, {399, 5, 0x2901}, {399, 10, 0x101}, {400, 5, 0x2901}, {400, 10, 0x101},
    {401, 5, 0x2901}, {401, 10, 0x101}, {402, 5, 0x2901}, {402, 10, 0x101}, {403, 51, 0x1100}, {404, 51, 0x1100},
    {405, 51, 0x1100}, {406, 51, 0x1100}, {407, 5, 0x2D01}, {407, 10, 0x101}, {407, 51, 0x1100}, {408, 5, 0x2D01},
    {408, 10, 0x101}, {408, 51, 0x1100}, {409, 5, 0x2D01}, {409, 10, 0x101}, {409, 51, 0x1100}, {410, 5, 0x2D01},
    {410, 10, 0x101}, {410, 51, 0x1100}, {411, 5, 0x2D01}, {411, 10, 0x101}, {412, 5, 0x2D01}, {412, 10, 0x101},
    {413, 5, 0x2D01}, {413, 10, 0x101}, {414, 5, 0x2D01}, {414, 10, 0x101}, {415, 5, 0x2D01}, {415, 10, 0x101},
    {416, 5, 0x2D01}, {416, 10, 0x101}, {417, 5, 0x2D01}, {417, 10, 0x101}, {418, 5, 0x2D01}, {418, 10, 0x101},
    {419, 5, 0x2D01}, {419, 10, 0x101}, {420, 5, 0x2901}, {420, 10, 0x101}, {421, 5, 0x2901}, {421, 10, 0x101},
    {422, 5, 0x2901}, {422, 10, 0x101}, {422, 53, 0x1100}, {423, 5, 0x2901}, {423, 10, 0x101}, {423, 53, 0x1100},
    {424, 5, 0x2901}, {424, 10, 0x101}, {424, 53, 0x1100}, {425, 5, 0x2901}, {425, 10, 0x101}, {425, 53, 0x1100},
    {426, 5, 0x2901}, {426, 10, 0x101}, {426, 53, 0x1100}, {427, 5, 0x2901}, {427, 10, 0x101}, {427, 53, 0x1100},
    {430, 54, 0x1100}, {431, 54, 0x1100}, {432, 54, 0x1100}, {433, 54, 0x1100}, {436, 55, 0x1100}, {437, 55, 0x1100},
    {438, 55, 0x1100}, {439, 55, 0x1100}, {440, 55, 0x1100}, {441, 56, 0x1100}, {442, 56, 0x1100}, {448, 2, 0x2D01},
    {448, 3, 0x2D01}, {448, 4, 0x2D01}, {448, 7, 0x2901}, {448, 8, 0x2901}, {448, 9, 0x2901}, {448, 22, 0x2D01},
    {448, 32, 0x2901}, {448, 35, 0x2D01}, {449, 2, 0x2D01}, {449, 3, 0x2D01}, {449, 4, 0x2D01}, {449, 7, 0x2901},
    {449, 8, 0x2901}, {449, 9, 0x2901}, {449, 22, 0x2D01}, {449, 32, 0x2901}, {449, 35, 0x2D01}, {450, 2, 0x2D01},
    {450, 3, 0x2D01}, {450, 4, 0x2D01}, {450, 7, 0x2901}, {450, 8, 0x2901}, {450, 9, 0x2901}, {450, 22, 0x2D01},
    {450, 32, 0x2901}, {450, 35, 0x2D01}, {453, 7, 0x2D01}, {453, 8, 0x2D01}, {453, 9, 0x2D01}, {454, 7, 0x2D01},
    {454, 8, 0x2D01}, {454, 9, 0x2D01}, {454, 57, 0x1100}, {455, 7, 0x2D01}, {455, 8, 0x2D01}, {455, 9, 0x2D01},
    {455, 57, 0x1100}, {456, 7, 0x2D01}, {456, 8, 0x2D01}, {456, 9, 0x2D01}, {456, 57, 0x1100}, {457, 7, 0x2D01},
    {457, 8, 0x2D01}, {457, 9, 0x2D01}, {457, 57, 0x1100}, {458, 7, 0x2D01}, {458, 8, 0x2D01}, {458, 9, 0x2D01},
    {458, 57, 0x1100}, {459, 7, 0x2D01}, {459, 8, 0x2D01}, {459, 9, 0x2D01}, {460, 7, 0x2D01}, {460, 8, 0x2D01},
    {460, 9, 0x2D01}, {461, 7, 0x2D01}, {461, 8, 0x2D01}, {461, 9, 0x2D01}, {462, 7, 0x2D01}, {462, 8, 0x2D01},
    {462, 9, 0x2D01}, {463, 7, 0x2D01}, {463, 8, 0x2D01}, {463, 9, 0x2D01}, {464, 7, 0x2D01}, {464, 8, 0x2D01},
    {464, 9, 0x2D01}, {465, 7, 0x2D01}, {465, 8, 0x2D01}, {465, 9, 0x2D01}, {466, 7, 0x2D01}, {466, 8, 0x2D01},
    {466, 9, 0x2D01}, {467, 7, 0x2D01}, {467, 8, 0x2D01}, {467, 9, 0x2D01}, {468, 7, 0x2D01}, {468, 8, 0x2D01},
    {468, 9, 0x2D01}, {469, 7, 0x2D01}, {469, 8, 0x2D01}, {469, 9, 0x2D01}, {470, 7, 0x2D01}, {470, 8, 0x2D01},
    {470, 9, 0x2D01}, {471, 7, 0x2D01}, {471, 8, 0x2D01}, {471, 9, 0x2D01}, {472, 7, 0x2D01}, {472, 8, 0x2D01},
    {472, 9, 0x2D01}, {473, 38, 0x2901}, {473, 58, 0x1100}, {474, 38, 0x2901}, {474, 58, 0x1100},
};

// The parts of each condition's line: setting, value, the value's
// disambiguation and a sub-setting between the two (both may be null); a
// row without a value is a key shown as it stands (rows 0, 1 and 39-58).
struct ConditionParts {
    // For a row without a value this holds the bare key instead of a translatable setting name.
    const char* setting;
    const char* value = nullptr;
    const char* disambiguation = nullptr;
    const char* sub = nullptr;
};

// A general text of the translation catalogue.
#define G(text) QT_TRANSLATE_NOOP("QObject", text)
// The row number is the condition number, shared with the cases of Evaluate and the condition
// column of kCells, so a row can't be moved or inserted alone. Rows 39 to 58 can stay plain keys
// because their cells all carry 0x1100, whose low byte gives message mode 0, and ShowMessage
// prints nothing in that mode.
const ConditionParts kParts[kRestrictionConditions] = {
    {"Unknown"},
    {"StaticMessage"},
    {G("Image Mode"), G("Automatic"), "Image Mode"},
    {G("Image Mode"), G("Multi Image Output")},
    {G("Image Mode"), G("Paper Length Detection")},
    {G("Scan Type"), G("Flatbed")},
    {G("Scan Type"), G("Feeder")},
    {G("Carrier Sheet"), G("Double-page Spread")},
    {G("Carrier Sheet"), G("Clipping (Front Side)")},
    {G("Carrier Sheet"), G("Clipping (Both Sides)")},
    {G("Scan Type"), G("Automatic"), "Scan Type"},
    {G("Paper Size"), G("Larger than maximum size for flatbed")},
    {G("Paper Size"), G("Long page")},
    {G("Resolution"), G("High resolution")},
    {G("Black & White Method"), G("Dynamic Threshold")},
    {G("Black & White Method"), G("Static Threshold")},
    {G("Black & White Method"), G("Advanced TVQ")},
    {G("Black & White Method"), G("STVQ")},
    {G("Black & White Method"), G("Halftone")},
    {G("Black & White Method"), G("SEE")},
    {G("Vertical Streaks Reduction"), G("On")},
    {G("sRGB Output"), G("On")},
    {G("sRGB Output"), G("On")},
    {G("Cropping"), G("Automatic"), "Cropping"},
    {G("Cropping"), G("Automatic (Long Page)")},
    {G("Cropping"), G("None")},
    {G("Cropping"), G("Automatic"), "Cropping"},
    {G("Cropping"), G("End of Page Detection")},
    {G("Cropping"), G("Overscan")},
    {G("Cropping"), G("End of Page Detection & Overscan")},
    {G("Cropping"), G("Deskew")},
    {G("Cropping"), G("White"), nullptr, G("Background")},
    {G("Cropping"), G("Accuracy"), nullptr, G("Priority")},
    {G("Assisted Scan"), G("On")},
    {G("Assisted Scan"), G("Selection in GUI")},
    {G("Split Image"), G("On")},
    {G("Assisted Scan"), G("On")},
    {G("Assisted Scan"), G("Selection in GUI")},
    {G("Imprinter"), G("Enable"), nullptr, G("Synchronize with Digital Endorser")},
    {"Resolution_Custom"},
    {"PaperSize_Custom"},
    {"CS_PaperSize_Custom"},
    {"ToneAdjustment_Custom"},
    {"BackgroundSmoothing_Automatic"},
    {"BackgroundSmoothing_White"},
    {"DropoutColor_Saturation"},
    {"CroppingBackgroundColor_SettableCount>1"},
    {"Rotation_ExceptAutomatic"},
    {"EdgeFiller_On"},
    {"HolePunchRemoval_On"},
    {"BlankPageSkip_On"},
    {"MultiFeedDetection_Detect"},
    {"MultiFeedDetection_ChangeSize_Enabled"},
    {"JobControl_On"},
    {"PatchCode_On"},
    {"Barcode_On"},
    {"Barcode_Custom"},
    {"Imprinter_ExceptOff"},
    {"DigitalEndorser_ExceptOff"},
};
#undef G

// Looks a text up at run time in the "QObject" context, the same one the G macro marks the texts
// under; a different context would not find those entries. The disambiguation keeps apart equal
// source texts, such as "Automatic" for the image mode, the scan type and the cropping.
QString General(const char* text, const char* disambiguation = nullptr) {
    return QCoreApplication::translate("QObject", text, disambiguation);
}

// The current index of a freshly built valid list.
template <class List, class... Args>
int32_t Current(Args&&... args) {
    // The list is built anew on each call, so the index reflects the source at this moment and not
    // an earlier evaluation. A CapException thrown on the way is left to the caller;
    // UpdateConditions turns it into an inactive condition.
    List list(std::forward<Args>(args)...);
    list.BuildValidList();
    return list.GetCurrentIndex();
}

// True when the freshly built list holds at least one entry that can't be selected at present.
// Used for conditions such as 11 to 13, which depend on what is unavailable and not on the current
// choice.
template <class List, class... Args>
bool AnyRefused(Args&&... args) {
    List list(std::forward<Args>(args)...);
    list.BuildValidList();
    return list.CountSelectable(false) > 0;
}

}  // namespace

// The conditions start at zero, so until the first UpdateConditions no button is restricted. The
// data source is fetched once, here; a null owner leaves it null, and Evaluate then answers
// without touching either of them.
GuiMessageLabel::GuiMessageLabel(GuiBase* owner)
    : m_Individual(owner),
      m_Conditions{},
      m_Owner(owner),
      m_DataSource(owner ? owner->GetDS() : nullptr),
      m_RestrictionCount(0),
      m_FreeCount(0) {}

// The entries belong to this object, but the labels, groups, guards and companions they point to
// are not deleted here.
GuiMessageLabel::~GuiMessageLabel() {
    for (RestrictionEntry* entry : m_Entries) delete entry;
}

// Takes ownership, so the entry must come from new and be added only once, or the destructor would
// delete it twice. A null entry is ignored.
void GuiMessageLabel::AddEntry(RestrictionEntry* entry) {
    if (!entry) return;
    // The mode is the low byte of the flags: 0x2D01 gives 1 and 0xD00 gives 0. It is derived here
    // once, so flags changed after the entry was added would not alter the mode.
    entry->messageMode = static_cast<int32_t>(entry->flags & 0xFF);
    m_Entries.push_back(entry);
}

// Binary search for the exact pair of button and condition; a pair without a row yields 0. For
// button 102 and condition 10 the search stops at the row for condition 11, the pair differs, and
// the result is 0.
uint32_t GuiMessageLabel::RestrictionCell(QtUiUniqueID id, int32_t condition) {
    const Cell key{static_cast<uint16_t>(id), static_cast<uint8_t>(condition), 0};
    const auto less = [](const Cell& a, const Cell& b) {
        return a.id != b.id ? a.id < b.id : a.condition < b.condition;
    };
    // The key above has already been narrowed to 16 and 8 bits, so the range test uses the
    // original arguments. Without it condition 261 would be searched as 5 and could find a row
    // that has nothing to do with it.
    if (id < 0 || condition < 0 || condition >= kRestrictionConditions) return 0;
    const auto it = std::lower_bound(std::begin(kCells), std::end(kCells), key, less);
    return it != std::end(kCells) && it->id == key.id && it->condition == key.condition ? it->pattern : 0;
}

// Returns the line for one condition, or a null string for a number out of range. As the lines are
// kept for the life of the process, a translator installed after the first call has no effect on
// them.
QString GuiMessageLabel::ConditionText(int32_t condition) {
    // Built once, with the translators installed at the first call.
    static const std::vector<QString> texts = [] {
        std::vector<QString> lines;
        for (const ConditionParts& p : kParts) {
            // A row without a value is copied untranslated, and it still takes its place in the
            // vector so that the index remains the condition number.
            if (!p.value) {
                lines.push_back(QString::fromLatin1(p.setting));
                continue;
            }
            // Without a translation, row 5 becomes "- Scan Type : Flatbed" and row 31, which has a
            // sub-setting, becomes "- Cropping : Background : White".
            QString line = QStringLiteral("- ") + General(p.setting) + QStringLiteral(" : ");
            if (p.sub) line += General(p.sub) + QStringLiteral(" : ");
            lines.push_back(line + General(p.value, p.disambiguation));
        }
        return lines;
    }();
    return condition >= 0 && condition < kRestrictionConditions ? texts[static_cast<size_t>(condition)] : QString();
}

// Answers from the flags of the last UpdateConditions and does not read the source. A number out
// of range counts as inactive.
bool GuiMessageLabel::IsConditionActive(int32_t condition) const {
    return condition >= 0 && condition < kRestrictionConditions && m_Conditions[condition] != 0;
}

// Reads the values that several conditions share once, then evaluates every condition into
// m_Conditions. No widget is changed here; the new flags show only after RefreshPage.
void GuiMessageLabel::UpdateConditions() {
    // The image type of the stream being edited and the carrier-sheet type;
    // -1 when they cannot be read (the conditions that need them stay off).
    int32_t imageType = -1;
    // The value -1 matches none of the carrier tests in Evaluate, not even the test for 0. An
    // unreadable carrier sheet therefore also turns off the conditions that ask for no particular
    // sheet, such as 13, 23 and 40.
    int32_t carrier = -1;
    bool feeder = false;
    try {
        imageType = m_Individual.state.GetCurrentStreamIndex();
    } catch (const CapException&) {
    }
    // Kept apart from the read above, so that a failure there does not lose the scan type and the
    // carrier sheet. Within this block the feeder flag is stored first and survives when only the
    // carrier sheet can't be read.
    try {
        GuiScanType scanType(m_DataSource);
        scanType.BuildValidList();
        feeder = scanType.feederOn;
        GuiCarrierSheetType sheet(m_DataSource);
        sheet.BuildValidList();
        carrier = sheet.GetCurrentIndex();
    } catch (const CapException&) {
    }
    for (int32_t i = 0; i < kRestrictionConditions; ++i) {
        bool active = false;
        // Each condition has its own try block: a capability that can't be read switches off just
        // the conditions that need it, and the loop goes on with the rest.
        try {
            active = Evaluate(i, imageType, carrier, feeder);
        } catch (const CapException&) {
            active = false;
        }
        m_Conditions[i] = active ? 1 : 0;
    }
}

// Computes one condition from the source. The caller passes in the shared values, and anything
// else is read only in the case that needs it. Most indices compared here are positions in a valid
// list, so a change to the order of such a list has to be followed here. A CapException may leave
// this method.
bool GuiMessageLabel::Evaluate(int32_t condition, int32_t imageType, int32_t carrier, bool feeder) {
    CTWAINDS_Vondra* ds = m_DataSource;
    // Without a source only condition 1, which is always on, holds. Past this line m_Owner can be
    // used without a test, because the source was obtained from the owner and is non-null only if
    // the owner was.
    if (!ds) return condition == 1;
    // These lambdas put off building the lists until a case calls them; evaluated up front, one
    // unreadable capability would make every condition fail.
    const auto scanType = [ds] { return Current<GuiScanType>(ds); };
    const auto cropping = [ds] { return Current<GuiCropping>(ds); };
    // Automatic cropping covers two list entries, index 1 and index 2, which rows 23 and 24 name
    // "Automatic" and "Automatic (Long Page)".
    const auto croppingAuto = [&cropping] {
        const int32_t c = cropping();
        return c == 1 || c == 2;
    };
    const auto scanMode = [ds] { return Current<GuiScanMode>(ds); };
    switch (condition) {
    case 0: return false;
    case 1: return true;
    case 2: return m_Individual.IsModeUsed(0);
    case 3: return m_Individual.IsModeUsed(1);
    case 4: return m_Individual.IsModeUsed(2);
    case 5: return scanType() == 0;
    case 6: {
        GuiScanType list(ds);
        list.BuildValidList();
        return list.feederOn;
    }
    case 7: return carrier == 1;
    case 8: return carrier == 2;
    case 9: return carrier == 3;
    case 10: return scanType() == 5;
    case 11: return AnyRefused<GuiScanType>(ds);
    case 12: return AnyRefused<GuiResolution>(ds);
    // The carrier test stands first, so the paper size list is not built at all while a carrier
    // sheet is in use. The feeder flag is handed to the list here and in case 40, so both see the
    // same kind of list.
    case 13: return carrier == 0 && AnyRefused<GuiPaperSize>(ds, feeder);
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    // Six conditions share one test, the offset turning the number into a list index: 14 asks for
    // index 0, 16 for index 2 and 19 for index 5. They hold only while the edited stream has image
    // type 0.
    case 19: return imageType == 0 && Current<GuiBinarization>(ds) == condition - 14;
    case 20: return Current<GuiOnOffList>(ds, ICAP_EXT_VERTICALLINEREDUCTION) == 1;
    // Has the same text as condition 22 but another scope: this one needs the edited stream to be
    // of image type 2 with the setting on, while 22 asks whether mode 3 is used, whichever stream
    // is being edited.
    case 21: return imageType == 2 && Current<GuiOnOffList>(ds, ICAP_EXT_SRGB, true) == 1;
    case 22: return m_Individual.IsModeUsed(3);
    // Narrower than condition 26, which has the same text: the cropping index is the same, but
    // here there must also be no carrier sheet type above 0 and the personality must be 1.
    case 23: return carrier == 0 && cropping() == 1 && m_Owner->GetDsType() == 1;
    case 24: return carrier == 0 && cropping() == 2 && m_Owner->GetDsType() == 1;
    case 25: return cropping() == 0;
    case 26: return cropping() == 1;
    case 27: return cropping() == 4;
    case 28: return cropping() == 5;
    case 29: return cropping() == 6;
    case 30: return cropping() == 3;
    case 31: return Current<GuiCroppingColor>(ds) == 1;
    case 32: return croppingAuto() && Current<GuiCroppingPriority>(ds) == 1;
    // Conditions 33 and 34 read the same scan mode as 36 and 37 but hold only together with
    // automatic cropping. Buttons 362 and 363 use the narrower pair, buttons 346 and 347 the wider
    // one.
    case 33: return croppingAuto() && scanMode() == 1;
    case 34: return croppingAuto() && scanMode() == 2;
    case 35: return Current<GuiSplitImage>(ds) == 1;
    case 36: return scanMode() == 1;
    case 37: return scanMode() == 2;
    case 38: return Current<GuiImprinter>(ds, m_Owner->GetScannerFamily()) != 0 && Current<GuiEndorserSynchronization>(ds) != 0;
    case 39: return Current<GuiResolution>(ds) == 8;
    case 40: return carrier == 0 && Current<GuiPaperSize>(ds, feeder) == 48;
    case 41: return (carrier == 2 || carrier == 3) && Current<GuiCarrierSheetClippingSize>(ds) == 24;
    case 42: return Current<GuiToneAdjustment>(ds) == 6;
    case 43:
    case 44: {
        // Smoothing counts only for image types 1 and 2. The offset below then maps condition 43
        // to index 1 and condition 44 to index 2.
        if (imageType != 1 && imageType != 2) return false;
        GuiBackgroundSmoothing smoothing(ds);
        smoothing.BuildValidList();
        return smoothing.list.GetCurrentIndex() == condition - 42;
    }
    case 45: return (imageType == 0 || imageType == 1) && Current<GuiDropoutColor>(ds) == 6;
    case 46: {
        GuiCroppingColor colour(ds);
        colour.BuildValidList();
        // A background colour other than the first is not enough: at least two entries must be
        // selectable, so a list that leaves no choice keeps the condition off.
        return colour.GetCurrentIndex() != 0 && colour.CountSelectable(true) >= 2;
    }
    case 47: {
        // Rotation index 0 ends the case early, as does any carrier index but 0, including the -1
        // of a failed read.
        if (carrier != 0 || Current<GuiRotation>(ds) == 0) return false;
        GuiScanType type(ds);
        type.BuildValidList();
        // Scan type 3 settles the case at once. With type 5 the answer depends on a second list,
        // and the rebuild below replaces the current index in the same object, so both tests of
        // the first index must come before it.
        if (type.GetCurrentIndex() == 3) return true;
        if (type.GetCurrentIndex() != 5) return false;
        type.BuildAutomaticValidList();
        return type.GetCurrentIndex() == 2;
    }
    case 48: return Current<GuiOnOffList>(ds, ICAP_EXT_PAGEEDGEFILLERENABLED) == 1;
    case 49: return Current<GuiHolePunchRemoval>(ds) == 1;
    case 50: return Current<GuiBlankPage>(ds) == 1;
    case 51: return Current<GuiMultifeedEnabled>(ds) != 0;
    case 52: return m_Owner->IsCustomB014On();
    case 53: return Current<GuiJobControlEnabled>(ds) == 1;
    case 54: return Current<GuiPatchCodeEnabled>(ds) == 1;
    case 55: return Current<GuiBarcodeEnabled>(ds) == 1;
    case 56: return Current<GuiBarcodeRegionMode>(ds) == 1;
    case 57: return Current<GuiImprinter>(ds, m_Owner->GetScannerFamily()) != 0;
    case 58: return Current<GuiEndorserEnabled>(ds) != 0;
    default: return false;
    }
}

// Applies the stored conditions to the entries of one page. The result is the number of all
// registered entries, not of those on the page.
int32_t GuiMessageLabel::RefreshPage(int32_t page) {
    // Pages 2, 3 and 4 share the entries of page 1. An entry registered under one of these three
    // numbers would never be refreshed, so it has to carry page 1.
    if (page >= 2 && page <= 4) page = 1;
    // The whole page is reset before any entry is applied. One group can need several entries,
    // since an entry matches a single pattern: button 260 has 0x2D01 for condition 5 and 0x101 for
    // condition 10. Resetting and applying in one pass would let the second entry undo what the
    // first had restricted.
    for (RestrictionEntry* entry : m_Entries) {
        if (entry->page != page) continue;
        if (entry->label) {
            entry->label->hide();
            // The kind is set again on each refresh because ShowMessage may have switched the
            // label to kind 2 the last time.
            entry->label->SetMessageKind(entry->messageKind);
        }
        if (entry->guard) entry->guard->setEnabled(true);
        if (entry->group) {
            entry->group->ApplyEnabledList();
            entry->group->Refresh();
        }
        if (entry->companion) entry->companion->setEnabled(true);
    }
    // Applied in the order of registration, which matters where entries share a group: a later one
    // sees the buttons an earlier one has disabled.
    for (RestrictionEntry* entry : m_Entries)
        if (entry->page == page) RefreshEntry(entry);
    return static_cast<int32_t>(m_Entries.size());
}

// Applies one entry: collects its restrictions, then adjusts the companion, the guard and the
// label. It relies on the reset done by RefreshPage, as it only takes things away and never
// enables a widget again.
void GuiMessageLabel::RefreshEntry(RestrictionEntry* entry) {
    if (!entry || !entry->group) return;
    m_Restrictions.clear();
    m_RestrictionCount = 0;
    m_GroupFlags = entry->group->GetValidList();
    // A group without a valid list has nothing to restrict. The label stays hidden as the reset
    // left it, and the companion's visibility keeps its previous value.
    if (m_GroupFlags.isEmpty()) return;
    CollectRestrictions(entry);

    PushButtonList* group = entry->group;
    int32_t valid = 0;
    for (unsigned i = 0; i < group->Count(); ++i)
        if (static_cast<int>(i) < m_GroupFlags.size() && m_GroupFlags[static_cast<int>(i)]) ++valid;
    m_FreeCount = valid - m_RestrictionCount;
    const bool restricted = m_RestrictionCount > 0;
    if (entry->companion) {
        if ((entry->flags & kRestrictCompanionOff) && restricted && m_FreeCount == 0)
            entry->companion->setEnabled(false);
        // Visibility follows the restrictions both ways, so a companion shown earlier disappears
        // once they are gone. Entries without this flag leave the visibility alone.
        if (entry->flags & kRestrictCompanionShow) entry->companion->setVisible(restricted);
    }
    // The count is taken anew from the buttons' own enabled flags. It so includes buttons disabled
    // for other reasons or by an earlier entry on the same group, which this entry's restrictions
    // say nothing about.
    m_FreeCount = 0;
    for (unsigned i = 0; i < group->Count(); ++i)
        if (static_cast<int>(i) < m_GroupFlags.size() && m_GroupFlags[static_cast<int>(i)] &&
            group->Button(i)->IsEnabledFlag())
            ++m_FreeCount;
    // Must follow the recount above and precede nothing that changes the buttons; the same count
    // tells ShowMessage whether any choice is left.
    if ((entry->flags & kRestrictGuardOff) && m_FreeCount == 0 && entry->guard) entry->guard->setEnabled(false);
    ShowMessage(entry->label, entry->messageMode, entry->messageKind);
}

// Records every pair of valid button and active condition that this entry answers for, and hides
// or disables the button as the flags ask. One button may be recorded under several conditions, so
// that the message can name each reason.
void GuiMessageLabel::CollectRestrictions(RestrictionEntry* entry) {
    PushButtonList* group = entry->group;
    for (unsigned i = 0; i < group->Count(); ++i) {
        // Positions past the end of the flag list count as invalid, which also keeps the index in
        // range when the group has more buttons than flags.
        if (static_cast<int>(i) >= m_GroupFlags.size() || !m_GroupFlags[static_cast<int>(i)]) continue;
        Lv3CustomButton* button = group->Button(i);
        for (int32_t c = 0; c < kRestrictionConditions; ++c) {
            // The pattern must equal the flags exactly; sharing some bits is not enough. With
            // conditions 7 and 11 active, an entry with flags 0x2D01 records button 102 for 7
            // only, and one with 0x2901 records it for 11 only. The record flag is tested as well
            // because an absent cell reads as 0 and would otherwise match an entry whose flags are
            // 0.
            if (!m_Conditions[c] || RestrictionCell(button->id, c) != entry->flags ||
                !(entry->flags & kRestrictRecord))
                continue;
            m_Restrictions.emplace_back(button->id, c);
            ++m_RestrictionCount;
            if (entry->flags & kRestrictHide) button->hide();
            if (entry->flags & kRestrictDisable) button->SetEnabled(false);
        }
    }
}

// Fills and shows the label from m_Restrictions and m_FreeCount, so both must already belong to
// the current entry.
void GuiMessageLabel::ShowMessage(CustomMessageLabel* label, int32_t mode, int32_t kind) {
    (void)kind;
    if (!label) return;
    // Mode 1 shows the label only when something was recorded, mode 3 shows it in any case, and
    // every other mode leaves it hidden.
    if (!((mode == 1 && !m_Restrictions.empty()) || mode == 3)) return;
    // Several buttons are often restricted by the same condition, and each condition gets one line
    // only. If buttons 378 and 379 were both recorded for one condition, the second would be
    // skipped here. The lines keep the order of first appearance, by button position and then by
    // condition number.
    std::vector<int32_t> seen;
    QString text;
    for (const auto& restriction : m_Restrictions) {
        if (std::find(seen.begin(), seen.end(), restriction.second) != seen.end()) continue;
        seen.push_back(restriction.second);
        // Each line begins with a line break because the result is appended to text the label
        // already has. With no restrictions, as mode 3 allows, the appended text is empty.
        text += QStringLiteral("\n") + ConditionText(restriction.second);
    }
    if (m_FreeCount == 0) label->SwitchToKind2();
    label->AppendText(text);
    label->show();
}
