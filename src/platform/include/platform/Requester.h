// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace platform {

// A question and its answers, by index. Return takes `defaultAnswer`; Escape and the close button
// `escapeAnswer`; where no one can answer, `noOneAnswer` is taken without asking.
struct Question {
    std::string title;
    std::string text;
    std::vector<std::string> answers;
    std::size_t defaultAnswer = 0;
    std::size_t escapeAnswer = 0;
    std::size_t noOneAnswer = 0;
};

// The answer to a question: the index of the one taken, and whether it was taken for no one,
// because no one could answer.
struct Answer {
    std::size_t index = 0;
    bool noOne = false;
};

// Asks the user a question with a row of answers and returns the index of
// the one chosen, or tells something. Passed in, so that tests can answer.
class Requester {
  public:
    virtual ~Requester() = default;
    virtual std::size_t ask(const std::string& title, const std::string& text,
                            const std::vector<std::string>& answers,
                            std::size_t answerWhenNoOneCanAnswer) = 0;
    // Tells the user something that needs no answer.
    virtual void tell(const std::string& title, const std::string& text) = 0;
};

}  // namespace platform
