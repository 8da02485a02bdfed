// The stand-in of a form page whose layout is not built yet: its named
// controls, each of the class the item table binds, in one scroll area of
// the page, so that the window's items, handlers and messages find them by
// object name. A page's own builder replaces its stand-in.
#pragma once

#include <cstdint>

class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace mainform {

enum class StandInClass : uint8_t { Lv2, Lv3, Slider, Spin, Check, Group, Label, Message, Frame };

struct StandInControl {
    const char* name;
    StandInClass kind;
};

// Makes the controls under parent, added to layout in table order.
void MakeStandInControls(QWidget* parent, QVBoxLayout* layout, const StandInControl* controls, int count);
template <int N>
void MakeStandInControls(QWidget* parent, QVBoxLayout* layout, const StandInControl (&controls)[N]) {
    MakeStandInControls(parent, layout, controls, N);
}

// Adds to pageLayout a scroll area named scrollAreaName (taking no focus)
// whose content widget contentsName holds the controls in table order;
// returns the scroll area.
QWidget* AddStandInControls(QWidget* page, QVBoxLayout* pageLayout, const char* scrollAreaName,
                            const char* contentsName, const StandInControl* controls, int count);
template <int N>
QWidget* AddStandInControls(QWidget* page, QVBoxLayout* pageLayout, const char* scrollAreaName,
                            const char* contentsName, const StandInControl (&controls)[N]) {
    return AddStandInControls(page, pageLayout, scrollAreaName, contentsName, controls, N);
}

// A page named pageName (Minimum/Expanding) holding the controls in a
// stand-in scroll area, added to the stack; returns the page.
QWidget* AddStandInPage(QStackedWidget* stack, const char* pageName, const StandInControl* controls, int count);
template <int N>
QWidget* AddStandInPage(QStackedWidget* stack, const char* pageName, const StandInControl (&controls)[N]) {
    return AddStandInPage(stack, pageName, controls, N);
}

}  // namespace mainform
