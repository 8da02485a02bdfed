// profexport: exports the profiles into a .kda archive.
#include "companions/profiletools/ToolMain.h"

int main(int argc, char** argv) { return profiletools::ToolMain(argc, argv, profiletools::ToolKind::Exporter); }
