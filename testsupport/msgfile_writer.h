// Test helper: builds message files in the layout the message lookup reads
// (see base/msgfile.h), so that tests need no shipped binary file.
#ifndef KORVEL_TESTSUPPORT_MSGFILE_WRITER_H
#define KORVEL_TESTSUPPORT_MSGFILE_WRITER_H

#include <array>
#include <map>
#include <string>
#include <vector>

namespace korvel_test {

struct MsgSpec {
  struct Message {
    std::string name;
    // Language index -> identification, text, explanation (expressions).
    std::map<int, std::array<std::string, 3>> records;
  };
  struct Variable {
    std::string name;
    std::map<int, std::string> values;  // language index -> expression
  };
  struct Facility {
    unsigned number = 0;
    std::string name;
    std::string description;  // expression, may be empty
    std::vector<Message> messages;
    std::vector<Variable> variables;
  };
  std::vector<std::string> languages;
  std::vector<Facility> facilities;
};

// The file's bytes.  Index blocks hold a balanced search tree with its root
// first; names must be unique within a facility's index.
std::string BuildMessageFile(const MsgSpec& spec);

// A quoted-string expression standing for `text` ("" for quotes, %% for %).
std::string MsgQuote(const std::string& text);

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_MSGFILE_WRITER_H
