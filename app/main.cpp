/*
 * Hands the arguments to the application object and exits with its result.
 */
#include "app/application.h"

int main(int argc, char** argv) { return trv::CTRV340ConfiguratorApp().Run(argc, argv); }
