#pragma once
// Answers to an operation's questions given by the test, called where the operation asks (an
// operation run without a runner asks on its own thread).

#include <functional>

#include "operations/operation_questions.h"

namespace trv::test {

class ScriptedQuestions : public IOperationQuestions {
public:
    std::function<EExistingFileAnswer(const SExistingFileQuestion&)> existingFile;
    std::function<ELocalErrorAnswer(const SLocalErrorQuestion&)> localError;

    EExistingFileAnswer AskExistingFile(const SExistingFileQuestion& question) override {
        return existingFile(question);
    }
    ELocalErrorAnswer AskLocalError(const SLocalErrorQuestion& question) override {
        return localError(question);
    }
};

}  // namespace trv::test
