#include "gui/twsourcegui/widgets/ColorTheme.h"

int ColorThemeIndex = 0;
