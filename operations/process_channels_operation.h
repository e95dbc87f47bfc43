#pragma once
// CProcessArciveChannelsOperation: reads or writes a list of archive channels, one exchange per
// channel, in list order. A channel that fails does not end the list; a set stop event does, at
// once. Progress: the total is the number of entries, the current item "Чтение канала 12" /
// "Запись канала 12" (channel number + 1, in the current language), done the entries finished.
// After the run, read each entry's result: the record read (channel number kChannelNotRead when
// its read failed) or whether its write succeeded; the outcome of the first exchange that failed
// (of the last one when none failed) is the device operation's Outcome().

#include <cstdint>
#include <vector>

#include "operations/long_run_device_operation.h"
#include "protocol/records/device_records.h"

namespace trv {

class CProcessArciveChannelsOperation : public CLongRunDeviceOperation {
public:
    // Reads the channels (0-63) listed.
    CProcessArciveChannelsOperation(CModBusHelper& session, std::uint8_t slave, std::vector<std::uint16_t> channels);
    // Writes the records, each to the channel of its channel number.
    CProcessArciveChannelsOperation(CModBusHelper& session, std::uint8_t slave,
                                    std::vector<SIndividualArchiveParameters> records);

    // False when the stop event ended the list.
    bool Run(CEvent* stopEvent) override;

    bool Writing() const { return writing_; }
    // One per entry, in list order: the record read, or the record given for writing.
    const std::vector<SIndividualArchiveParameters>& Records() const { return records_; }
    // One per entry: whether its exchange succeeded (false for entries the run did not reach).
    const std::vector<bool>& Succeeded() const { return succeeded_; }
    // Whether any entry failed or was not reached.
    bool Failed() const;

private:
    CModBusHelper& session_;
    std::uint8_t slave_;
    bool writing_;
    std::vector<std::uint16_t> channels_;
    std::vector<SIndividualArchiveParameters> records_;
    std::vector<bool> succeeded_;
};

}  // namespace trv
