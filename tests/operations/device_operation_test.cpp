// Device requests against the simulated device: every request type with its result checked against
// the device's state dump or its known image, missing and mistyped inputs, a session without a
// port, types outside the table, and cancellation before the run and during a blocked transfer.

#include "operations/device_operation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <sstream>
#include <thread>

#include "protocol/archive_texts_codec.h"
#include "protocol/channel_codec.h"
#include "protocol/current_inputs_codec.h"
#include "protocol/date_time_codec.h"
#include "protocol/global_archive_codec.h"
#include "protocol/live_values_codec.h"
#include "protocol/net_parameters_codec.h"
#include "protocol/schedule_codec.h"
#include "protocol/session_operations.h"
#include "protocol/trv_state_codec.h"
#include "tests/protocol/sim_session.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::kSimSlave;
using Type = EDeviceRequestType;

// Tests CDeviceOperation by running every request type against the simulated device and comparing
// each result with that device's state dump or with the card files made for the test. The
// DeviceRequests fixture starts the device with its clock held still and runs each request as a
// window's worker would, taking the request back out afterwards. Words reads registers from the
// state dump for the decoders. AllTypes holds one case per request type, in the enum's order,
// which the broad tests walk. Further tests cover missing and mistyped inputs, a session with no
// port, type values outside the table, and cancelling before a run or during a blocked read.
constexpr std::uint64_t kCardCapacity = 8'000'000;
// DAY1.CSV is 1000 bytes and DAY2.CSV 3, so the card status expects 8,000,000 − 1000 − 3 =
// 7,998,997 bytes free.
const std::string kDayFile(1000, 'x');

// Reads from the descriptor's current position until read returns 0 or fails. It returns only what
// lies after that position, so comparing with the whole file also checks where the copy was left.
std::string Contents(int fd) {
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// Every field depends on n, so a record read from the wrong channel does not compare equal. inUse
// is false for multiples of 3, so Channel(3) and Channel(7) differ in it.
SIndividualArchiveParameters Channel(std::uint16_t n) {
    SIndividualArchiveParameters c;
    c.channelNumber = n;
    c.name = "Channel " + std::to_string(n);
    c.archiving = true;
    c.inUse = n % 3 != 0;
    c.protocol = 1;
    c.networkAddress = static_cast<std::uint16_t>(40 + n);
    c.registerAddress = static_cast<std::uint16_t>(0x300 + n);
    c.dataType = 4;
    c.index = 2;
    return c;
}

class DeviceRequests : public test::SessionOnSim {
public:
    using test::SessionOnSim::Sim;

    // The device with a clock that stands still, so that the clock and the live values it shows
    // are the same in the answer and in the dump.
    void StartDevice(std::vector<std::string> extra = {}, std::uint32_t readTimeoutMs = 1000) {
        // A held clock set to "2026-03-04 05:06:07" is read back as {7, 6, 5, 4, 3, 2026}, with
        // the second first and the year last. Extra arguments are added after these ones.
        std::vector<std::string> args = {"--clock", "2026-03-04 05:06:07", "--hold-clock",
                                         "--card-size", std::to_string(kCardCapacity)};
        args.insert(args.end(), extra.begin(), extra.end());
        Start(args, readTimeoutMs);
    }

    // Runs the request as a window's worker would and returns it.
    SDeviceRequest Run(SDeviceRequest request, bool* returned = nullptr) {
        CDeviceOperation op(Session(), std::move(request));
        const bool result = op.Run(nullptr);
        if (returned) *returned = result;
        // The request is moved out of the operation, so the operation's copy is not used after
        // this.
        return std::move(op.Request());
    }

    // The registers of a block as the device holds them now.
    std::vector<std::uint16_t> Words(SRegisterBlock block) {
        const auto state = Sim().State();
        // With no dump, an empty vector goes to the decoders, so the comparison that follows fails
        // as well as this one.
        if (!state) {
            ADD_FAILURE() << "no state dump";
            return {};
        }
        return state->Registers(block.first, block.count);
    }

    SIndividualArchiveParameters DeviceChannel(std::uint16_t n) {
        const auto words = Words(*ChannelBlock(n));
        const auto record = DecodeChannel(words, n);
        // A record that does not decode becomes a default one, so the comparison fails instead of
        // reading an empty optional.
        return record ? *record : SIndividualArchiveParameters{};
    }

    SGlobalArchiveParameters DeviceArchiving() {
        auto record = DecodeGlobalArchiveParameters(Words(kGlobalArchiveBlock));
        if (!record) return {};
        // The texts sit in a block of their own and are decoded into the same record, so a
        // comparison with NewArchiving covers them too.
        EXPECT_TRUE(DecodeArchiveTexts(Words(kArchiveTextsBlock), *record));
        return *record;
    }

    // Counts the log lines holding " rx ", one for each request the device received. Tests compare
    // counts taken before and after a run.
    std::size_t Requests() { return LogCount(" rx "); }

    // The listing test expects exactly "..", DAY1.CSV, DAY2.CSV and OLD from this folder. OLD is a
    // folder, so reading it as a file must fail.
    void MakeCard() {
        const fs::path card = Sim().CardDir();
        fs::create_directories(card / "ARCH");
        std::ofstream(card / "ARCH" / "DAY1.CSV", std::ios::binary) << kDayFile;
        std::ofstream(card / "ARCH" / "DAY2.CSV", std::ios::binary) << "abc";
        fs::create_directories(card / "ARCH" / "OLD");
    }
};

// One row per request type: how to make it and what its run must give.
struct SRequestCase {
    Type type;
    std::function<SDeviceRequest()> make;
    std::function<void(DeviceRequests&, const SDeviceRequest&)> check;
    // The expected outcome of the run. The defaults mean success with no bus or modem error.
    bool failed = false;
    BusError busError = BusError::None;
    ModemError modemError = ModemError::None;
};

template <Type T>
SDeviceRequest Make() {
    return MakeDeviceRequest<T>(kSimSlave);
}
// The input is captured by value, so each call builds a new request and the table can be walked
// more than once.
template <Type T>
std::function<SDeviceRequest()> MakeWith(DeviceRequestInput<T> input) {
    return [input] { return MakeDeviceRequest<T>(kSimSlave, input); };
}
void NoResult(DeviceRequests&, const SDeviceRequest& r) { EXPECT_FALSE(r.result); }

// The non-ASCII header and the other texts must come back unchanged from the device's texts block.
SGlobalArchiveParameters NewArchiving() {
    SGlobalArchiveParameters p;
    p.networkSpeedCode = 6;
    p.parity = 1;
    p.networkAddress = 77;
    p.mode = 2;
    p.pollingPeriod = 3000;
    p.archivingPeriod = 30;
    p.clockCorrection = -12;
    p.lineSignatures = true;
    p.timeHeader = "Время";
    p.noDataText = "нет";
    p.timeoutText = "t/o";
    p.pollErrorText = "err";
    return p;
}

// Schedule switched off continuous with one range set, so it differs from the default schedule.
CArchivingScheduleParameters NewSchedule() {
    CArchivingScheduleParameters s;
    s.continuous = false;
    s.ranges[2] = {true, 6, 0, 0, 18, 30, 0};
    return s;
}

ChannelRecords AllChannels() {
    ChannelRecords all;
    for (std::uint16_t n = 0; n < kChannelCount; ++n) all[n] = Channel(n);
    return all;
}

const CurrentInputRecords kInputs{
    {{1, 50, -1.0f, 1.0f}, {2, 60, 0.0f, 5.0f}, {0, 70, 4.0f, 20.0f}, {1, 80, -100.0f, 100.0f}}};
const SignatureKey kKey{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

// Entry i must have type value i, and the size must equal kDeviceRequestTypeCount. The walk
// asserts both, so a type added to the enum without a row here fails the test.
std::vector<SRequestCase> AllTypes() {
    return {
        {Type::GetSlaveId, Make<Type::GetSlaveId>,
         [](DeviceRequests&, const SDeviceRequest& r) {
             const auto* id = ResultOf<Type::GetSlaveId>(r);
             ASSERT_TRUE(id);
             // rfind from position 0 matches only at the start, so this is a prefix test.
             EXPECT_EQ(id->rfind("TRV-340 V1.45", 0), 0u) << *id;
         }},
        {Type::ReadNetParameters, Make<Type::ReadNetParameters>,
         [](DeviceRequests& t, const SDeviceRequest& r) {
             const auto* net = ResultOf<Type::ReadNetParameters>(r);
             ASSERT_TRUE(net);
             EXPECT_EQ(*net, DecodeNetParameters(t.Words(kNetParametersBlock)));
             EXPECT_EQ(net->deviceAddress, kSimSlave);
         }},
        {Type::ReadGlobalArchiveParameters, Make<Type::ReadGlobalArchiveParameters>,
         [](DeviceRequests& t, const SDeviceRequest& r) {
             const auto* archiving = ResultOf<Type::ReadGlobalArchiveParameters>(r);
             ASSERT_TRUE(archiving);
             EXPECT_EQ(*archiving, t.DeviceArchiving());
         }},
        {Type::ReadDateTime, Make<Type::ReadDateTime>,
         [](DeviceRequests&, const SDeviceRequest& r) {
             const auto* clock = ResultOf<Type::ReadDateTime>(r);
             ASSERT_TRUE(clock);
             EXPECT_EQ(*clock, (STrvDateTime{7, 6, 5, 4, 3, 2026}));
         }},
        {Type::ReadIndividualArchiveParameters, MakeWith<Type::ReadIndividualArchiveParameters>(5),
         [](DeviceRequests& t, const SDeviceRequest& r) {
             const auto* channel = ResultOf<Type::ReadIndividualArchiveParameters>(r);
             ASSERT_TRUE(channel);
             EXPECT_EQ(channel->channelNumber, 5);
             EXPECT_EQ(*channel, t.DeviceChannel(5));
         }},
        {Type::ReadAllIndividualArchiveParameters, Make<Type::ReadAllIndividualArchiveParameters>,
         [](DeviceRequests& t, const SDeviceRequest& r) {
             const auto* all = ResultOf<Type::ReadAllIndividualArchiveParameters>(r);
             ASSERT_TRUE(all);
             // Spot checks channels at both ends and in the middle against the device; the loop
             // after it checks that every record carries its own number.
             for (std::uint16_t n : {0, 1, 31, 62, 63})
                 EXPECT_EQ((*all)[n], t.DeviceChannel(n)) << n;
             for (std::uint16_t n = 0; n < kChannelCount; ++n)
                 EXPECT_EQ((*all)[n].channelNumber, n);
         }},
        {Type::SessionState, Make<Type::SessionState>, NoResult},
        {Type::ReadCurrentChannelParameters, Make<Type::ReadCurrentChannelParameters>,
         [](DeviceRequests& t, const SDeviceRequest& r) {
             const auto* inputs = ResultOf<Type::ReadCurrentChannelParameters>(r);
             ASSERT_TRUE(inputs);
             const auto device = DecodeCurrentInputs(t.Words(kCurrentInputsBlock));
             ASSERT_TRUE(device);
             EXPECT_EQ(*inputs, *device);
         }},
        {Type::ReadChannelOperationalParameters, Make<Type::ReadChannelOperationalParameters>,
         [](DeviceRequests& t, const SDeviceRequest& r) {
             const auto* live = ResultOf<Type::ReadChannelOperationalParameters>(r);
             ASSERT_TRUE(live);
             const auto device =
                 DecodeLiveValues(t.Words({kLiveValuesFirst, kLiveValueWords * kChannelCount}));
             ASSERT_TRUE(device);
             ASSERT_EQ(device->size(), live->size());
             for (std::size_t c = 0; c < live->size(); ++c)
                 EXPECT_EQ((*live)[c], (*device)[c]) << c;
         }},
        {Type::ReadTrvState, Make<Type::ReadTrvState>,
         [](DeviceRequests& t, const SDeviceRequest& r) {
             const auto* state = ResultOf<Type::ReadTrvState>(r);
             ASSERT_TRUE(state);
             EXPECT_EQ(*state, DecodeTrvState(t.Words(kTrvStateBlock)));
         }},
        {Type::ReadScheduleParameters, Make<Type::ReadScheduleParameters>,
         [](DeviceRequests& t, const SDeviceRequest& r) {
             const auto* schedule = ResultOf<Type::ReadScheduleParameters>(r);
             ASSERT_TRUE(schedule);
             EXPECT_EQ(*schedule, DecodeSchedule(t.Words(kScheduleBlock)));
         }},
        {Type::ReadCardFile, MakeWith<Type::ReadCardFile>("\\ARCH\\DAY1.CSV"),
         [](DeviceRequests&, const SDeviceRequest& r) {
             const auto* copy = ResultOf<Type::ReadCardFile>(r);
             ASSERT_TRUE(copy);
             EXPECT_EQ(copy->copy.end, ECardCopyEnd::Complete);
             EXPECT_EQ(copy->copy.bytesWritten, kDayFile.size());
             // The copy is made in the system temporary directory.
             EXPECT_EQ(fs::path(copy->file.Path()).parent_path(), fs::temp_directory_path());
             EXPECT_EQ(Contents(copy->file.Fd()), kDayFile);  // positioned at its start
         }},
        {Type::GetCardStatus, Make<Type::GetCardStatus>,
         [](DeviceRequests&, const SDeviceRequest& r) {
             const auto* status = ResultOf<Type::GetCardStatus>(r);
             ASSERT_TRUE(status);
             EXPECT_NE(status->cardState, 0u);
             EXPECT_EQ(status->totalSize, kCardCapacity);
             EXPECT_EQ(status->freeSpace, kCardCapacity - kDayFile.size() - 3);
         }},
        // Every complete listing ends with the device's "no more files": not a failure.
        {Type::GetDirectoryListing, MakeWith<Type::GetDirectoryListing>("\\ARCH\\*.*"),
         [](DeviceRequests&, const SDeviceRequest& r) {
             const auto* listing = ResultOf<Type::GetDirectoryListing>(r);
             ASSERT_TRUE(listing);
             std::set<std::string> names;
             for (const SFileInfo& e : *listing) names.insert(e.name);
             // The listing includes ".." but has no "." row.
             EXPECT_EQ(names, (std::set<std::string>{"..", "DAY1.CSV", "DAY2.CSV", "OLD"}));
         },
         false, BusError::NoMoreFiles},
        {Type::SessionStateToo, Make<Type::SessionStateToo>, NoResult},
        {Type::WriteNetParameters,
         MakeWith<Type::WriteNetParameters>(SNetParameters{3, kSimSlave, 42}),
         [](DeviceRequests& t, const SDeviceRequest&) {
             EXPECT_EQ(DecodeNetParameters(t.Words(kNetParametersBlock)),
                       (SNetParameters{3, kSimSlave, 42}));
         }},
        {Type::WriteGlobalArchiveParameters,
         MakeWith<Type::WriteGlobalArchiveParameters>(NewArchiving()),
         [](DeviceRequests& t, const SDeviceRequest&) {
             EXPECT_EQ(t.DeviceArchiving(), NewArchiving());
         }},
        {Type::WriteDateTime, MakeWith<Type::WriteDateTime>(STrvDateTime{9, 8, 7, 5, 3, 2024}),
         [](DeviceRequests& t, const SDeviceRequest&) {
             const auto state = t.Sim().State();
             ASSERT_TRUE(state);
             // {9, 8, 7, 5, 3, 2024} is read from the second up to the year, which gives the dump
             // text "2024-03-05 07:08:09".
             EXPECT_EQ(state->clock, "2024-03-05 07:08:09");
         }},
        {Type::WriteIndividualArchiveParameters,
         MakeWith<Type::WriteIndividualArchiveParameters>(Channel(7)),
         [](DeviceRequests& t, const SDeviceRequest&) {
             EXPECT_EQ(t.DeviceChannel(7), Channel(7));
         }},
        {Type::WriteIndividualArchiveParameterList,
         MakeWith<Type::WriteIndividualArchiveParameterList>({Channel(20), Channel(3)}),
         [](DeviceRequests& t, const SDeviceRequest&) {
             EXPECT_EQ(t.DeviceChannel(20), Channel(20));
             EXPECT_EQ(t.DeviceChannel(3), Channel(3));
         }},
        {Type::WriteAllIndividualArchiveParameters,
         MakeWith<Type::WriteAllIndividualArchiveParameters>(AllChannels()),
         [](DeviceRequests& t, const SDeviceRequest&) {
             for (std::uint16_t n : {0, 9, 40, 63}) EXPECT_EQ(t.DeviceChannel(n), Channel(n)) << n;
         }},
        {Type::WriteCurrentChannelParameters,
         MakeWith<Type::WriteCurrentChannelParameters>(kInputs),
         [](DeviceRequests& t, const SDeviceRequest&) {
             EXPECT_EQ(DecodeCurrentInputs(t.Words(kCurrentInputsBlock)), kInputs);
         }},
        {Type::WriteDigitalSignatureKey, MakeWith<Type::WriteDigitalSignatureKey>(kKey),
         [](DeviceRequests& t, const SDeviceRequest&) {
             const auto state = t.Sim().State();
             ASSERT_TRUE(state);
             EXPECT_EQ(state->key, kKey);
         }},
        {Type::WriteScheduleParameters, MakeWith<Type::WriteScheduleParameters>(NewSchedule()),
         [](DeviceRequests& t, const SDeviceRequest&) {
             EXPECT_EQ(DecodeSchedule(t.Words(kScheduleBlock)), NewSchedule());
         }},
        {Type::AdjustCurrentChannels, Make<Type::AdjustCurrentChannels>,
         [](DeviceRequests&, const SDeviceRequest& r) {
             const auto* adjustment = ResultOf<Type::AdjustCurrentChannels>(r);
             ASSERT_TRUE(adjustment);
             EXPECT_EQ(adjustment->resultCode, 0);
             EXPECT_FLOAT_EQ(adjustment->value, 12.004f);  // what the device reports
         }},
        // A device that is no modem leaves the AT command unanswered: failed, with bus error 0.
        {Type::SetModemSerialBaudRate, MakeWith<Type::SetModemSerialBaudRate>(19200),
         [](DeviceRequests&, const SDeviceRequest& r) {
             // The rate input is still in the request after the run.
             EXPECT_EQ(*InputOf<Type::SetModemSerialBaudRate>(r), 19200u);
         },
         true, BusError::None, ModemError::Timeout},
        // The session's state: the Modbus link is fine, the modem's last command was not answered.
        {Type::ModemDial, MakeWith<Type::ModemDial>("5551234"), NoResult, false, BusError::None,
         ModemError::Timeout},
    };
}

TEST_F(DeviceRequests, EveryTypeGivesTheDevicesRecordOrChangesTheDevice) {
    StartDevice();
    MakeCard();
    const auto cases = AllTypes();
    // A table that misses a type or has one too many stops here, before any request is sent.
    ASSERT_EQ(cases.size(), static_cast<std::size_t>(kDeviceRequestTypeCount));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SRequestCase& c = cases[i];
        SCOPED_TRACE("request type " + std::to_string(i));
        // Rows must stay in enum order; the index doubles as the type's value.
        ASSERT_EQ(static_cast<std::size_t>(c.type), i);
        // The outcome of the request before must not leak into this one.
        ReadNetParameters(Session(), kSimSlave, nullptr);

        const std::size_t before = Requests();
        bool returned = false;
        // make() builds a new request each time, so the row's input is never shared with an
        // earlier run.
        const SDeviceRequest r = Run(c.make(), &returned);
        EXPECT_TRUE(returned);
        EXPECT_EQ(r.failed, c.failed);
        EXPECT_EQ(r.busError, c.busError);
        EXPECT_EQ(r.modemError, c.modemError);
        // The input is used up, except the listing's pattern and the modem's rate.
        EXPECT_EQ(r.input != nullptr,
                  c.type == Type::GetDirectoryListing || c.type == Type::SetModemSerialBaudRate);
        // The modem's command is no Modbus request; the state-only types send nothing.
        const bool noModbusRequest = c.type == Type::SessionState ||
                                     c.type == Type::SessionStateToo || c.type == Type::ModemDial ||
                                     c.type == Type::SetModemSerialBaudRate;
        // Some request must reach the device for every other type, including the reads made by
        // several requests in turn.
        if (noModbusRequest) {
            EXPECT_EQ(Requests(), before);
        } else {
            EXPECT_GT(Requests(), before);
        }
        c.check(*this, r);
    }
}

TEST_F(DeviceRequests, StateOnlyTypesReportTheSessionsLastFailure) {
    // A 300 ms read time-out keeps the wait for the unanswered address short.
    StartDevice({}, 300);
    // Nobody answers at address 99: the session's state is a time-out.
    EXPECT_FALSE(ReadNetParameters(Session(), 99, nullptr));
    // Each request is built by hand with no input. The two state types report the time-out left by
    // the failed read, while ModemDial reports no bus error but is still failed. None of them
    // sends a request.
    for (Type type : {Type::SessionState, Type::SessionStateToo, Type::ModemDial}) {
        SDeviceRequest request;
        request.type = type;
        request.address = kSimSlave;
        const std::size_t before = Requests();
        const SDeviceRequest r = Run(std::move(request));
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.busError, type == Type::ModemDial ? BusError::None : BusError::Timeout);
        EXPECT_EQ(Requests(), before);
    }
}

TEST_F(DeviceRequests, AMissingOrMistypedInputFailsWithoutATransfer) {
    StartDevice();
    MakeCard();
    const std::set<Type> needInput = {Type::ReadIndividualArchiveParameters,
                                      Type::ReadCardFile,
                                      Type::GetDirectoryListing,
                                      Type::WriteNetParameters,
                                      Type::WriteGlobalArchiveParameters,
                                      Type::WriteDateTime,
                                      Type::WriteIndividualArchiveParameters,
                                      Type::WriteIndividualArchiveParameterList,
                                      Type::WriteAllIndividualArchiveParameters,
                                      Type::WriteCurrentChannelParameters,
                                      Type::WriteDigitalSignatureKey,
                                      Type::WriteScheduleParameters,
                                      Type::SetModemSerialBaudRate};
    for (const SRequestCase& c : AllTypes()) {
        if (!needInput.count(c.type)) continue;
        SCOPED_TRACE("request type " + std::to_string(static_cast<int>(c.type)));
        // Each type is run twice: with no input at all, and with a string_view payload. Both must
        // fail before sending, with no result and no bus error.
        for (bool mistyped : {false, true}) {
            SDeviceRequest request;
            request.type = c.type;
            request.address = kSimSlave;
            // A payload of a type that no request takes.
            if (mistyped) request.input = MakeRequestData(std::string_view("x"));
            const std::size_t before = Requests();
            bool returned = false;
            const SDeviceRequest r = Run(std::move(request), &returned);
            EXPECT_TRUE(returned);
            EXPECT_TRUE(r.failed);
            EXPECT_FALSE(r.result);
            EXPECT_EQ(r.busError, BusError::None);
            EXPECT_EQ(Requests(), before);
        }
    }
    // A channel record where the whole table is expected is no input either.
    SDeviceRequest request;
    request.type = Type::WriteAllIndividualArchiveParameters;
    request.address = kSimSlave;
    // A single channel record is the wrong payload for a write of the whole table.
    request.input = MakeRequestData(Channel(1));
    EXPECT_TRUE(Run(std::move(request)).failed);
}

TEST_F(DeviceRequests, RequestsThatTheDeviceRefusesComeBackFailed) {
    StartDevice({}, 300);
    MakeCard();
    // A card file that is not there.
    SDeviceRequest missing =
        Run(MakeDeviceRequest<Type::ReadCardFile>(kSimSlave, "\\ARCH\\NONE.CSV"));
    EXPECT_TRUE(missing.failed);
    // The device's refusal shows up as a bus error, whatever its kind.
    EXPECT_NE(missing.busError, BusError::None);
    // A folder is no file to read.
    SDeviceRequest folder = Run(MakeDeviceRequest<Type::ReadCardFile>(kSimSlave, "\\ARCH\\OLD"));
    EXPECT_TRUE(folder.failed);
    // A channel the device does not have: refused before anything is sent.
    const std::size_t before = Requests();
    SDeviceRequest channel =
        Run(MakeDeviceRequest<Type::ReadIndividualArchiveParameters>(kSimSlave, 64));
    EXPECT_TRUE(channel.failed);
    EXPECT_FALSE(channel.result);
    EXPECT_EQ(Requests(), before);
    // A device at another address does not answer.
    SDeviceRequest silent = Run(MakeDeviceRequest<Type::ReadTrvState>(99));
    EXPECT_TRUE(silent.failed);
    EXPECT_EQ(silent.busError, BusError::Timeout);
    EXPECT_FALSE(silent.result);
}

TEST_F(DeviceRequests, TheTemporaryCopyOfACardFileGoesWithItsResult) {
    StartDevice();
    MakeCard();
    SDeviceRequest r = Run(MakeDeviceRequest<Type::ReadCardFile>(kSimSlave, "\\ARCH\\DAY2.CSV"));
    ASSERT_FALSE(r.failed);
    const auto* copy = ResultOf<Type::ReadCardFile>(r);
    ASSERT_TRUE(copy);
    const std::string path = copy->file.Path();
    EXPECT_EQ(Contents(copy->file.Fd()), "abc");
    // The temporary file belongs to the result; dropping the result removes it from the disk.
    r.result.reset();
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(DeviceRequests, TheModemRateGoesToTheModemAsDecimalText) {
    // With --modem the device answers the AT command, unlike in the table walk.
    StartDevice({"--modem"});
    SDeviceRequest set = Run(MakeDeviceRequest<Type::SetModemSerialBaudRate>(kSimSlave, 19200));
    EXPECT_FALSE(set.failed);
    EXPECT_EQ(set.busError, BusError::None);
    EXPECT_EQ(set.modemError, ModemError::None);
    // Seven digits are more than the command takes: not sent, failed.
    SDeviceRequest tooLong =
        Run(MakeDeviceRequest<Type::SetModemSerialBaudRate>(kSimSlave, 1234567));
    EXPECT_TRUE(tooLong.failed);
}

TEST(DeviceRequestsWithoutPort, EveryTypeFailsWith34And5) {
    CModBusHelper session;  // no port chosen yet
    for (const SRequestCase& c : AllTypes()) {
        SCOPED_TRACE("request type " + std::to_string(static_cast<int>(c.type)));
        CDeviceOperation op(session, c.make());
        // Run returns true even though each request fails.
        EXPECT_TRUE(op.Run(nullptr));
        const SDeviceRequest& r = op.Request();
        EXPECT_TRUE(r.failed);
        const bool modemType = c.type == Type::SetModemSerialBaudRate || c.type == Type::ModemDial;
        // The modem types report no bus error, every other type reports Uninitialized, and all of
        // them report NoModemClient.
        EXPECT_EQ(r.busError, modemType ? BusError::None : BusError::Uninitialized);
        EXPECT_EQ(r.modemError, ModemError::NoModemClient);
        if (c.type == Type::ReadCardFile) {
            // The read never began: an empty copy that says so.
            const auto* copy = ResultOf<Type::ReadCardFile>(r);
            ASSERT_TRUE(copy);
            EXPECT_EQ(copy->copy.end, ECardCopyEnd::DeviceError);
            EXPECT_EQ(Contents(copy->file.Fd()), "");
        } else {
            EXPECT_FALSE(r.result);
        }
    }
}

TEST(DeviceRequestsWithoutPort, ATypeOutsideTheTableDoesNothingAndFails) {
    CModBusHelper session;
    // -1, the count itself and 1000 all lie outside the table.
    for (std::int32_t type : {-1, kDeviceRequestTypeCount, 1000}) {
        SDeviceRequest request;
        request.type = static_cast<Type>(type);
        request.input = MakeRequestData(std::string("input"));
        // A bus error set beforehand is cleared, and the input is dropped.
        request.busError = BusError::Timeout;
        CDeviceOperation op(session, std::move(request));
        EXPECT_TRUE(op.Run(nullptr));
        EXPECT_TRUE(op.Request().failed) << type;
        EXPECT_FALSE(op.Request().input);
        EXPECT_FALSE(op.Request().result);
        EXPECT_EQ(op.Request().busError, BusError::None);
        EXPECT_EQ(op.Request().modemError, ModemError::None);
    }
}

TEST_F(DeviceRequests, ACancelBeforeTheRunLeavesTheRequestUntouched) {
    StartDevice();
    // Run with and without a window's stop event must behave the same.
    for (bool windowEvent : {false, true}) {
        CDeviceOperation op(Session(),
                            MakeDeviceRequest<Type::WriteDateTime>(kSimSlave, STrvDateTime{}));
        CEvent stop;
        op.Cancel();
        const std::size_t before = Requests();
        // Run returns false and sends nothing, and the request is neither marked failed nor
        // stripped of its input.
        EXPECT_FALSE(op.Run(windowEvent ? &stop : nullptr));
        EXPECT_EQ(Requests(), before);
        EXPECT_FALSE(op.Request().failed);
        EXPECT_TRUE(InputOf<Type::WriteDateTime>(op.Request()));  // still the caller's to drop
    }
}

TEST_F(DeviceRequests, CancelAbortsATransferBlockedOnALateAnswer) {
    // Every answer comes a minute late; the session would wait 20 s for it.
    StartDevice({"--faults", "late=1,late-ms=60000"}, 20000);
    CDeviceOperation op(Session(), MakeDeviceRequest<Type::ReadNetParameters>(kSimSlave));
    std::promise<bool> returned;
    // Run blocks, so it runs on a worker thread and hands its result back through the promise.
    std::thread worker([&] { returned.set_value(op.Run(nullptr)); });
    ASSERT_TRUE(Sim().WaitForLog("fault late"));  // the device has the request; the worker waits
    const auto cancelledAt = std::chrono::steady_clock::now();
    op.Cancel();
    auto result = returned.get_future();
    // The 30 s limit is longer than the 20 s time-out, so a hung worker fails the test instead of
    // blocking it.
    const bool finished = result.wait_for(30s) == std::future_status::ready;
    const auto waited = std::chrono::steady_clock::now() - cancelledAt;
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_FALSE(result.get());
    // Far below the 20 s time-out: the read was aborted, not waited out.
    EXPECT_LT(waited, 3s);
    EXPECT_TRUE(op.Request().failed);
    // A cancelled read is reported as Cancelled, not as a time-out.
    EXPECT_EQ(op.Request().busError, BusError::Cancelled);
    EXPECT_FALSE(op.Request().result);
}

}  // namespace
}  // namespace trv
