// The runner of every operation: its finished event as a descriptor, questions answered by the
// front end on its own thread or by a cancel, progress read whole while the worker writes it, and
// the device outcome kept on the worker thread.

#include "operations/operation_runner.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <thread>

#include "link/bus_error.h"
#include "operations/device_task_operation.h"
#include "protocol/session_operations.h"
#include "tests/protocol/sim_session.h"

namespace trv {
namespace {

using namespace std::chrono_literals;

// Whether the descriptor is readable within the time-out, as an event loop would see it.
bool Readable(const CEvent& event, std::chrono::milliseconds timeout) {
    pollfd p{event.Fd(), POLLIN, 0};
    return poll(&p, 1, static_cast<int>(timeout.count())) == 1 && (p.revents & POLLIN);
}

// Ends when the test lets it, or when stopped.
class GatedOperation : public CLongRunOperation {
public:
    bool Run(CEvent* stopEvent) override {
        Start(stopEvent);
        const CEvent* events[] = {&StopEvent(), &go};
        return WaitForAnyEvent(events, 30s) == 1;
    }
    CEvent go;
};

TEST(OperationRunner, TheFinishedDescriptorBecomesReadableWhenTheRunEnds) {
    GatedOperation op;
    COperationRunner runner(op);
    runner.Start();
    EXPECT_FALSE(Readable(runner.Finished(), 0ms));
    op.go.Set();
    EXPECT_TRUE(Readable(runner.Finished(), 30s));
    EXPECT_TRUE(runner.Join());
}

TEST(OperationRunner, AnInterruptCancelsTheRunAndIsReported) {
    GatedOperation op;
    COperationRunner runner(op);
    CEvent interrupt(true);
    EXPECT_FALSE(runner.RunUntil(interrupt));
    EXPECT_FALSE(runner.Join());
    EXPECT_TRUE(op.IsStopped());
}

// Asks one question of each kind and keeps the answers.
class AskingOperation : public CLongRunOperation {
public:
    bool Run(CEvent* stopEvent) override {
        Start(stopEvent);
        existing = Questions()->AskExistingFile({"/tmp/a.csv", false});
        local = Questions()->AskLocalError({"/tmp/b.csv", ELocalError::AccessDenied});
        return !IsStopped();
    }
    std::optional<EExistingFileAnswer> existing;
    std::optional<ELocalErrorAnswer> local;
};

// A front end's answers, with the questions it was shown and the thread it was asked on.
class FrontEnd : public IOperationQuestions {
public:
    EExistingFileAnswer AskExistingFile(const SExistingFileQuestion& q) override {
        shown.push_back(q.localPath + (q.appendOffered ? " append" : ""));
        threads.push_back(std::this_thread::get_id());
        return EExistingFileAnswer::SkipAll;
    }
    ELocalErrorAnswer AskLocalError(const SLocalErrorQuestion& q) override {
        shown.push_back(q.localPath + (q.error == ELocalError::AccessDenied ? " denied" : ""));
        threads.push_back(std::this_thread::get_id());
        return ELocalErrorAnswer::Ignore;
    }
    std::vector<std::string> shown;
    std::vector<std::thread::id> threads;
};

TEST(OperationRunner, TheFrontEndAnswersQuestionsOnItsOwnThread) {
    AskingOperation op;
    FrontEnd frontEnd;
    COperationRunner runner(op, &frontEnd);
    CEvent interrupt;
    EXPECT_TRUE(runner.RunUntil(interrupt));
    EXPECT_EQ(op.existing, EExistingFileAnswer::SkipAll);
    EXPECT_EQ(op.local, ELocalErrorAnswer::Ignore);
    EXPECT_EQ(frontEnd.shown, (std::vector<std::string>{"/tmp/a.csv", "/tmp/b.csv denied"}));
    EXPECT_EQ(frontEnd.threads, std::vector<std::thread::id>(2, std::this_thread::get_id()));
}

TEST(OperationRunner, ACancelAnswersAPendingQuestionAndTheOnesAfterIt) {
    AskingOperation op;
    FrontEnd frontEnd;
    COperationRunner runner(op, &frontEnd);
    runner.Start();
    ASSERT_TRUE(Readable(runner.QuestionAsked(), 30s));
    runner.Cancel();  // the front end never answers
    EXPECT_TRUE(Readable(runner.Finished(), 30s));
    EXPECT_FALSE(runner.Join());
    EXPECT_EQ(op.existing, EExistingFileAnswer::Cancel);
    EXPECT_EQ(op.local, ELocalErrorAnswer::Abort);
    EXPECT_TRUE(frontEnd.shown.empty());
    // The question was taken back: nothing is left to answer.
    EXPECT_FALSE(runner.QuestionAsked().IsSet());
    runner.AnswerQuestion();
    EXPECT_TRUE(frontEnd.shown.empty());
}

// Writes items as fast as it can until stopped.
class BusyOperation : public CLongRunOperation {
public:
    bool Run(CEvent* stopEvent) override {
        Start(stopEvent);
        COperationProgress& p = ProgressState();
        for (unsigned i = 0; !IsStopped(); ++i) {
            p.BeginItem("item " + std::to_string(i), 4);
            for (int piece = 0; piece < 4; ++piece) p.Advance(1);
            p.EndItem(i % 2 ? EItemOutcome::Done : EItemOutcome::Skipped);
            if (i == 100) hundred.Set();
        }
        return false;
    }
    CEvent hundred;
};

TEST(OperationRunner, ProgressSnapshotsAreWholeWhileTheWorkerWrites) {
    BusyOperation op;
    COperationRunner runner(op);
    runner.Start();
    ASSERT_TRUE(op.hundred.Wait(30s));
    for (int read = 0; read < 200; ++read) {
        const SOperationProgress p = runner.Progress();
        // Every item before the current one added 4; the current one adds what it did so far,
        // and has its outcome once it did all.
        const std::uint64_t index = std::stoull(p.current.substr(5));
        ASSERT_EQ(p.done, 4 * index + p.currentDone) << read;
        ASSERT_LE(p.currentDone, p.currentSize);
        ASSERT_TRUE(p.outcomes.size() == index || (p.outcomes.size() == index + 1 && p.currentDone == 4));
        if (index > 0) {
            ASSERT_EQ(p.outcomes[index - 1].item, "item " + std::to_string(index - 1));
        }
    }
    runner.Cancel();
    EXPECT_FALSE(runner.Join());
}

class DeviceOutcome : public test::SessionOnSim {};

TEST_F(DeviceOutcome, TheRunnerKeepsTheWorkersOutcomeNotTheCallersLast) {
    Start({}, 300);
    // Nobody answers at address 99.
    CDeviceTaskOperation op(Session(), [this](const CEvent& stop) { ReadNetParameters(Session(), 99, &stop); });
    COperationRunner runner(op);
    runner.Start();
    EXPECT_TRUE(runner.Join());
    // This thread's own request succeeds meanwhile; the worker's outcome stays its own.
    ASSERT_TRUE(ReadNetParameters(Session(), test::kSimSlave, nullptr));
    EXPECT_EQ(op.Outcome(), (SDeviceOutcome{BusError::Timeout, ModemError::None}));
    EXPECT_EQ(LastOutcomeOf(Session()), SDeviceOutcome{});
}

}  // namespace
}  // namespace trv
