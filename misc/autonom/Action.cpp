#include "misc/autonom/Action.h"

#include <cstring>

#include "misc/autonom/KeywordValues.h"

namespace {

const char* const kStates[] = {"NEW", "WAITING", "RUNNING", "ABORTED", "TERMINATED"};
const char* const kStateTexts[] = {"New", "Waiting", "Running", "Aborted", "Terminated"};

// The index + 1 of the word (after the optional prefix) among the keywords,
// 0 when it is none of them.
int Find(const char* text) {
  if (text == nullptr) return 0;
  const char prefix[] = "AA_STATE_";
  if (std::strncmp(text, prefix, sizeof prefix - 1) == 0) text += sizeof prefix - 1;
  for (int i = 0; i < 5; ++i)
    if (std::strcmp(text, kStates[i]) == 0) return i + 1;
  return 0;
}

}  // namespace

CAA_State& CAA_State::operator=(const char* text) {
  value_ = static_cast<EAA_State>(Find(text));
  return *this;
}

void CAA_State::t2s(char* buffer) const {
  const bool known = value_ >= AA_NEW && value_ <= AA_TERMINATED;
  if (buffer == nullptr) return;
  std::strncpy(buffer, known ? kStateTexts[value_ - 1] : "Undefined", 10);
  buffer[10] = '\0';
}

ErrorData CAA_State::read(FILE* file) {
  *this = autonom_keyword::ReadToken(file);
  return value_ != AA_UNDEFINED ? ED_TRUE : ED_FALSE;
}

ErrorData CAA_State::readP(FILE* file, const char* name) {
  if (!autonom_keyword::ReadName(file, name)) return ED_FALSE;
  return read(file);
}
