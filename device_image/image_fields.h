#pragma once
// The blocks of a device image as named fields in text form, and the differences between two
// images: what write-config --dry-run shows (the device against the file) and what the check
// after writing finds (what was written against what was read back).
//
// Fields carry the element names of configuration files ("port_speed_arch", "name", "bound"),
// so a difference points at the line of the file to look at. Numbers are decimal, flags 1 or 0,
// real numbers in their shortest exact form, times "h:m:s".

#include <string>
#include <vector>

#include "device_image/device_image.h"

namespace trv {

// The configuration's form of a block and the device's record are one table of fields per block
// (network, common, channel, current input), walked both ways and for the texts above. What is
// set here is all a record gets: a channel record keeps channelNumber for the operation to set;
// the common record's archive texts, which no file holds, stay empty.
SNetParameters NetRecordOf(const CConfigurationData& configuration);
void StoreNetRecord(const SNetParameters& record, CConfigurationData& configuration);
SGlobalArchiveParameters CommonRecordOf(const CConfigurationData& configuration);
void StoreCommonRecord(const SGlobalArchiveParameters& record, CConfigurationData& configuration);
// At most 31 characters of the name go into the record; archiving and "archive on failure" are
// on only for 1, "in use" for anything but 0.
SIndividualArchiveParameters ChannelRecordOf(const CChanelData& channel);
CChanelData ChannelDataOf(const SIndividualArchiveParameters& record);
SCurrentChannelArchiveParameters CurrentInputRecordOf(const CCurrentChannelData& input);
CCurrentChannelData CurrentInputDataOf(const SCurrentChannelArchiveParameters& record);

enum class EImageBlock { Network, Common, Schedule, Channel, CurrentInput };

struct SImageDifference {
    EImageBlock block;
    int number = 0;  // channel 1-64 or current input 1-4; 0 for the other blocks
    std::string field;
    std::string before;  // device (dry run) or written (check)
    std::string after;   // file (dry run) or read back (check)
};

// Differences block by block in the order of writing (network, common, schedule, channels,
// current inputs), fields in file order. withNetwork false leaves the network block out.
std::vector<SImageDifference> CompareImages(const SDeviceImage& before, const SDeviceImage& after,
                                            bool withNetwork = true);

// Whether any difference lies in the block (of that number).
bool Differs(const std::vector<SImageDifference>& differences, EImageBlock block, int number = 0);

// "network", "common", "schedule", "channel", "current_input".
const char* BlockId(EImageBlock block);
// The block's title in the current language ("Канал 12", "Токовый вход 3").
std::string BlockTitle(EImageBlock block, int number);

// A line "title: field: before -> after".
std::string DifferenceLine(const SImageDifference& difference);

}  // namespace trv
