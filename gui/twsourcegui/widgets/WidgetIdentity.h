// The identity a bound control of the settings windows carries: the id of
// the GUI item it stands for. Controls report a user change with one of
// the ValueChanged signals, whose first argument is that id:
//   ValueChanged(QtUiUniqueID)                        choice buttons, tab bars
//   ValueChanged(QtUiUniqueID,int)                    sliders, unit selectors, group boxes
//   ValueChanged(QtUiUniqueID,double)                 sliders on their real-number page
//   ValueChanged(QtUiUniqueID,double,int)             numeric spin boxes (value, unit entry)
//   ValueChanged(QtUiUniqueID,QString,bool)           text spin boxes (text, editing finished)
//   ValueChanged(QtUiUniqueID,_TW_UINT16_*,_TW_UINT16_) check-box lists (checked values, count)
// Every connection is direct, in the GUI thread, so the types need no
// registration with the meta-type system.
#pragma once

#include <cstdint>

// The item id (0 to 523); 0 before the registry has bound the control.
typedef int32_t QtUiUniqueID;
// The 16-bit value type of the check-box lists' signal, named as the
// signal's signature names it.
typedef uint16_t _TW_UINT16_;

// Mixin base of the controls that carry one item id.
class QtUiUniqueIdClass {
public:
    QtUiUniqueID id = 0;
};
