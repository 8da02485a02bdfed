/*
 * Passes the command line to RunEventRelay, whose result becomes the exit code.
 */
#include "tools/eventrelay/EventRelay.h"

int main(int argc, char** argv) { return eventrelay::RunEventRelay(argc, argv); }
