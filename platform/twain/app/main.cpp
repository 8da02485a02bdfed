// twainapp: drives a TWAIN data source through our data source manager.
#include <iostream>

#include "platform/twain/app/TwainApp.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return twainapp::RunTwainApp(args, std::cout, std::cerr);
}
