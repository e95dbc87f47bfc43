#include "protocol/records/table_records.h"

#include <tuple>

#include "platform/codepage.h"

namespace trv {
namespace {

auto ComparedFields(const CChanelData& c) {
    return std::tie(c.archiving_state, c.name, c.protocol, c.net_address, c.delay, c.datatype,
                    c.format_float_digits, c.crash, c.bound, c.function, c.register_address,
                    c.chain, c.address_length, c.hash, c.index, c.in_use);
}

}  // namespace

bool CChanelData::operator==(const CChanelData& other) const {
    return ComparedFields(*this) == ComparedFields(other);
}

SIndividualArchiveParameters CChanelData::ToDeviceRecord() const {
    SIndividualArchiveParameters r;
    r.archiving = archiving_state == 1;
    r.inUse = in_use != 0;
    r.name = Utf8Prefix(name, kChannelNameMaxChars);
    r.protocol = static_cast<std::uint32_t>(protocol);
    r.networkAddress = static_cast<std::uint16_t>(net_address);
    r.responseTimeout = static_cast<std::uint16_t>(delay);
    r.dataType = static_cast<std::uint32_t>(datatype);
    r.decimalPoint = format_float_digits;
    r.archiveOnFailure = crash == 1;
    r.archivingThreshold = bound;
    r.modbusFunction = static_cast<std::uint32_t>(function);
    r.registerAddress = static_cast<std::uint16_t>(register_address);
    r.chain = static_cast<std::uint16_t>(chain);
    r.addressLength = static_cast<std::uint32_t>(address_length);
    r.hash = static_cast<std::uint16_t>(hash);
    r.index = static_cast<std::uint16_t>(index);
    return r;
}

CChanelData CChanelData::FromDeviceRecord(const SIndividualArchiveParameters& r) {
    CChanelData c;
    c.archiving_state = r.archiving ? 1 : 0;
    c.name = r.name;
    c.protocol = static_cast<std::int32_t>(r.protocol);
    c.net_address = r.networkAddress;
    c.delay = r.responseTimeout;
    c.datatype = static_cast<std::int32_t>(r.dataType);
    c.format_float_digits = r.decimalPoint;
    c.crash = r.archiveOnFailure ? 1 : 0;
    c.bound = r.archivingThreshold;
    c.function = static_cast<std::int32_t>(r.modbusFunction);
    c.register_address = r.registerAddress;
    c.chain = r.chain;
    c.address_length = static_cast<std::int32_t>(r.addressLength);
    c.hash = r.hash;
    c.index = r.index;
    c.in_use = r.inUse ? 1 : 0;
    return c;
}

bool CCurrentChannelData::operator==(const CCurrentChannelData& o) const {
    return meter_range == o.meter_range && filter == o.filter && min_phisical == o.min_phisical &&
           max_phisical == o.max_phisical;
}

SCurrentChannelArchiveParameters CCurrentChannelData::ToDeviceRecord() const {
    return {static_cast<std::uint32_t>(meter_range), filter, min_phisical, max_phisical};
}

CCurrentChannelData CCurrentChannelData::FromDeviceRecord(const SCurrentChannelArchiveParameters& r) {
    CCurrentChannelData c;
    c.meter_range = static_cast<std::int32_t>(r.meterRange);
    c.filter = static_cast<std::uint16_t>(r.filter);
    c.min_phisical = r.minPhysical;
    c.max_phisical = r.maxPhysical;
    return c;
}

}  // namespace trv
