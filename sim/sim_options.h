#pragma once
// The simulator's command line.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/device_clock.h"
#include "sim/faults.h"

namespace trv::sim {

struct SimConfig {
    std::string card;          // the host folder that is the memory card
    std::uint64_t cardSize = 0;  // capacity the card reports; 0: that of the host file system
    std::string port;          // a real serial device; empty: a fresh pseudo-terminal
    std::string link;          // symbolic link to the pseudo-terminal, kept up to date
    std::string log;           // request log
    std::string state;         // where SIGUSR1 writes the state dump
    std::uint8_t address = 16;
    unsigned speedCode = 3;    // 9600 bit/s
    std::string firmware = "1.45";
    unsigned firmwareHundredths = 145;
    bool modem = false;
    bool pace = false;
    // On a pseudo-terminal, bytes the client sends at another speed than the device's line speed
    // are not understood, as on a real line.
    bool strictSpeed = false;
    std::optional<CivilSeconds> clock;  // start time of the device clock; the host's local time if none
    bool holdClock = false;
    bool stopWithParent = false;
    std::chrono::seconds archiveEvery{0};  // 0: the archive writer is off
    FaultSpec faults;
};

struct ParsedCommandLine {
    std::optional<SimConfig> config;  // none: exit with exitCode after printing
    int exitCode = 0;
};

// Prints the usage on --help (exit 0) and the reason with the usage on an error (exit 1).
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// "1.45" -> 145; none unless digits, optionally a dot and one or two digits.
std::optional<unsigned> ParseFirmware(const std::string& text);

}  // namespace trv::sim
