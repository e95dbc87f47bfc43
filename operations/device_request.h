#pragma once
// SDeviceRequest: one device request, run by CDeviceOperation (device_operation.h) and, for a few
// types, by the polling queue. It carries the request type, the slave address, the input, the
// result and the outcome (failed flag, bus and modem error codes).
//
// Input and result are payloads owned by the request. Every type has one input type and one result
// type (table below, and SDeviceRequestTraits for the compiler):
//
//   MakeDeviceRequest<EDeviceRequestType::ReadIndividualArchiveParameters>(16, std::uint16_t{5})
//   ...run it...
//   if (const auto* channel = ResultOf<EDeviceRequestType::ReadIndividualArchiveParameters>(r))
//
// A payload of another type than the table names counts as absent: a request that needs an input
// and has none (or one of the wrong type) comes back failed without a transfer.
//
//   type  session operation                      input                 result
//    0    GetSlaveId                             -                     std::string
//    1    ReadNetParameters                      -                     SNetParameters
//    2    ReadGlobalArchiveParameters            -                     SGlobalArchiveParameters
//    3    ReadDateTime                           -                     STrvDateTime
//    4    ReadIndividualArchiveParameters        std::uint16_t channel SIndividualArchiveParameters
//    5    ReadAllIndividualArchiveParameters     -                     ChannelRecords (64)
//    6    none: the session's state only         -                     -
//    7    ReadCurrentChannelParameters           -                     CurrentInputRecords (4)
//    8    ReadChannelOperationalParameters       -                     LiveValueRecords (64)
//    9    ReadTrvState                           -                     STrvState
//   10    ReadScheduleParameters                 -                     CArchivingScheduleParameters
//   11    ReadFile, whole file, session held     card path             SCardFileCopy
//   12    GetCardStatus                          -                     SCardStatus
//   13    GetDirectoryListing, session held      pattern "\A\*.*"      std::vector<SFileInfo>
//   14    none: the session's state only         -                     -
//   15    WriteNetParameters                     SNetParameters        -
//   16    WriteGlobalArchiveParameters           SGlobalArchiveParameters
//   17    WriteDateTime                          STrvDateTime          -
//   18    WriteIndividualArchiveParameters       SIndividualArchiveParameters
//   19    the same for each record, in order     ChannelRecordList     -
//   20    WriteAllIndividualArchiveParameters    ChannelRecords (64)   -
//   21    WriteCurrentChannelParameters          CurrentInputRecords   -
//   22    WriteDigitalSignatureKey               SignatureKey          -
//   23    WriteScheduleParameters                CArchivingScheduleParameters
//   24    AdjustCurrentChannels                  -                     SAdjustmentResult
//   25    SetModemSerialBaudRate, then as 26     std::uint32_t bit/s   -
//   26    none: the session's state, bus error 0 phone number (dialled by the polling queue)
//
// Texts (slave ID, card paths, patterns, phone numbers) are UTF-8; the session converts them.
//
// After a run the input is gone, except for types 13 and 25, whose input stays with the request
// for the caller. A run that was cancelled before it began keeps its input.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "link/bus_error.h"
#include "operations/temporary_file.h"
#include "protocol/card_file_copy.h"
#include "protocol/records/device_records.h"

namespace trv {

enum class EDeviceRequestType : std::int32_t {
    GetSlaveId = 0,
    ReadNetParameters = 1,
    ReadGlobalArchiveParameters = 2,
    ReadDateTime = 3,
    ReadIndividualArchiveParameters = 4,
    ReadAllIndividualArchiveParameters = 5,
    SessionState = 6,
    ReadCurrentChannelParameters = 7,
    ReadChannelOperationalParameters = 8,
    ReadTrvState = 9,
    ReadScheduleParameters = 10,
    ReadCardFile = 11,
    GetCardStatus = 12,
    GetDirectoryListing = 13,
    SessionStateToo = 14,
    WriteNetParameters = 15,
    WriteGlobalArchiveParameters = 16,
    WriteDateTime = 17,
    WriteIndividualArchiveParameters = 18,
    WriteIndividualArchiveParameterList = 19,
    WriteAllIndividualArchiveParameters = 20,
    WriteCurrentChannelParameters = 21,
    WriteDigitalSignatureKey = 22,
    WriteScheduleParameters = 23,
    AdjustCurrentChannels = 24,
    SetModemSerialBaudRate = 25,
    ModemDial = 26,
};

// Types 0 to 26 exist; any other number is a request that does nothing.
inline constexpr std::int32_t kDeviceRequestTypeCount = 27;

using ChannelRecords = std::array<SIndividualArchiveParameters, kChannelCount>;
using ChannelRecordList = std::vector<SIndividualArchiveParameters>;
using CurrentInputRecords = std::array<SCurrentChannelArchiveParameters, kCurrentInputCount>;
using LiveValueRecords = std::array<SChannelOperationalParameters, kChannelCount>;
using SignatureKey = std::array<std::uint8_t, 16>;

// The result of type 11: the card file in a new temporary file, open and positioned at its start,
// and how its copy ended. The file is removed when the result goes.
struct SCardFileCopy {
    CTemporaryFile file;
    SCardCopyResult copy;
};

// --- payloads ---

class IDeviceRequestData {
public:
    virtual ~IDeviceRequestData() = default;
};

template <class T>
class CDeviceRequestData final : public IDeviceRequestData {
public:
    explicit CDeviceRequestData(T v) : value(std::move(v)) {}
    T value;
};

using DeviceRequestData = std::unique_ptr<IDeviceRequestData>;

template <class T>
DeviceRequestData MakeRequestData(T value) {
    return std::make_unique<CDeviceRequestData<T>>(std::move(value));
}

// The payload as T; null when there is none or it holds another type.
template <class T>
T* RequestDataAs(const DeviceRequestData& data) {
    auto* typed = dynamic_cast<CDeviceRequestData<T>*>(data.get());
    return typed ? &typed->value : nullptr;
}

// --- the request ---

struct SDeviceRequest {
    EDeviceRequestType type = EDeviceRequestType::GetSlaveId;
    std::uint16_t address = 0;  // the device's Modbus address; its low byte is used
    DeviceRequestData input;
    DeviceRequestData result;  // set by the run
    bool failed = false;
    ModemError modemError = ModemError::None;  // 5 when the session has no modem client
    BusError busError = BusError::None;        // 34 when the session has no Modbus client
};

// --- the table for the compiler ---

struct SNoPayload {};

template <class In, class Out>
struct SPayloads {
    using Input = In;
    using Result = Out;
};

template <EDeviceRequestType>
struct SDeviceRequestTraits : SPayloads<SNoPayload, SNoPayload> {};

template <>
struct SDeviceRequestTraits<EDeviceRequestType::GetSlaveId> : SPayloads<SNoPayload, std::string> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::ReadNetParameters>
    : SPayloads<SNoPayload, SNetParameters> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::ReadGlobalArchiveParameters>
    : SPayloads<SNoPayload, SGlobalArchiveParameters> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::ReadDateTime>
    : SPayloads<SNoPayload, STrvDateTime> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::ReadIndividualArchiveParameters>
    : SPayloads<std::uint16_t, SIndividualArchiveParameters> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::ReadAllIndividualArchiveParameters>
    : SPayloads<SNoPayload, ChannelRecords> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::ReadCurrentChannelParameters>
    : SPayloads<SNoPayload, CurrentInputRecords> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::ReadChannelOperationalParameters>
    : SPayloads<SNoPayload, LiveValueRecords> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::ReadTrvState> : SPayloads<SNoPayload, STrvState> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::ReadScheduleParameters>
    : SPayloads<SNoPayload, CArchivingScheduleParameters> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::ReadCardFile>
    : SPayloads<std::string, SCardFileCopy> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::GetCardStatus>
    : SPayloads<SNoPayload, SCardStatus> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::GetDirectoryListing>
    : SPayloads<std::string, std::vector<SFileInfo>> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::WriteNetParameters>
    : SPayloads<SNetParameters, SNoPayload> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::WriteGlobalArchiveParameters>
    : SPayloads<SGlobalArchiveParameters, SNoPayload> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::WriteDateTime>
    : SPayloads<STrvDateTime, SNoPayload> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::WriteIndividualArchiveParameters>
    : SPayloads<SIndividualArchiveParameters, SNoPayload> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::WriteIndividualArchiveParameterList>
    : SPayloads<ChannelRecordList, SNoPayload> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::WriteAllIndividualArchiveParameters>
    : SPayloads<ChannelRecords, SNoPayload> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::WriteCurrentChannelParameters>
    : SPayloads<CurrentInputRecords, SNoPayload> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::WriteDigitalSignatureKey>
    : SPayloads<SignatureKey, SNoPayload> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::WriteScheduleParameters>
    : SPayloads<CArchivingScheduleParameters, SNoPayload> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::AdjustCurrentChannels>
    : SPayloads<SNoPayload, SAdjustmentResult> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::SetModemSerialBaudRate>
    : SPayloads<std::uint32_t, SNoPayload> {};
template <>
struct SDeviceRequestTraits<EDeviceRequestType::ModemDial> : SPayloads<std::string, SNoPayload> {};

template <EDeviceRequestType T>
using DeviceRequestInput = typename SDeviceRequestTraits<T>::Input;
template <EDeviceRequestType T>
using DeviceRequestResult = typename SDeviceRequestTraits<T>::Result;

// A request of type T without an input.
template <EDeviceRequestType T>
SDeviceRequest MakeDeviceRequest(std::uint16_t address) {
    SDeviceRequest request;
    request.type = T;
    request.address = address;
    return request;
}

// A request of type T with its input.
template <EDeviceRequestType T>
SDeviceRequest MakeDeviceRequest(std::uint16_t address, DeviceRequestInput<T> input) {
    static_assert(!std::is_same_v<DeviceRequestInput<T>, SNoPayload>, "this type takes no input");
    SDeviceRequest request = MakeDeviceRequest<T>(address);
    request.input = MakeRequestData(std::move(input));
    return request;
}

// The input or result of a request of type T; null when the request is of another type or the
// payload is absent.
template <EDeviceRequestType T>
DeviceRequestInput<T>* InputOf(const SDeviceRequest& request) {
    return request.type == T ? RequestDataAs<DeviceRequestInput<T>>(request.input) : nullptr;
}
template <EDeviceRequestType T>
DeviceRequestResult<T>* ResultOf(const SDeviceRequest& request) {
    return request.type == T ? RequestDataAs<DeviceRequestResult<T>>(request.result) : nullptr;
}

}  // namespace trv
