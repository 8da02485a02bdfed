// The base of the Option dialog's pages: each page is made hidden,
// initialised once and committed (at most once) by the dialog.
// Included by dialog sources only (Qt headers).
#pragma once

#include "vazazu/scanctl/dialogs/DialogPage.h"

#include "platform/base/Types.h"

struct ImageSlotParam;
struct ImageSlotParamEx;

class CFuncPage : public CDialogPage {
public:
    using CDialogPage::CDialogPage;

    // Makes the page's window with its controls; returns the window.
    QWidget* Create(QWidget* parent) { return MakeWindow(parent); }

    // Fills the controls from the working records; TRUE.
    virtual BOOL OnInitDialog() = 0;
};

// The records as a page sees them: the working record and its extension,
// or a copy that carries the unsaved choices of the rotation page.
struct SlotView {
    const ImageSlotParam& slot;
    const ImageSlotParamEx& ext;
};
