#pragma once
// Appends archive lines to the day's file on the card, "ARCH\YYYY-MM-DD.csv", beginning each new
// file with its header line and signing every data line while signatures are switched on (register
// 11 of the common parameters), with the key last written to the device.
//
// The running digest of a file is kept between lines; when the file is not the one written last or
// has changed size behind the writer's back (deleted, copied over, truncated), it is read again so
// that the next block covers the file as it now is.

#include <string>
#include <sys/types.h>

#include "sim/archive_signer.h"
#include "sim/device_clock.h"
#include "sim/device_registers.h"
#include "sim/live_values.h"

namespace trv::sim {

constexpr const char* kArchiveFolder = "ARCH";

class ArchiveWriter {
public:
    explicit ArchiveWriter(std::string cardRoot) : root_(std::move(cardRoot)) {}

    // False, with the reason in error, when the file cannot be written. writtenPath is the host
    // path of the file the line went to.
    bool Append(const DeviceRegisters& image, const LiveValues& values, CivilSeconds now, std::string& writtenPath,
                std::string& error);

private:
    bool CatchUp(int fd, off_t size, const std::string& path);

    std::string root_;
    std::string currentPath_;
    off_t knownSize_ = 0;
    bool endsWithLineEnd_ = true;
    ArchiveSigner signer_;
};

}  // namespace trv::sim
