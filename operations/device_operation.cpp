/*
 * Carries out one device request. The request's type indexes a table of handlers, and each handler
 * calls the matching session operation and stores its record as the request's result.
 * ExecuteDeviceRequest clears the earlier result, runs the handler, copies the session's failure
 * flag and error codes into the request, and drops the input unless the caller keeps it.
 * CDeviceOperation runs one request as a long-run operation, with its stop event as the cancel.
 */
#include "operations/device_operation.h"

#include <string>

#include "protocol/card_listing.h"
#include "protocol/session_operations.h"

namespace trv {
namespace {

using Type = EDeviceRequestType;

// What became of the session call of a request.
enum class ECall { Done, Failed, NoInput };

using Handler = ECall (*)(CModBusHelper&, SDeviceRequest&, const CEvent*);

// The device address is the low byte of the request's address; for example, 0x1F7 gives 0xF7 and
// the higher bits are dropped.
std::uint8_t Slave(const SDeviceRequest& r) { return static_cast<std::uint8_t>(r.address & 0xFFu); }

// The record the session returned becomes the request's result; none means the call failed.
template <Type T, class Record>
ECall Keep(SDeviceRequest& r, Record record) {
    // Record must test true when a record came, as an optional does. An empty one leaves result as
    // ExecuteDeviceRequest reset it.
    if (!record) return ECall::Failed;
    r.result = MakeRequestData<DeviceRequestResult<T>>(std::move(*record));
    return ECall::Done;
}

// Used for reads that need only the slave and the cancel event; the operation's return goes
// straight through Keep.
template <Type T, auto Operation>
ECall Read(CModBusHelper& s, SDeviceRequest& r, const CEvent* cancel) {
    return Keep<T>(r, Operation(s, Slave(r), cancel));
}

template <Type T, auto Operation>
ECall Write(CModBusHelper& s, SDeviceRequest& r, const CEvent* cancel) {
    // Without input of type T the session is never called and NoInput is returned.
    const auto* input = InputOf<T>(r);
    if (!input) return ECall::NoInput;
    return Operation(s, Slave(r), *input, cancel) ? ECall::Done : ECall::Failed;
}

// Used for types with no session call. Returning Done leaves the outcome to the session's current
// state in TakeOutcome.
ECall NoTransfer(CModBusHelper&, SDeviceRequest&, const CEvent*) { return ECall::Done; }

ECall ReadChannel(CModBusHelper& s, SDeviceRequest& r, const CEvent* cancel) {
    constexpr Type kType = Type::ReadIndividualArchiveParameters;
    // The channel comes from the request's input; its absence is NoInput rather than a device
    // failure.
    const auto* channel = InputOf<kType>(r);
    if (!channel) return ECall::NoInput;
    return Keep<kType>(r, ReadIndividualArchiveParameters(s, Slave(r), *channel, cancel));
}

ECall ReadSchedule(CModBusHelper& s, SDeviceRequest& r, const CEvent* cancel) {
    CArchivingScheduleParameters schedule;  // the default schedule, which the read fills
    // Success here is the call's bool, not a record; the filled schedule is moved into the result
    // only after a successful read.
    if (!ReadScheduleParameters(s, Slave(r), schedule, cancel)) return ECall::Failed;
    r.result = MakeRequestData(std::move(schedule));
    return ECall::Done;
}

ECall ReadCardFile(CModBusHelper& s, SDeviceRequest& r, const CEvent* cancel) {
    const auto* path = InputOf<Type::ReadCardFile>(r);
    if (!path) return ECall::NoInput;
    auto file = CTemporaryFile::Create("trv340-card-");
    if (!file) return ECall::Failed;
    std::uint64_t fileDone = 0;
    std::uint64_t totalDone = 0;
    // The read starts at offset 0, holds the session for the whole file and is given no card
    // entry.
    const SCardCopyResult copy =
        ReadFile(s, Slave(r), *path, 0, file->Fd(), fileDone, totalDone, true, nullptr, cancel);
    // The caller reads the copy from its start.
    const bool rewound = file->Rewind();
    // The file and the copy's end go into the result even when the read stopped early, so the
    // caller sees how far it got. Only a complete read with a successful rewind is Done.
    r.result = MakeRequestData(SCardFileCopy{std::move(*file), copy});
    return rewound && copy.end == ECardCopyEnd::Complete ? ECall::Done : ECall::Failed;
}

ECall ListDirectory(CModBusHelper& s, SDeviceRequest& r, const CEvent* cancel) {
    const auto* pattern = InputOf<Type::GetDirectoryListing>(r);
    if (!pattern) return ECall::NoInput;
    auto listing = GetDirectoryListing(s, Slave(r), *pattern, true, cancel);
    // An empty folder has an empty listing; only one cut short has failed.
    if (!ListingEndedNormally(s.LastBusError())) return ECall::Failed;
    r.result = MakeRequestData(std::move(listing));
    return ECall::Done;
}

ECall WriteChannelList(CModBusHelper& s, SDeviceRequest& r, const CEvent* cancel) {
    const auto* records = InputOf<Type::WriteIndividualArchiveParameterList>(r);
    if (!records) return ECall::NoInput;
    // The first failure ends the list: the records after it are not written.
    for (const SIndividualArchiveParameters& record : *records)
        if (!WriteIndividualArchiveParameters(s, Slave(r), record, cancel)) return ECall::Failed;
    return ECall::Done;
}

ECall SetModemRate(CModBusHelper& s, SDeviceRequest& r, const CEvent* cancel) {
    const auto* rate = InputOf<Type::SetModemSerialBaudRate>(r);
    if (!rate) return ECall::NoInput;
    // The rate is passed to the session as decimal text; for example, 9600 becomes "9600".
    return s.SetModemSerialBaudRate(std::to_string(*rate), cancel) ? ECall::Done : ECall::Failed;
}

struct SHandler {
    Type type;
    Handler run;
};

// There is one entry per request type, in enum order, so a type's handler is reached by indexing
// with the type's value.
constexpr std::array<SHandler, kDeviceRequestTypeCount> kHandlers{{
    {Type::GetSlaveId, &Read<Type::GetSlaveId, &GetSlaveId>},
    {Type::ReadNetParameters, &Read<Type::ReadNetParameters, &ReadNetParameters>},
    {Type::ReadGlobalArchiveParameters,
     &Read<Type::ReadGlobalArchiveParameters, &ReadGlobalArchiveParameters>},
    {Type::ReadDateTime, &Read<Type::ReadDateTime, &ReadDateTime>},
    {Type::ReadIndividualArchiveParameters, &ReadChannel},
    {Type::ReadAllIndividualArchiveParameters,
     &Read<Type::ReadAllIndividualArchiveParameters, &ReadAllIndividualArchiveParameters>},
    {Type::SessionState, &NoTransfer},
    {Type::ReadCurrentChannelParameters,
     &Read<Type::ReadCurrentChannelParameters, &ReadCurrentChannelParameters>},
    {Type::ReadChannelOperationalParameters,
     &Read<Type::ReadChannelOperationalParameters, &ReadChannelOperationalParameters>},
    {Type::ReadTrvState, &Read<Type::ReadTrvState, &ReadTrvState>},
    {Type::ReadScheduleParameters, &ReadSchedule},
    {Type::ReadCardFile, &ReadCardFile},
    {Type::GetCardStatus, &Read<Type::GetCardStatus, &GetCardStatus>},
    {Type::GetDirectoryListing, &ListDirectory},
    {Type::SessionStateToo, &NoTransfer},
    {Type::WriteNetParameters, &Write<Type::WriteNetParameters, &WriteNetParameters>},
    {Type::WriteGlobalArchiveParameters,
     &Write<Type::WriteGlobalArchiveParameters, &WriteGlobalArchiveParameters>},
    {Type::WriteDateTime, &Write<Type::WriteDateTime, &WriteDateTime>},
    {Type::WriteIndividualArchiveParameters,
     &Write<Type::WriteIndividualArchiveParameters, &WriteIndividualArchiveParameters>},
    {Type::WriteIndividualArchiveParameterList, &WriteChannelList},
    {Type::WriteAllIndividualArchiveParameters,
     &Write<Type::WriteAllIndividualArchiveParameters, &WriteAllIndividualArchiveParameters>},
    {Type::WriteCurrentChannelParameters,
     &Write<Type::WriteCurrentChannelParameters, &WriteCurrentChannelParameters>},
    {Type::WriteDigitalSignatureKey,
     &Write<Type::WriteDigitalSignatureKey, &WriteDigitalSignatureKey>},
    {Type::WriteScheduleParameters,
     &Write<Type::WriteScheduleParameters, &WriteScheduleParameters>},
    {Type::AdjustCurrentChannels, &Read<Type::AdjustCurrentChannels, &AdjustCurrentChannels>},
    {Type::SetModemSerialBaudRate, &SetModemRate},
    {Type::ModemDial, &NoTransfer},
}};

// Checks at compile time that the table's order matches the enum, which ExecuteDeviceRequest's
// plain indexing relies on.
constexpr bool HandlersInTypeOrder() {
    for (std::size_t i = 0; i < kHandlers.size(); ++i)
        if (static_cast<std::size_t>(kHandlers[i].type) != i) return false;
    return true;
}
static_assert(HandlersInTypeOrder(), "the handler of type n must stand at index n");

// The caller keeps the pattern of a listing and the rate of a modem speed change.
bool InputStaysWithCaller(Type type) {
    return type == Type::GetDirectoryListing || type == Type::SetModemSerialBaudRate;
}

void TakeOutcome(CModBusHelper& session, SDeviceRequest& r, bool callFailed) {
    // The request fails when either the handler or the session reports a failure. The modem error
    // is copied for every type, while the bus error is blanked only for the two modem types.
    bool sessionFailed = session.LastOperationFailed();
    r.busError = session.LastBusError();
    r.modemError = session.LastModemError();
    // A listing ends with the device's "no more files" or "no files", which are no failure.
    if (r.type == Type::GetDirectoryListing && ListingEndedNormally(r.busError))
        sessionFailed = false;
    // These types are about the modem; the Modbus link's last code does not describe them.
    if (r.type == Type::SetModemSerialBaudRate || r.type == Type::ModemDial)
        r.busError = BusError::None;
    r.failed = callFailed || sessionFailed;
}

}  // namespace

void ExecuteDeviceRequest(CModBusHelper& session, SDeviceRequest& request, const CEvent* cancel) {
    // After each call, failed describes this request. result is set only by a handler whose call
    // succeeded, except ReadCardFile, which sets it whenever its temporary file was created.
    request.failed = false;
    request.result.reset();
    const auto index = static_cast<std::int32_t>(request.type);
    // A type outside 0 to kDeviceRequestTypeCount - 1, a negative one included, never reaches the
    // table.
    if (index < 0 || index >= kDeviceRequestTypeCount) {
        // Nothing was asked of the device: the request did not succeed, and no code says more.
        request.input.reset();
        request.failed = true;
        request.busError = BusError::None;
        request.modemError = ModemError::None;
        return;
    }
    const ECall call = kHandlers[static_cast<std::size_t>(index)].run(session, request, cancel);
    // Without input the session's state is not read at all, so busError and modemError keep
    // whatever the request held before.
    if (call == ECall::NoInput) {
        request.failed = true;
    } else {
        // A call abandoned at its start (cancelled before it had the bus) reports nothing, so
        // the session's state would still describe an earlier request.
        const bool cancelled = cancel != nullptr && cancel->IsSet();
        TakeOutcome(session, request, call == ECall::Failed || cancelled);
    }
    // Input is dropped after every call except listings and modem rate changes, including after a
    // NoInput failure.
    if (!InputStaysWithCaller(request.type)) request.input.reset();
}

CDeviceOperation::CDeviceOperation(CModBusHelper& session, SDeviceRequest request)
    : CLongRunDeviceOperation(&session), request_(std::move(request)) {}

bool CDeviceOperation::Run(CEvent* stopEvent) {
    Start(stopEvent);
    if (IsStopped()) return false;
    // The operation's own stop event is the cancel, so a stop during the transfer also marks the
    // request failed through TakeOutcome.
    ExecuteDeviceRequest(*Session(), request_, &StopEvent());
    return !IsStopped();
}

}  // namespace trv
