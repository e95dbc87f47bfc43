// trv340-sim: the simulated TRV-340 data logger. See sim/sim_server.h for what it prints and
// sim/sim_options.cpp for its options.

#include <string>
#include <vector>

#include "sim/sim_options.h"
#include "sim/sim_server.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const trv::sim::ParsedCommandLine parsed = trv::sim::ParseCommandLine(args);
    if (!parsed.config) return parsed.exitCode;
    trv::sim::SimServer server(*parsed.config);
    return server.Run();
}
