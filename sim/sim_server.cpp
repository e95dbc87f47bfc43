/*
 * Runs the simulated logger in one poll loop over a terminal (pseudo-terminal or serial port), a
 * signalfd and several timers. Bytes from the line pass the optional speed check and modem command
 * mode into the frame reader. Each complete request is answered by the device, shaped by injected
 * faults and held as a pending answer until due; while one is pending or a hang-up is draining, no
 * input is read or framed. After each answer, the address and speed in the register image are
 * applied to the reader, modem and terminal. Losing the terminal clears all line state and
 * schedules a reopen. Start must succeed before Loop runs.
 */
#include "sim/sim_server.h"

#include <openssl/evp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "platform/replacing_file.h"
#include "sim/archive_line.h"
#include "sim/initial_image.h"
#include "sim/live_values.h"

namespace trv::sim {
namespace {

using std::chrono::milliseconds;

constexpr std::uint16_t kFlagArchivingSwitchOff = 0x0004;
constexpr std::uint16_t kFlagNoCard = 0x8000;
constexpr milliseconds kAdjustmentTime{1000};
// A frame of unknown length ends at a silence of 3.5 characters; on a pseudo-terminal, where whole
// frames arrive at once, a longer floor keeps a frame together on a loaded machine.
constexpr milliseconds kMinSilence{20};
// Ten bits per byte on the line for LineTime, while SilenceAt counts eleven per character.
constexpr unsigned kBitsPerByte = 10;
// An unplugged adapter takes the last answer with it only if the client had no time to read it.
constexpr milliseconds kHangupDrainLimit{1000};
// While a hang-up waits for the client to read, NextWakeUp looks again every 5 ms.
constexpr milliseconds kHangupDrainCheck{5};

std::string SlaveIdOf(const SimConfig& c) {
    // Firmware "1.45" gives "TRV-340 V1.45", which is both the slave ID and the input of the
    // memory signature.
    return "TRV-340 V" + c.firmware;
}

// What the state block shows as the memory signature: the SHA-256 of the firmware's identity.
std::array<std::uint8_t, 32> MemorySignatureOf(const std::string& slaveId) {
    std::array<std::uint8_t, 32> digest{};
    unsigned size = 0;
    // The length written to size is not needed, since SHA-256 always gives 32 bytes.
    EVP_Digest(slaveId.data(), slaveId.size(), digest.data(), &size, EVP_sha256(), nullptr);
    return digest;
}

// In microseconds: whole milliseconds would add up to a millisecond to every exchange, which at
// 115200 bit/s is 4 % of the line's time.
std::chrono::microseconds LineTime(std::size_t bytes, unsigned bitsPerSecond) {
    // Rounded up: 8 bytes at 9600 bit/s are 80,000,000 / 9600 = 8333.3 µs, so 8334 µs.
    return std::chrono::microseconds((bytes * kBitsPerByte * 1000000 + bitsPerSecond - 1) / bitsPerSecond);
}

milliseconds SilenceAt(unsigned bitsPerSecond) {
    // 3.5 characters of 11 bits, in ms and rounded up. At 9600 bit/s, 38500 / 9600 gives 5 ms,
    // which is raised to the 20 ms floor; at 1200 bit/s it is 33 ms.
    return std::max(kMinSilence, milliseconds((35 * 11 * 1000 / 10 + bitsPerSecond - 1) / bitsPerSecond));
}

void Announce(const std::string& line) {
    // One write call on the descriptor bypasses the iostream buffer, so a reader of the output
    // sees the line at once.
    const std::string text = line + "\n";
    // Nobody may be reading standard output; the device goes on regardless.
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
}

std::string Hex4(std::uint16_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", v);
    return text;
}

}  // namespace

SimServer::SimServer(SimConfig config)
    : config_(std::move(config)),
      clock_(config_.clock.value_or(HostLocalNow()), config_.holdClock),
      registers_(image_, clock_, config_.firmwareHundredths > 144, MemorySignatureOf(SlaveIdOf(config_)),
                 [this] { return StatusFlags(); }),
      card_(config_.card, config_.cardSize),
      device_(registers_, card_, SlaveIdOf(config_)),
      reader_(config_.address, SilenceAt(*SpeedOfCode(config_.speedCode))),
      faults_(config_.faults) {
    // The image is filled after the members holding references to it are built, and before
    // anything reads the line speed from it.
    FillInitialImage(image_, config_.speedCode, config_.address);
    registers_.IgnoreWritesTo(config_.faults.ignoreWrites);
    // Must follow FillInitialImage, since LineSpeed reads the speed code from the image.
    if (config_.modem) modem_.emplace(LineSpeed());
    // Having an archive writer also clears the archiving-off flag in StatusFlags.
    if (config_.archiveEvery.count() > 0) archive_.emplace(config_.card);
}

SimServer::~SimServer() = default;

unsigned SimServer::LineSpeed() const {
    // Falls back to 9600 if the image holds a code SpeedOfCode does not know; CheckWrite refuses
    // such codes on writes.
    return SpeedOfCode(image_.Get(regs::kNetSpeedCode)).value_or(9600);
}

std::uint16_t SimServer::StatusFlags() const {
    std::uint16_t flags = 0;
    if (!archive_) flags |= kFlagArchivingSwitchOff;
    if (!card_.Present()) flags |= kFlagNoCard;
    return flags;
}

int SimServer::Run() {
    if (!Start()) return 1;
    Loop();
    log_.Write("stop");
    return 0;
}

bool SimServer::Start() {
    std::string error;
    if (config_.stopWithParent) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // PR_SET_PDEATHSIG only covers a parent that dies after the call. A parent of 1 means the
        // starter had already ended, so start fails.
        if (::getppid() == 1) return false;  // the parent is already gone
    }
    // A write to a line the client has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t set;
    sigemptyset(&set);
    // Blocked so that these signals queue on the signalfd read in Loop instead of taking their
    // default action.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) sigaddset(&set, s);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    signals_ = UniqueFd(::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!signals_.Valid()) error = "cannot receive signals";
    // Each step runs only if all earlier ones succeeded, so error holds the first failure.
    if (error.empty() && !card_.Present()) error = "the card folder " + config_.card + " is not a folder";
    if (error.empty()) log_.Open(config_.log, error);
    if (error.empty()) OpenTerminal(error);
    if (!error.empty()) {
        std::cerr << "trv340-sim: " << error << '\n';
        return false;
    }
    Announce(terminal_->Path());
    log_.Write("terminal", terminal_->Path());
    if (archive_) nextArchive_ = SteadyClock::now() + config_.archiveEvery;
    return true;
}

bool SimServer::OpenTerminal(std::string& error) {
    // Opens a pseudo-terminal with the optional link, or the named port at the line speed held in
    // the image.
    terminal_ = config_.port.empty() ? Terminal::OpenPseudo(config_.link, error)
                                     : Terminal::OpenPort(config_.port, LineSpeed(), error);
    return terminal_ != nullptr;
}

std::optional<SimServer::TimePoint> SimServer::NextWakeUp() const {
    std::optional<TimePoint> at;
    const auto consider = [&at](std::optional<TimePoint> t) {
        if (t && (!at || *t < *at)) at = t;
    };
    // While an answer is pending, the reader's silence deadline is ignored, because no input is
    // processed then.
    if (pending_) consider(pending_->due);
    else if (terminal_ && !hangupBy_) consider(reader_.SilenceDeadline());
    // During a hang-up the loop wakes every 5 ms to see whether the client has read the answer,
    // and no later than hangupBy_.
    if (hangupBy_) consider(std::min(*hangupBy_, SteadyClock::now() + kHangupDrainCheck));
    consider(reappearAt_);
    consider(nextArchive_);
    return at;
}

void SimServer::Loop() {
    while (!stop_) {
        TimePoint now = SteadyClock::now();
        if (pending_ && now >= pending_->due) SendPending();
        // The terminal is dropped once the client has read everything, or once the one-second
        // drain limit has passed.
        if (hangupBy_ && (now >= *hangupBy_ || terminal_->UnreadByClient() == 0)) {
            hangupBy_.reset();
            LoseTerminal("hang-up on purpose");
        }
        if (reappearAt_ && now >= *reappearAt_) Reappear(now);
        if (nextArchive_ && now >= *nextArchive_) {
            WriteArchive();
            *nextArchive_ += config_.archiveEvery;
            // After an overrun, missed periods are skipped. With a 60 s period, due at 60 and
            // woken at 130, the next time of 120 is already past, so it becomes 190.
            if (*nextArchive_ <= now) *nextArchive_ = now + config_.archiveEvery;
        }
        // Buffered frames are handled after the timers, so an answer sent above clears pending_
        // first and lets the next frame through.
        ProcessInput(now);

        std::array<pollfd, 2> fds = {pollfd{signals_.Get(), POLLIN, 0}, pollfd{-1, POLLIN, 0}};
        // The line is watched only when input may be processed; otherwise bytes wait in the
        // terminal until the answer or hang-up is done.
        if (terminal_ && !pending_ && !hangupBy_) fds[1].fd = terminal_->Fd();
        timespec timeout{};
        const timespec* wait = nullptr;  // no wake-up due: wait for input or a signal
        if (const auto wake = NextWakeUp()) {
            // A wake-up already past gives a zero timeout, and the wait is capped at one hour.
            const auto left = std::clamp<std::chrono::nanoseconds>(
                *wake - SteadyClock::now(), std::chrono::nanoseconds(0), std::chrono::hours(1));
            timeout.tv_sec = static_cast<time_t>(left.count() / 1000000000);
            timeout.tv_nsec = static_cast<long>(left.count() % 1000000000);
            wait = &timeout;
        }
        if (::ppoll(fds.data(), fds.size(), wait, nullptr) < 0 && errno != EINTR) {
            std::cerr << "trv340-sim: poll failed\n";
            return;
        }
        if (fds[0].revents & POLLIN) HandleSignals();
        // revents without POLLIN, such as POLLHUP or POLLERR, means the other side of the line is
        // gone.
        if (fds[1].fd >= 0 && fds[1].revents != 0) {
            if (fds[1].revents & POLLIN) OnReadable(SteadyClock::now());
            else LoseTerminal("the line is gone");
        }
    }
}

void SimServer::OnReadable(TimePoint now) {
    std::array<std::uint8_t, 1024> buffer;
    const ssize_t n = ::read(terminal_->Fd(), buffer.data(), buffer.size());
    if (n < 0) {
        if (errno != EAGAIN && errno != EINTR) LoseTerminal("the line cannot be read");
        return;
    }
    std::span<const std::uint8_t> bytes(buffer.data(), static_cast<std::size_t>(n));
    if (config_.strictSpeed) {
        // Sent at another speed, the bytes would arrive garbled on a real line: none is understood.
        const auto client = terminal_->ClientSpeed();
        if (client && *client != LineSpeed()) {
            log_.Write("ignored speed " + std::to_string(*client), bytes);
            return;
        }
    }
    // In command mode, the modem consumes the bytes it counts in used as a command; the rest go on
    // to the reader.
    if (modem_ && !modem_->DataMode()) {
        std::size_t used = 0;
        const std::string answer = modem_->Command(bytes, used);
        if (!answer.empty()) {
            log_.Write("modem", answer.substr(2, answer.size() - 4));
            WriteToLine(answer);
        }
        bytes = bytes.subspan(used);
    }
    reader_.Feed(bytes, now);
}

void SimServer::ProcessInput(TimePoint now) {
    while (terminal_ && !pending_ && !hangupBy_) {
        if (modem_ && modem_->DataMode()) {
            // The escape is looked for among the bytes not yet framed, and only in data mode.
            const auto p = reader_.Pending();
            if (p.size() >= 3 && p[0] == '+' && p[1] == '+' && p[2] == '+') {
                reader_.Clear();
                log_.Write("modem", "+++");
                WriteToLine(modem_->Escape());
                continue;
            }
        }
        const auto event = reader_.Next(now);
        // The loop ends when no event is ready, or when a request has made an answer pending.
        if (!event) return;
        switch (event->kind) {
            case FrameEvent::Kind::kRequest: HandleRequest(event->bytes, now); break;
            case FrameEvent::Kind::kOtherAddress: log_.Write("ignored other-address", event->bytes); break;
            case FrameEvent::Kind::kBadCrc: log_.Write("ignored bad-crc", event->bytes); break;
            case FrameEvent::Kind::kGarbage: log_.Write("ignored garbage", event->bytes); break;
        }
    }
}

void SimServer::HandleRequest(const Bytes& request, TimePoint now) {
    ++requests_;
    log_.Write("rx", request);
    DeviceAnswer answer;
    // request[0] is the address and request[1] the function. The busy fault only hits the card
    // function, and it replaces the device's answer.
    if (request[1] == kCardFunction && faults_.TakeBusy()) {
        log_.Write("fault busy");
        answer.frame = ExceptionFrame(request[0], kCardFunction, Exception::kBusy);
    } else {
        answer = device_.Answer(request);
    }
    const AnswerFaults f = faults_.NextAnswer(request[0]);
    if (f.drop) {
        log_.Write("fault drop");
        // The device has still acted on the request, so a new address or speed it wrote takes
        // effect even without an answer.
        ApplyNetSettings();
        return;
    }
    Bytes& bytes = answer.frame;
    if (f.corruptCrc) {
        log_.Write("fault crc");
        bytes[bytes.size() - 1] ^= 0xFF;
        bytes[bytes.size() - 2] ^= 0xFF;
    }
    if (f.strayByte) {
        log_.Write("fault stray");
        // Inserted after the CRC change, so the stray byte lies before the frame and outside its
        // CRC.
        bytes.insert(bytes.begin(), *f.strayByte);
    }
    std::chrono::microseconds delay{0};
    if (config_.pace)
        delay += LineTime(request.size() + bytes.size(), LineSpeed()) + milliseconds(image_.Get(regs::kNetResponseDelay));
    if (answer.adjusting) delay += kAdjustmentTime;
    if (f.late) {
        log_.Write("fault late");
        delay += faults_.Plan().lateBy;
    }
    pending_ = PendingAnswer{std::move(bytes), now + delay};
    // With no delay, the answer goes out at once instead of waiting for the next pass.
    if (delay.count() == 0) SendPending();
}

void SimServer::SendPending() {
    // Taken out and reset first, so pending_ is clear even if the write loses the terminal.
    const PendingAnswer answer = std::move(*pending_);
    pending_.reset();
    if (!terminal_) return;
    log_.Write("tx", answer.bytes);
    WriteToLine(std::string_view(reinterpret_cast<const char*>(answer.bytes.data()), answer.bytes.size()));
    ++answers_;
    // Applied after the answer went out, so the answer still travels at the old speed and address.
    ApplyNetSettings();
    // terminal_ is tested again because WriteToLine may have dropped it.
    if (terminal_ && faults_.CountAnswerAndCheckHangup()) hangupBy_ = SteadyClock::now() + kHangupDrainLimit;
    if (modem_ && faults_.CarrierLostNow()) {
        log_.Write("modem", "NO CARRIER");
        WriteToLine(modem_->LoseCarrier());
    }
}

void SimServer::WriteToLine(std::string_view bytes) {
    if (!terminal_) return;
    const ssize_t n = ::write(terminal_->Fd(), bytes.data(), bytes.size());
    // Nothing is retried. A short write or EAGAIN is only logged; any other error drops the
    // terminal.
    if (n == static_cast<ssize_t>(bytes.size())) return;
    // A device does not wait for a listener: what the line does not take is lost.
    if (n < 0 && errno != EAGAIN) LoseTerminal("the line cannot be written");
    else log_.Write("error", "the line took only part of the answer");
}

// A new address or speed written to the device takes effect after its answer, as on the device.
void SimServer::ApplyNetSettings() {
    reader_.SetAddress(static_cast<std::uint8_t>(image_.Get(regs::kNetAddress)));
    reader_.SetSilence(SilenceAt(LineSpeed()));
    if (modem_) modem_->SetConnectSpeed(LineSpeed());
    if (terminal_) terminal_->SetSpeed(LineSpeed());
}

void SimServer::LoseTerminal(const char* why) {
    log_.Write("hangup", why);
    Announce("hangup");
    // Everything tied to the old line is dropped: the pending answer, unframed bytes and the modem
    // connection.
    terminal_.reset();
    pending_.reset();
    reader_.Clear();
    if (modem_) modem_->HangUp();
    // A reopen is scheduled for every loss, a hang-up on purpose included; a reappear time of zero
    // reopens on the next pass.
    reappearAt_ = SteadyClock::now() + config_.faults.reappear;
}

void SimServer::Reappear(TimePoint now) {
    std::string error;
    if (!OpenTerminal(error)) {
        log_.Write("error", error);
        reappearAt_ = now + config_.faults.reappear;
        return;
    }
    reappearAt_.reset();
    log_.Write("terminal", terminal_->Path());
    Announce("terminal " + terminal_->Path());
}

void SimServer::WriteArchive() {
    const CivilSeconds now = clock_.Now();
    // The schedule in the image is checked against the device clock, not host time. A moment it
    // refuses writes and logs nothing.
    if (!ScheduleAllows(image_, now)) return;
    std::string path, error;
    // archive_ exists whenever this runs, since Start only sets nextArchive_ when it does.
    if (archive_->Append(image_, ComputeLiveValues(image_, now), now, path, error)) log_.Write("archive", path);
    else log_.Write("error", error);
}

void SimServer::DumpState() {
    if (config_.state.empty()) return;
    // Clock, live values and state are refreshed first so the dump shows their current values.
    registers_.Refresh();
    const ClockFields t = clock_.Fields();
    char clock[32];
    std::snprintf(clock, sizeof clock, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    const auto key = image_.SignatureKey();
    std::string text = "address " + std::to_string(image_.Get(regs::kNetAddress)) + "\n";
    text += "speed " + std::to_string(LineSpeed()) + "\n";
    text += "firmware " + config_.firmware + "\n";
    text += std::string("modem ") + (!modem_ ? "none" : modem_->DataMode() ? "data" : "command") + "\n";
    text += "requests " + std::to_string(requests_) + "\n";
    text += "answers " + std::to_string(answers_) + "\n";
    text += std::string("clock ") + clock + "\n";
    text += "key ";
    // Each key byte is written as two hex digits, with no separator.
    for (std::uint8_t b : key) text += Hex4(b).substr(2);
    text += "\n";
    text += "terminal " + (terminal_ ? terminal_->Path() : std::string()) + "\n";
    // Every block that reading does not change; the adjustment block is left out, since reading it
    // is an action of the device.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> blocks = {
        {regs::kNet, regs::kNetCount},     {regs::kArchive, regs::kArchiveCount},   {regs::kClock, regs::kClockCount},
        {regs::kKey, regs::kKeyCount},     {regs::kCurrent, regs::kCurrentCount},   {regs::kLive, regs::kLiveCount},
        {regs::kState, regs::kStateCount}, {regs::kSchedule, regs::kScheduleCount},
    };
    for (unsigned c = 0; c < regs::kChannelTotal; ++c) blocks.emplace_back(regs::ChannelBase(c), regs::kChannelCount);
    if (registers_.TextsPresent()) blocks.emplace_back(regs::kTexts, regs::kTextsCount);
    for (const auto& [first, count] : blocks) {
        text += "block " + Hex4(first);
        for (std::uint16_t v : image_.Span(first, count)) text += " " + Hex4(v);
        text += "\n";
    }
    if (WriteFileReplacing(config_.state, text)) Announce("state " + config_.state);
    else log_.Write("error", "cannot write the state dump");
}

void SimServer::HandleSignals() {
    signalfd_siginfo info{};
    // Reads until the signalfd, opened non-blocking, is empty. SIGUSR1 dumps the state; the other
    // three signals end the loop after this pass.
    while (::read(signals_.Get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGUSR1) DumpState();
        else stop_ = true;
    }
}

}  // namespace trv::sim
