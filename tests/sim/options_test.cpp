// The simulator's firmware option, which decides whether the device has the archive texts block.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sim/sim_options.h"

namespace trv::sim {
namespace {

TEST(SimOptions, FirmwareVersionsInHundredths) {
    const struct {
        std::string text;
        std::optional<unsigned> hundredths;
    } cases[] = {
        {"1.45", 145}, {"1.44", 144}, {"1.5", 150},   {"2", 200},     {"999.99", 99999},
        {"0.01", 1},   {"", {}},      {"one", {}},    {"1.", {}},     {".45", {}},
        {"1.456", {}}, {"1000", {}},  {"1.4a", {}},   {"1.45 ", {}},  {"+1.45", {}},
        {"1,45", {}},  {"1..4", {}},  {"-1.45", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseFirmware(c.text), c.hundredths) << '"' << c.text << '"';
}

}  // namespace
}  // namespace trv::sim
