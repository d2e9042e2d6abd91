// The first words of a fuzz input, split at blanks: command lines and
// argument vectors built from arbitrary text.
#ifndef KORVEL_FUZZ_FUZZ_WORDS_H
#define KORVEL_FUZZ_FUZZ_WORDS_H

#include <cstddef>
#include <string>
#include <vector>

namespace fuzz_support {

// At most 40 words of `text`, in order.
inline std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (words.size() < 40) {
    const std::size_t start = text.find_first_not_of(' ', pos);
    if (start == std::string::npos) break;
    const std::size_t end = text.find(' ', start);
    words.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    pos = end;
  }
  return words;
}

}  // namespace fuzz_support

#endif  // KORVEL_FUZZ_FUZZ_WORDS_H
