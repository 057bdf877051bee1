#pragma once

#include <string>
#include <vector>

namespace platform {

// Asks the user a question with a row of answers and returns the index of
// the one chosen. Passed in, so that tests can answer.
class Requester {
  public:
    virtual ~Requester() = default;
    virtual std::size_t ask(const std::string& title, const std::string& text,
                            const std::vector<std::string>& answers,
                            std::size_t answerWhenNoOneCanAnswer) = 0;
};

}  // namespace platform
