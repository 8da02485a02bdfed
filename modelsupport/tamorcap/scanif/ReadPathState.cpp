/*
 * Holds the one read-path state that device settings change, and derives its colour-format flag
 * from the size-detection page and the model.
 */
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/scanif/ReadPathForms.h"

namespace tamorcap {

ReadPathState& ReadPath() {
    static ReadPathState state;
    return state;
}

bool InterlaceModel() { return CurrentModelHasFunction(0x80000019); }

void NoteAutoSizeDetect(const int b[12]) {
    ReadPath().colourFormat = (b[0] != 0 && b[1] != 0 && b[3] != 0) || InterlaceModel() ? 1 : 0;
}

}  // namespace tamorcap
