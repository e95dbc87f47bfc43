#pragma once
// "Save all": what a configuration would change on a device, and the writing of it in the
// window's order. Network parameters go first, to the old address; afterwards the session talks
// at the new speed and address. Progress goes to a callback; nothing is printed here.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/signature_key.h"
#include "device_image/device_failure.h"
#include "device_image/device_image.h"
#include "device_image/image_fields.h"
#include "link/modbus_helper.h"
#include "platform/event.h"
#include "settings/configuration.h"

namespace trv {

enum class EWritten { Network, Common, Schedule, Key, Channels, CurrentInputs };

// The block's title in the current language, for progress and result lines.
std::string WrittenTitle(EWritten block);
// "network", "common", "schedule", "key", "channels", "current_inputs".
const char* WrittenId(EWritten block);

struct SWritePlan {
    SDeviceImage image;                      // what goes to the device
    std::vector<SImageDifference> changes;  // the device against the image
    std::optional<SignatureKey> key;
};

// The plan for a configuration file: the device copy cloned, the file loaded over it (so that
// what the file does not hold is the device's, as in the window after its automatic "Read all"),
// and the pages' collection rules applied. Nothing when the file does not load.
std::optional<SWritePlan> PlanOfFile(const CConfigurationData& base, const SDeviceImage& device,
                                     const std::string& file);

struct SWriteOutcome {
    std::vector<EWritten> written;
    std::optional<SDeviceFailure> failure;
    bool networkChanged = false;
    std::uint8_t slave = 0;  // the address the device answers at afterwards
};

// What a step of the writing is busy with: "Общие параметры", "Запись канала 12".
using WriteProgress = std::function<void(const std::string&)>;

// Writes the plan in the order of "Save all": network parameters (when they differ), common
// parameters and schedule (when they differ), key (when given), every channel, the current
// inputs. The first failure ends it. A network write that runs into the time-out counts as done,
// since the device may have switched before it answered; the configuration and the session then
// follow the new speed and address.
SWriteOutcome WritePlan(CModBusHelper& session, std::uint8_t slave, CConfigurationData& configuration,
                        const SWritePlan& plan, const CEvent& stop, const WriteProgress& progress);

}  // namespace trv
