/*
 * Defines the three element tables: the scalar settings of the whole configuration, the fields of
 * one channel record and the fields of one current-input record. Each entry pairs an element name
 * with a pointer to the member that holds its value, in the order the array lists them. Each table
 * is a function-local static array, built on the first call and returned as a span over it, so
 * callers get a view of storage that lives until program exit.
 */
#include "settings/configuration_file.h"

#include <array>

namespace trv {

using C = CConfigurationData;

std::span<const SFileField<C>> ScalarFields() {
    // The size must equal the number of entries: more fail to compile, and fewer would leave
    // trailing entries with a null element name. Only a member whose type exactly matches one of
    // the FieldMember alternatives can be listed, so a bool member cannot be.
    static const std::array<SFileField<C>, 25> fields = {{
        {"language", &C::language},
        {"prev_language", &C::prev_language},
        {"com_port", &C::com_port},
        {"connection_type", &C::connection_type},
        {"port_speed", &C::port_speed},
        {"device_address", &C::device_address},
        {"call_delay", &C::call_delay},
        {"phone_number", &C::phone_number},
        {"modem_delay", &C::modem_delay},
        {"modem_baud_rate", &C::modem_baud_rate},
        {"port_speed_arch", &C::port_speed_arch},
        {"device_address_arch", &C::device_address_arch},
        {"call_delay_arch", &C::call_delay_arch},
        {"stop_bits_count", &C::stop_bits_count},
        {"parity", &C::parity},
        {"mode", &C::mode},
        {"polling_interval", &C::polling_interval},
        {"archive_period", &C::archive_period},
        {"overflow_behavior", &C::overflow_behavior},
        {"clock_correction", &C::clock_correction},
        {"master_spy", &C::master_spy},
        {"digital_signature", &C::digital_signature},
        {"operational_data_read_interval", &C::operational_data_read_interval},
        {"modem_repeat_count", &C::modem_repeat_count},
        {"timeheader", &C::timeheader},
    }};
    return fields;
}

// One table serves every channel record; a member pointer reaches that member in whichever record
// it is applied to.
std::span<const SFileField<CChanelData>> ChannelFields() {
    using R = CChanelData;
    static const std::array<SFileField<R>, 16> fields = {{
        {"archiving_state", &R::archiving_state},
        {"name", &R::name},
        {"protocol", &R::protocol},
        {"net_address", &R::net_address},
        {"delay", &R::delay},
        {"datatype", &R::datatype},
        {"format_float_digits", &R::format_float_digits},
        {"crash", &R::crash},
        {"bound", &R::bound},
        {"function", &R::function},
        {"register_address", &R::register_address},
        {"chain", &R::chain},
        {"address_length", &R::address_length},
        {"hash", &R::hash},
        {"in_use", &R::in_use},
        {"index", &R::index},
    }};
    return fields;
}

// The four current-input records of the configuration share this table in the same way.
std::span<const SFileField<CCurrentChannelData>> CurrentInputFields() {
    using R = CCurrentChannelData;
    static const std::array<SFileField<R>, 4> fields = {{
        {"meter_range", &R::meter_range},
        {"filter", &R::filter},
        {"min_phisical", &R::min_phisical},
        {"max_phisical", &R::max_phisical},
    }};
    return fields;
}

}  // namespace trv
