// The label class has no code of its own; this unit gives it its meta object.
#include "gui/twsourcegui/widgets/CustomLabel.h"
