#include "operations/polling_queue.h"

#include <chrono>
#include <utility>

#include "link/thread_alert.h"
#include "operations/device_operation.h"
#include "settings/configuration.h"

namespace trv {
namespace {

// How long the worker waits for a port to be opened before it looks again.
constexpr std::chrono::milliseconds kPortWait{50};

}  // namespace

CPollingQueue::CPollingQueue(CModBusHelper& session, CConfigurationData& configuration)
    : session_(session), configuration_(configuration) {}

CPollingQueue::~CPollingQueue() {
    {
        std::lock_guard lock(lock_);
        pending_.clear();
        stop_.Set();
    }
    if (worker_.joinable()) worker_.join();
}

bool CPollingQueue::Post(SDeviceRequest request) {
    std::lock_guard lock(lock_);
    if (pending_.size() >= kCapacity) return false;
    pending_.push_back(std::move(request));
    if (!workerRunning_) {
        // A worker that cleared its flag takes the lock no more: joining it here cannot wait on us.
        if (worker_.joinable()) worker_.join();
        workerRunning_ = true;
        worker_ = std::thread(&CPollingQueue::Work, this);
        workerId_ = worker_.get_id();
    }
    return true;
}

void CPollingQueue::Stop() {
    configuration_.SavedPollingEnabled = configuration_.PollingEnabled;
    configuration_.PollingEnabled = false;
    std::lock_guard lock(lock_);
    pending_.clear();
    ++stops_;
    // The stop event keeps the worker from starting another exchange; the transfer in progress
    // is aborted by the alert aimed at the worker thread, at once rather than at its time-out.
    stop_.Set();
    if (workerRunning_ && session_.IsInitialized()) session_.CancelTransferOf(workerId_);
}

void CPollingQueue::SetReceiver(EPollingReceiver receiver, NotifyHandle handle) {
    receivers_[static_cast<std::size_t>(receiver)].store(handle);
}

NotifyHandle CPollingQueue::Receiver(EPollingReceiver receiver) const {
    return receivers_[static_cast<std::size_t>(receiver)].load();
}

std::size_t CPollingQueue::Pending() const {
    std::lock_guard lock(lock_);
    return pending_.size();
}

void CPollingQueue::Work() {
    CThreadAlert::Current();  // transfer aborts aimed at this thread reach it from now on
    while (true) {
        SDeviceRequest request;
        bool portOpen = false;
        {
            std::lock_guard lock(lock_);
            if (stop_.IsSet()) {
                // What waited was dropped; requests posted since are served, and the abort
                // meant for the stopped transfer must not hit the next one.
                stop_.Reset();
                CThreadAlert::Withdraw(std::this_thread::get_id());
            }
            if (pending_.empty()) {
                workerRunning_ = false;
                return;
            }
            portOpen = session_.IsPortOpen();
            if (portOpen) {
                request = std::move(pending_.front());
                pending_.pop_front();
            }
        }
        if (!portOpen) {
            stop_.Wait(kPortWait);
            continue;
        }
        Execute(request);
        if (stop_.IsSet()) continue;  // stopped meanwhile: the reply reaches nobody
        Deliver(std::make_unique<SDeviceRequest>(std::move(request)));
    }
}

void CPollingQueue::Execute(SDeviceRequest& request) {
    switch (request.type) {
        case EDeviceRequestType::GetSlaveId:
        case EDeviceRequestType::ReadDateTime:
        case EDeviceRequestType::ReadChannelOperationalParameters:
        case EDeviceRequestType::ReadTrvState:
            ExecuteDeviceRequest(session_, request, &stop_);
            return;
        case EDeviceRequestType::ModemDial: {
            const std::string* number = RequestDataAs<std::string>(request.input);
            if (!number) {
                request.failed = true;
                return;
            }
            const std::uint32_t speed = session_.ModemConnect(*number, &stop_);
            request.input.reset();
            // As for every modem request, the Modbus link's last code does not describe the dial.
            request.failed = speed == 0;
            request.busError = BusError::None;
            request.modemError = session_.LastModemError();
            return;
        }
        default:
            // Only these requests run in the background; any other comes back failed, untouched.
            request.failed = true;
            request.busError = BusError::None;
            request.modemError = ModemError::None;
            return;
    }
}

std::uintptr_t CPollingQueue::KeepReply(std::unique_ptr<SDeviceRequest> reply) {
    std::lock_guard lock(repliesLock_);
    const std::uintptr_t id = nextReply_++;
    replies_.emplace(id, std::move(reply));
    while (replies_.size() > kKeptReplies) replies_.erase(replies_.begin());
    return id;
}

std::unique_ptr<SDeviceRequest> CPollingQueue::TakeReply(std::uintptr_t id) {
    std::lock_guard lock(repliesLock_);
    const auto kept = replies_.find(id);
    if (kept == replies_.end()) return nullptr;
    std::unique_ptr<SDeviceRequest> reply = std::move(kept->second);
    replies_.erase(kept);
    return reply;
}

void CPollingQueue::Deliver(std::unique_ptr<SDeviceRequest> reply) {
    const EDeviceRequestType type = reply->type;
    const auto bus = static_cast<std::uintptr_t>(reply->busError);
    const auto modem = static_cast<std::intptr_t>(reply->modemError);
    const auto send = [this](EPollingReceiver to, unsigned message, std::unique_ptr<SDeviceRequest> r) {
        const std::uintptr_t id = KeepReply(std::move(r));
        if (!PostNotify(Receiver(to), message, id)) TakeReply(id);  // nobody there: dropped now
    };
    switch (type) {
        case EDeviceRequestType::GetSlaveId:
            send(EPollingReceiver::MainWindow, WM_DEVICE_IDENTITY, std::move(reply));
            break;
        case EDeviceRequestType::ReadDateTime:
            send(EPollingReceiver::Clock, WM_DEVICE_CLOCK, std::move(reply));
            break;
        case EDeviceRequestType::ReadChannelOperationalParameters:
            send(EPollingReceiver::LiveValues, WM_LIVE_VALUES, std::move(reply));
            break;
        case EDeviceRequestType::ReadTrvState:
            send(EPollingReceiver::StatusArea, WM_DEVICE_LINK, std::move(reply));
            PostNotify(Receiver(EPollingReceiver::CommunicationPanel), WM_DEVICE_LINK, bus, modem);
            PostNotify(Receiver(EPollingReceiver::MainWindow), WM_DEVICE_LINK, bus, modem);
            break;
        case EDeviceRequestType::ModemDial:
            send(EPollingReceiver::MainWindow, WM_MODEM_DIAL_DONE, std::move(reply));
            break;
        default:
            break;
    }
}

namespace {
std::mutex queueLock;
std::unique_ptr<CPollingQueue> queueInstance;
}  // namespace

CPollingQueue* GetPollingQueue() {
    std::lock_guard lock(queueLock);
    if (!queueInstance) queueInstance = std::make_unique<CPollingQueue>(*GetModBusHelper(), *GetConfiguration());
    return queueInstance.get();
}

void DestroyPollingQueue() {
    std::unique_ptr<CPollingQueue> gone;
    {
        std::lock_guard lock(queueLock);
        gone = std::move(queueInstance);
    }
}

}  // namespace trv
