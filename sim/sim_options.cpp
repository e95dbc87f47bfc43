/*
 * Turns the command-line words into a SimConfig with Boost.Program_options, then checks what the
 * option parser cannot: the address range, a known line speed, the firmware text, the start clock,
 * the fault spec and the clash of --link with --port. Every failure prints the reason and the
 * usage to standard error and yields no config with exit code 1. --help prints the usage to
 * standard output with exit code 0.
 */
#include "sim/sim_options.h"

#include <boost/program_options.hpp>

#include <iostream>
#include <string_view>

#include "sim/device_registers.h"

namespace trv::sim {
namespace po = boost::program_options;

namespace {

// The value of a run of minDigits to maxDigits decimal digits; none for anything else.
std::optional<unsigned> Digits(std::string_view text, std::size_t minDigits, std::size_t maxDigits) {
    // With 1..3 digits allowed, "145" gives 145, while "", "1450" and "1a" give none.
    if (text.size() < minDigits || text.size() > maxDigits) return std::nullopt;
    unsigned value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        // Its callers here allow at most three digits, so the value stays below 1000.
        value = value * 10 + static_cast<unsigned>(ch - '0');
    }
    return value;
}

}  // namespace

std::optional<unsigned> ParseFirmware(const std::string& text) {
    const std::size_t dot = text.find('.');
    // With no dot, substr takes the whole text, so "2" is read as the whole part and gives 200.
    const auto whole = Digits(std::string_view(text).substr(0, dot), 1, 3);
    if (!whole) return std::nullopt;
    if (dot == std::string::npos) return *whole * 100;
    const std::string_view decimals = std::string_view(text).substr(dot + 1);
    const auto fraction = Digits(decimals, 1, 2);
    if (!fraction) return std::nullopt;
    // One decimal counts as tenths: "1.5" gives 150, "1.45" gives 145 and "1.05" gives 105. "1."
    // and "1.456" fail the digit count.
    return *whole * 100 + *fraction * (decimals.size() == 1 ? 10 : 1);
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    po::options_description options("trv340-sim: the simulated TRV-340 data logger\n\nOptions");
    // Address and speed are read as unsigned and checked below. The address goes into a uint8_t
    // only after the range check, so 300 is refused rather than cut.
    unsigned address = 16, speed = 9600, archiveEvery = 0;
    std::string clock, faults;
    SimConfig c;
    options.add_options()
        ("help,h", "print this help and exit")
        ("card", po::value(&c.card)->required(), "host folder that is the memory card (required)")
        ("card-size", po::value(&c.cardSize)->default_value(0),
         "capacity the card reports in bytes (0: that of the host file system)")
        ("address", po::value(&address)->default_value(16), "slave address, 1..247")
        ("speed", po::value(&speed)->default_value(9600), "line speed in bit/s (1200 .. 115200)")
        ("firmware", po::value(&c.firmware)->default_value("1.45"), "firmware version in the slave ID")
        ("modem", po::bool_switch(&c.modem), "answer as a dial-up modem first (AT commands)")
        ("pace", po::bool_switch(&c.pace), "answer only after the line time of request and answer")
        ("strict-speed", po::bool_switch(&c.strictSpeed),
         "on a pseudo-terminal, ignore bytes the client sends at another line speed")
        ("faults", po::value(&faults),
         "faults to inject, separated by commas: drop=P crc=P stray=P late=P late-ms=MS busy=N "
         "hangup-after=K reappear=MS carrier-lost-after=K (with --modem) ignore-writes=BLOCKS seed=S (BLOCKS: all, or names joined by "
         "+: net archive clock key channel current schedule texts)")
        ("link", po::value(&c.link), "keep a symbolic link to the terminal at this path")
        ("port", po::value(&c.port), "serve this serial device instead of a pseudo-terminal")
        ("archive-every", po::value(&archiveEvery)->default_value(0),
         "write an archive line every this many seconds (0: off)")
        ("log", po::value(&c.log), "append a request log to this file")
        ("state", po::value(&c.state), "write the state dump to this file on SIGUSR1")
        ("clock", po::value(&clock), "start the device clock at \"YYYY-MM-DD HH:MM:SS\"")
        ("hold-clock", po::bool_switch(&c.holdClock), "the clock stays at the time set until written")
        ("stop-with-parent", po::bool_switch(&c.stopWithParent), "stop when the starting process ends");

    // Prints the options table and returns no config with the given exit code.
    const auto usage = [&options](std::ostream& out, int code) {
        out << options << '\n';
        return ParsedCommandLine{std::nullopt, code};
    };
    po::variables_map vm;
    try {
        std::vector<std::string> words(args.begin(), args.end());
        // The vector form of command_line_parser takes every word as an argument, so args must not
        // start with the program name.
        po::store(po::command_line_parser(words).options(options).run(), vm);
        // --help is tested before notify, so it works without the required --card; notify reports
        // that card's absence as a po::error.
        if (vm.count("help")) return usage(std::cout, 0);
        po::notify(vm);
    } catch (const po::error& e) {
        std::cerr << "trv340-sim: " << e.what() << "\n\n";
        return usage(std::cerr, 1);
    }
    const auto fail = [&usage](const std::string& why) {
        std::cerr << "trv340-sim: " << why << "\n\n";
        return usage(std::cerr, 1);
    };
    if (address < 1 || address > 247) return fail("the address must be 1..247");
    c.address = static_cast<std::uint8_t>(address);
    // The line speed is kept as the device's speed code, which is the form the register image
    // holds.
    const auto code = CodeOfSpeed(speed);
    if (!code) return fail("unknown line speed " + std::to_string(speed));
    c.speedCode = *code;
    const auto fw = ParseFirmware(c.firmware);
    if (!fw) return fail("the firmware version must look like 1.45");
    c.firmwareHundredths = *fw;
    if (!clock.empty()) {
        c.clock = ParseCivilTime(clock);
        if (!c.clock) return fail("the clock must look like 2026-12-12 18:11:32 (years 2000..2099)");
    }
    c.archiveEvery = std::chrono::seconds(archiveEvery);
    if (!faults.empty()) {
        std::string why;
        const auto plan = ParseFaultSpec(faults, why);
        if (!plan) return fail(why);
        c.faults = *plan;
    }
    if (!c.port.empty() && !c.link.empty()) return fail("--link applies to a pseudo-terminal, not to --port");
    return ParsedCommandLine{c, 0};
}

}  // namespace trv::sim
