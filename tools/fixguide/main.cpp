#include "tools/fixguide/GuideWindow.h"

int main(int argc, char** argv) { return fixguide::RunFixguide(argc, argv); }
