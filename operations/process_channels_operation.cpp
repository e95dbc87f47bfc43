/*
 * Reads or writes a list of archive channels, one exchange per entry. Either constructor fills
 * channels_, and records_ and succeeded_ are sized to it up front, so Run writes each entry by its
 * index. Entries the run does not reach keep a default record and false. Failed looks over
 * succeeded_ after the run.
 */
#include "operations/process_channels_operation.h"

#include <algorithm>

#include "protocol/session_operations.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {

// records_ and succeeded_ are sized from channels_, which is declared before them and so already
// holds the list; reordering the members would size them from an empty one.
CProcessArciveChannelsOperation::CProcessArciveChannelsOperation(CModBusHelper& session, std::uint8_t slave,
                                                                 std::vector<std::uint16_t> channels)
    : CLongRunDeviceOperation(&session),
      session_(session),
      slave_(slave),
      writing_(false),
      channels_(std::move(channels)),
      records_(channels_.size()),
      succeeded_(channels_.size(), false) {}

CProcessArciveChannelsOperation::CProcessArciveChannelsOperation(CModBusHelper& session, std::uint8_t slave,
                                                                 std::vector<SIndividualArchiveParameters> records)
    : CLongRunDeviceOperation(&session),
      session_(session),
      slave_(slave),
      writing_(true),
      records_(std::move(records)),
      succeeded_(records_.size(), false) {
    // The channel list is taken from the records, so Run and its progress treat reading and
    // writing alike.
    for (const SIndividualArchiveParameters& record : records_) channels_.push_back(record.channelNumber);
}

bool CProcessArciveChannelsOperation::Run(CEvent* stopEvent) {
    Start(stopEvent);
    const CEvent& stop = StopEvent();
    ProgressState().SetTotal(channels_.size());
    const std::string format = Tr(writing_ ? "IDS_WRITING_CHANNEL" : "IDS_READING_CHANNEL");
    for (std::size_t entry = 0; entry < channels_.size(); ++entry) {
        // Checked before each entry: a stop leaves this entry and all later ones unsucceeded.
        if (stop.IsSet()) return false;
        // Channels count from 0 but are shown from 1: channel 11 appears as 12.
        ProgressState().BeginItem(FormatText(format, channels_[entry] + 1));
        if (writing_) {
            succeeded_[entry] = WriteIndividualArchiveParameters(session_, slave_, records_[entry], &stop);
        } else {
            auto record = ReadIndividualArchiveParameters(session_, slave_, channels_[entry], &stop);
            succeeded_[entry] = record != nullptr;
            // A failed read puts a default record in its place, so nothing from before is kept.
            records_[entry] = record ? *record : SIndividualArchiveParameters{};
        }
        if (!succeeded_[entry]) KeepFailure();
        ProgressState().EndItem(succeeded_[entry] ? EItemOutcome::Done : EItemOutcome::Failed);
        ProgressState().AddDone(1);
    }
    // A stop set during the last exchange still gives false, though every entry ran.
    return !stop.IsSet();
}

bool CProcessArciveChannelsOperation::Failed() const {
    // Any false counts, including the entries the run never reached.
    return std::find(succeeded_.begin(), succeeded_.end(), false) != succeeded_.end();
}

}  // namespace trv
