#pragma once
// What the device session's protocol operations (session_operations.inc, inside CModBusHelper)
// need to be declared: the device records and the card copy's result.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event.h"
#include "protocol/card_file_copy.h"
#include "protocol/records/device_records.h"
