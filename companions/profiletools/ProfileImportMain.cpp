// profimport: imports the profiles of a .kda archive.
#include "companions/profiletools/ToolMain.h"

int main(int argc, char** argv) { return profiletools::ToolMain(argc, argv, profiletools::ToolKind::Importer); }
