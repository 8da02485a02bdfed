// luttool's state kept between calls in the process, and its numbered texts.
#pragma once

#include <string>

struct LibraryState {
    void* resources = nullptr;   // the language resource library (a module handle), or null
    bool rightToLeft = false;    // message boxes read right to left
    bool helpFilePresent = false;
    std::string helpPath;
    bool operationPanel = false; // set only while qelet_Execute2 runs
};

LibraryState& LutLibraryState();

// Numbered texts of the dialog: 1 the file filter, 2 the file dialog's
// title, 3 the refused pick, 4 the unsupported picture. A language resource
// library that exports "QeledLoadString" (id, buffer, size -> length)
// supplies them; otherwise the library's own English texts serve.
std::string LutText(int id);

// A text of the dialog `dialogId` (1000 the dialog, 1021 a colour tab): its
// caption or a control's text, given as the English resource has it. A
// language resource library that exports "QeledLoadDialogText" (dialog id,
// English text, buffer, size -> length, UTF-8) gives it in its own words;
// otherwise the English text serves.
std::string LutDialogText(int dialogId, const char* text);

// The style flags of the library's message boxes (right-to-left reading and
// right alignment when the flag is set).
unsigned LutMessageBoxStyle();
