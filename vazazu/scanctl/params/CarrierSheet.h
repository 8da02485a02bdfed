// The carrier-sheet modes as the other settings code asks about them: the
// mode queries over the working record and the model, the view word, and the
// two record operations that leave or exchange the carrier-sheet settings.
#pragma once

#include "platform/base/Types.h"

struct ImageSlotParam;

// 7 while the working record shows the carrier-sheet settings, 8 while it
// shows the standard-page settings, 0xFFFF when neither applies.
extern WORD CarrierSheetView;

// Mode 1 on `record`: the model has mode 1, CombineMode 1, a duplex-capable
// feeder and PaperSupply 0.
bool IsCarrierSheetMode1(const ImageSlotParam& record);
// Mode 2 on the working record.
bool IsCarrierSheetMode2();
// The mode-3 state of the working record: 0 off, 1 simplex, 2 duplex.
int GetCarrierSheetMode3State();
int GetCarrierSheetMode3StateOf(const ImageSlotParam& record);
bool IsCarrierSheetMode1Or3();
bool IsNoCarrierSheetMode();

// Exchanges the working pair with the carrier-sheet settings sets for view
// `operation`. Least form: the exchange does not exist yet; nothing changes
// and the answer is 0.
int ExchangeSlotBackup(WORD operation);
// Turns a carrier-sheet paper code of `first` into its standard code in the
// three records. Least form: nothing changes and the answer is 0 (the
// operation answers 1 once it exists).
int NormalizeSpecialPaperCode(ImageSlotParam* first, ImageSlotParam* second, ImageSlotParam* third);
