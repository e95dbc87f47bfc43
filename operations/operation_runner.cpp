/*
 * Runs a long operation on a worker thread of its own and carries its questions across to a front
 * end's thread. The worker's Ask puts a question under questionLock_, sets asked_ and blocks on
 * answered_. The front end, woken by asked_, calls AnswerQuestion, which asks the answerer outside
 * the lock and stores the answer. Cancel sets cancelled_ under the same lock, so a waiting or
 * later Ask returns its onCancel answer. finished_ tells that the run ended, and Join then returns
 * Run's result.
 */
#include "operations/operation_runner.h"

namespace trv {

COperationRunner::COperationRunner(CLongRunOperation& operation, IOperationQuestions* answerer)
    : operation_(operation), answerer_(answerer) {
    // Only with an answerer does the runner put itself between the operation and its questions.
    if (answerer_) operation_.SetQuestions(this);
}

COperationRunner::~COperationRunner() {
    if (!worker_.joinable()) return;
    // Cancel comes before the join so that a worker blocked in Ask wakes with the cancel answer
    // instead of waiting on a front end that is going away.
    Cancel();
    worker_.join();
}

void COperationRunner::Start() {
    worker_ = std::thread([this] {
        completed_ = operation_.Run(nullptr);
        operation_.RunEnded();
        // Set last, after completed_ is written, so a front end that sees it can Join and read the
        // result at once.
        finished_.Set();
    });
}

void COperationRunner::Cancel() {
    operation_.Cancel();
    {
        std::lock_guard guard(questionLock_);
        // Written under the lock that Ask's wait uses, so the wait cannot check its predicate and
        // then sleep past the cancel.
        cancelled_ = true;
    }
    answered_.notify_all();
}

bool COperationRunner::Join() {
    if (worker_.joinable()) worker_.join();
    return completed_;
}

void COperationRunner::AnswerQuestion() {
    Question question;
    std::uint64_t id = 0;
    {
        std::lock_guard guard(questionLock_);
        // No question, or one another call already took: repeated wakeups on asked_ reach the
        // answerer once per question.
        if (std::holds_alternative<std::monostate>(question_) || questionTaken_) return;
        question = question_;
        id = questionId_;
        questionTaken_ = true;
        asked_.Reset();
    }
    // Outside the lock: a dialog may take its time, and a cancel must answer meanwhile.
    const Answer answer = std::holds_alternative<SExistingFileQuestion>(question)
                              ? Answer(answerer_->AskExistingFile(std::get<SExistingFileQuestion>(question)))
                              : Answer(answerer_->AskLocalError(std::get<SLocalErrorQuestion>(question)));
    {
        std::lock_guard guard(questionLock_);
        // A cancel may have answered it already, and the worker asked the next one since.
        if (id != questionId_ || answer_) return;
        answer_ = answer;
    }
    answered_.notify_all();
}

COperationRunner::Answer COperationRunner::Ask(Question question, Answer onCancel) {
    std::unique_lock guard(questionLock_);
    if (cancelled_) return onCancel;
    question_ = std::move(question);
    // Each question gets a new id; an AnswerQuestion that took id 3 and finds 4 here drops its
    // answer.
    ++questionId_;
    questionTaken_ = false;
    answer_.reset();
    asked_.Set();
    answered_.wait(guard, [this] { return answer_.has_value() || cancelled_; });
    question_ = std::monostate();
    asked_.Reset();
    // An answer wins over a cancel that came with it; with no answer the caller's cancel value is
    // returned.
    return answer_ ? *answer_ : onCancel;
}

EExistingFileAnswer COperationRunner::AskExistingFile(const SExistingFileQuestion& question) {
    // The variant holds this alternative because AnswerQuestion answers an SExistingFileQuestion
    // through AskExistingFile.
    return std::get<EExistingFileAnswer>(Ask(question, kCancelExistingFile));
}

ELocalErrorAnswer COperationRunner::AskLocalError(const SLocalErrorQuestion& question) {
    return std::get<ELocalErrorAnswer>(Ask(question, kCancelLocalError));
}

bool COperationRunner::RunUntil(const CEvent& interrupt, const std::function<void()>& whileRunning,
                                std::chrono::milliseconds period) {
    Start();
    const CEvent* events[] = {&interrupt, &finished_, &asked_};
    const std::chrono::milliseconds wait = whileRunning ? period : std::chrono::milliseconds(-1);
    int which = -1;
    for (;;) {
        // Index into events (0 interrupt, 1 finished, 2 question); a negative index is taken as
        // the period having elapsed.
        which = WaitForAnyEvent(events, wait);
        if (which < 0) {
            whileRunning();
        } else if (which == 2) {
            AnswerQuestion();
        } else {
            break;
        }
    }
    // Here which is 0 or 1; only an interrupt cancels, and the result is false for it whatever
    // completed_ holds.
    if (which == 0) Cancel();
    Join();
    return which != 0;
}

}  // namespace trv
