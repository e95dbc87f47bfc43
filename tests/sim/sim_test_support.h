#pragma once
// A simulator with a master on its terminal, for the tests of this folder.

#include <string>
#include <vector>

#include "tests/fixture/sim_process.h"
#include "tests/sim/mini_master.h"

namespace trv::test {

constexpr std::uint8_t kSlave = 16;

struct RunningSim {
    explicit RunningSim(SimOptions options = {}) : sim(std::move(options)), master(sim.TerminalPath()) {}
    SimProcess sim;
    MiniMaster master;
};

// Card path bytes with the zero byte that ends them.
inline Bytes CardPath(const std::string& path) {
    Bytes b(path.begin(), path.end());
    b.push_back(0);
    return b;
}

}  // namespace trv::test
