/*
 * Finds a free name by counting up the number in the suffix until the set lacks the candidate. The
 * set is only read, so a caller must insert the result itself before asking for the next name.
 */
#include "misc/CreateUniqueName.h"

#include <cctype>
#include <cstdio>
#include <vector>

std::string createUniqueName(const std::string& name, const std::set<std::string>& names,
                             const std::string& suffix_format) {
  if (names.count(name) == 0) return name;

  // The scan "%s" + suffix format: a word (leading white space skipped),
  // then the suffix with its number right behind it.
  std::string base = name;
  unsigned start = 1;
  std::size_t word_begin = 0;
  while (word_begin < name.size() && std::isspace(static_cast<unsigned char>(name[word_begin])))
    ++word_begin;
  std::size_t word_end = word_begin;
  while (word_end < name.size() && !std::isspace(static_cast<unsigned char>(name[word_end])))
    ++word_end;
  unsigned number = 0;
  // With " (%u)" a taken "Mirror (2)" scans to 2, so 2 is tried first and then "Mirror (3)".
  // "Front Mirror (2)" fails the scan right behind "Front", and the whole name stays the base.
  if (word_end > word_begin &&
      std::sscanf(name.c_str() + word_end, suffix_format.c_str(), &number) == 1) {
    base = name.substr(word_begin, word_end - word_begin);
    start = number;
  }

  std::vector<char> suffix(suffix_format.size() + 32);
  for (unsigned n = start; n <= 99999; ++n) {
    std::snprintf(suffix.data(), suffix.size(), suffix_format.c_str(), n);
    std::string candidate = base + suffix.data();
    if (names.count(candidate) == 0) return candidate;
  }
  return "[GIVING UP]";
}
