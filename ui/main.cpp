/*
 * Starts the program by handing the command line to RunWindowMode and returning its exit code.
 */
#include "ui/shell/window_mode.h"

int main(int argc, char** argv) { return trv::ui::RunWindowMode(argc, argv); }
