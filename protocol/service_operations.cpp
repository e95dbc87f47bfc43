// The device session's service operations: identification, state, adjustment, signature key.

#include "link/bus_operation.h"
#include "protocol/adjustment_codec.h"
#include "protocol/session_exchange.h"
#include "protocol/session_operations.h"
#include "protocol/signature_key_codec.h"
#include "protocol/slave_id.h"
#include "protocol/trv_state_codec.h"

namespace trv {
namespace {

// The device answers the adjustment only when it has measured its inputs.
constexpr std::uint32_t kAdjustmentExtraMs = 1500;

}  // namespace

// Each service call opens its own CBusOperation, so its exchange runs as one operation of the
// session.
std::optional<std::string> GetSlaveId(CModBusHelper& session, std::uint8_t slave,
                                      const CEvent* cancel) {
    CBusOperation op(session, cancel);
    // A false operation ends the call here, before any exchange.
    if (!op) return std::nullopt;
    const auto data = op.ReportSlaveId(slave);
    if (!data) return std::nullopt;
    return SlaveIdText(*data);
}

std::unique_ptr<STrvState> ReadTrvState(CModBusHelper& session, std::uint8_t slave,
                                        const CEvent* cancel) {
    CBusOperation op(session, cancel);
    if (!op) return nullptr;
    const auto words = ReadBlock(op, slave, kTrvStateBlock);
    // A failed read and a block of the wrong length both end in null.
    const auto state = words ? DecodeTrvState(*words) : std::nullopt;
    return state ? std::make_unique<STrvState>(*state) : nullptr;
}

std::unique_ptr<SAdjustmentResult> AdjustCurrentChannels(CModBusHelper& session, std::uint8_t slave,
                                                         const CEvent* cancel) {
    CBusOperation op(session, cancel);
    if (!op) return nullptr;
    // Set on this operation before the read, so the longer wait covers only this exchange.
    op.ExtendReadTimeout(kAdjustmentExtraMs);
    const auto words = ReadBlock(op, slave, kAdjustmentBlock);
    const auto result = words ? DecodeAdjustmentResult(*words) : std::nullopt;
    return result ? std::make_unique<SAdjustmentResult>(*result) : nullptr;
}

bool WriteDigitalSignatureKey(CModBusHelper& session, std::uint8_t slave,
                              std::span<const std::uint8_t> key, const CEvent* cancel) {
    // Checked before the operation is opened, so a wrong length neither takes the session nor
    // reaches the bus.
    if (key.size() != kSignatureKeyBytes) return false;
    CBusOperation op(session, cancel);
    // first<kSignatureKeyBytes>() yields the fixed-extent span EncodeSignatureKey takes. It is in
    // range because the size was checked above.
    return op && WriteBlock(op, slave, kSignatureKeyBlock.first,
                            EncodeSignatureKey(key.first<kSignatureKeyBytes>()));
}

}  // namespace trv
