#pragma once
// COperationRunner: the one way to run and watch an operation, for every front end.
//
// Start() runs the operation on a worker thread of its own. A front end watches two events,
// whose descriptors an event loop can poll (a window's socket notifiers, the command line's
// wait): Finished(), set when the run has ended, and QuestionAsked(), set while a question of
// the operation waits for the front end. The front end then calls AnswerQuestion() on its own
// thread, which asks its IOperationQuestions and hands the answer to the waiting worker. Progress
// is read as a whole snapshot from any thread at any time.
//
// Cancel() from any thread stops the operation (its transfer in progress is aborted) and answers
// a question that waits, or is asked later, with the answer that ends the run. After Finished()
// is set, Join() returns at once; the operation's results are read after Join().
//
//   COperationRunner runner(operation, &questions);
//   runner.Start();
//   ... poll runner.Finished().Fd() and runner.QuestionAsked().Fd() ...
//   bool completed = runner.Join();

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include "operations/long_run_operation.h"
#include "operations/operation_questions.h"
#include "platform/event.h"

namespace trv {

class COperationRunner : private IOperationQuestions {
public:
    // answerer: answers the operation's questions on the front end's thread; null: the operation
    // asks none and takes what its options say.
    explicit COperationRunner(CLongRunOperation& operation, IOperationQuestions* answerer = nullptr);
    // Cancels a run that is still going and waits for its thread.
    ~COperationRunner() override;
    COperationRunner(const COperationRunner&) = delete;
    COperationRunner& operator=(const COperationRunner&) = delete;

    // Starts the run; once.
    void Start();
    // Safe from any thread, at any time.
    void Cancel();

    const CEvent& Finished() const { return finished_; }
    const CEvent& QuestionAsked() const { return asked_; }

    // Answers the waiting question through the answerer, if one waits that no call took yet.
    // On the front end's thread; the worker goes on once the answer is given.
    void AnswerQuestion();

    // Waits for the end of the run; true unless the operation found itself stopped.
    bool Join();

    SOperationProgress Progress() const { return operation_.Progress(); }

    // A front end without an event loop of its own: starts the run and waits until it ends or
    // interrupt is set (then it is cancelled), answering questions meanwhile and calling
    // whileRunning on this thread every period. Joins; false when interrupted (an interrupt wins
    // over an end that came at the same moment: the user asked to stop).
    bool RunUntil(const CEvent& interrupt, const std::function<void()>& whileRunning = {},
                  std::chrono::milliseconds period = std::chrono::milliseconds(200));

private:
    using Question = std::variant<std::monostate, SExistingFileQuestion, SLocalErrorQuestion>;
    using Answer = std::variant<EExistingFileAnswer, ELocalErrorAnswer>;

    // The worker's side: asks and waits for the answer or a cancel.
    EExistingFileAnswer AskExistingFile(const SExistingFileQuestion& question) override;
    ELocalErrorAnswer AskLocalError(const SLocalErrorQuestion& question) override;
    Answer Ask(Question question, Answer onCancel);

    CLongRunOperation& operation_;
    IOperationQuestions* answerer_;
    std::thread worker_;
    bool completed_ = false;  // written by the worker, read after the join
    CEvent finished_;
    CEvent asked_;

    std::mutex questionLock_;
    std::condition_variable answered_;
    Question question_;            // the one that waits; monostate when none
    std::uint64_t questionId_ = 0;  // counts the questions, so a late answer finds its own
    bool questionTaken_ = false;   // AnswerQuestion has it
    std::optional<Answer> answer_;
    bool cancelled_ = false;
};

}  // namespace trv
