#pragma once
// The table and configuration forms of the archive channel and the current input. Their
// mapping to the device records is the device image's field table (device_image/image_fields.h).

#include <cstdint>
#include <string>

#include "protocol/records/device_records.h"

namespace trv {

// Objects attached to list items.
class IUserData {
public:
    virtual ~IUserData() = default;
};

class CChanelData : public IUserData {
public:
    std::int32_t archiving_state = 0;  // 1 = on
    std::string name;
    std::int32_t protocol = 0;
    std::int32_t net_address = 16;
    std::int32_t delay = 1000;
    std::int32_t datatype = 0;
    std::int16_t format_float_digits = 0;
    std::int32_t crash = 0;            // 1 = archive on failure
    float bound = 0.0f;
    std::int32_t function = 0;
    std::int32_t register_address = 0;
    std::int32_t chain = 0;
    std::int32_t address_length = 0;
    std::int32_t hash = 0;
    std::int32_t index = kNoIndex;
    std::int32_t in_use = 0;
    // Shown instead of the hash when known; never kept in files nor compared.
    std::string parameterName;
    std::int32_t parameterNameKnown = 0;

    // Equal when every field but the two parameter-name fields is equal.
    bool operator==(const CChanelData& other) const;
};

class CCurrentChannelData : public IUserData {
public:
    std::int32_t meter_range = 0;
    std::uint16_t filter = 100;
    float min_phisical = 0.0f;
    float max_phisical = 100.0f;

    bool operator==(const CCurrentChannelData& other) const;
};

}  // namespace trv
