#pragma once
// The card as the device session reaches it: listings and chunked reads of the memory card at one
// slave address. Listings take the session per entry, so other requests get the bus in between;
// a file read does the same per chunk unless it is asked to hold the session.

#include <atomic>
#include <cstdint>

#include "link/modbus_helper.h"
#include "operations/card_files.h"

namespace trv {

class CDeviceCardFiles : public ICardFiles {
public:
    CDeviceCardFiles(CModBusHelper& session, std::uint8_t slave) : session_(session), slave_(slave) {}

    // The address later requests go to (a window whose address was changed); any thread.
    void SetSlave(std::uint8_t slave) { slave_.store(slave); }

    std::vector<SFileInfo> ListFolder(const std::string& maskedPath, CEvent& stop,
                                      std::vector<std::string>& rejectedNames,
                                      BusError& cutBy) override;
    SCardCopyResult ReadFileInto(const std::string& cardPath, std::uint64_t offset,
                                 const SFileInfo& entry, int localFd, bool holdSession,
                                 const std::function<void(std::uint64_t)>& onChunk,
                                 CEvent& stop) override;
    std::optional<std::vector<std::uint8_t>> ReadChunk(const std::string& cardPath,
                                                       std::uint32_t offset, CEvent& stop) override;

private:
    CModBusHelper& session_;
    std::atomic<std::uint8_t> slave_;
};

}  // namespace trv
