#pragma once
// The line the device is reached through: a fresh pseudo-terminal (its terminal side is what a
// client opens; the simulator keeps that side open too, so that a client may close and reopen it
// and the master never sees a hang-up), or a real serial port (--port).
//
// A pseudo-terminal can be published under a fixed path as a symbolic link, replaced atomically
// when a new terminal takes its place and removed when the terminal goes away.

#include <memory>
#include <optional>
#include <string>

#include "sim/unique_fd.h"

namespace trv::sim {

class Terminal {
public:
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // None, with the reason in error, when the terminal cannot be made or opened.
    static std::unique_ptr<Terminal> OpenPseudo(const std::string& link, std::string& error);
    static std::unique_ptr<Terminal> OpenPort(const std::string& device, unsigned bitsPerSecond, std::string& error);

    // The descriptor the device reads and writes (non-blocking).
    int Fd() const { return io_.Get(); }
    // What a client opens: the terminal side of the pseudo-terminal, or the port's own path.
    const std::string& Path() const { return path_; }

    // Bytes written to the line that the client has not read yet (0 for a real port, whose driver
    // sends them on its own).
    int UnreadByClient() const;

    // Changes the speed of a real port; a pseudo-terminal has none.
    bool SetSpeed(unsigned bitsPerSecond);

    // The speed the client has set on a pseudo-terminal's terminal side; none for a real port
    // (its line carries the speed itself) or when it cannot be read.
    std::optional<unsigned> ClientSpeed() const;

private:
    Terminal() = default;

    UniqueFd io_;
    UniqueFd heldSide_;  // the pseudo-terminal's terminal side, kept open
    std::string path_;
    std::string link_;
    bool isPort_ = false;
};

}  // namespace trv::sim
