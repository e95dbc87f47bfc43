/*
 * Equality for the channel and current-input table forms, comparing field by field.
 */
#include "protocol/records/table_records.h"

#include <tuple>

namespace trv {
namespace {

// A tuple of references, so comparing two tuples checks the listed fields in order; a field added
// to CChanelData must be listed here to take part in equality.
auto ComparedFields(const CChanelData& c) {
    return std::tie(c.archiving_state, c.name, c.protocol, c.net_address, c.delay, c.datatype,
                    c.format_float_digits, c.crash, c.bound, c.function, c.register_address,
                    c.chain, c.address_length, c.hash, c.index, c.in_use);
}

}  // namespace

bool CChanelData::operator==(const CChanelData& other) const {
    return ComparedFields(*this) == ComparedFields(other);
}

bool CCurrentChannelData::operator==(const CCurrentChannelData& o) const {
    return meter_range == o.meter_range && filter == o.filter && min_phisical == o.min_phisical &&
           max_phisical == o.max_phisical;
}

}  // namespace trv
