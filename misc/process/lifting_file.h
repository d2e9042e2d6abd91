// Shared pieces of the lifting assessments' parameter files: numbers in the
// classic format, the keyword token reader, and writing through a
// temporary file beside the target.
#ifndef KORVEL_MISC_PROCESS_LIFTING_FILE_H
#define KORVEL_MISC_PROCESS_LIFTING_FILE_H

#include <string>

namespace lifting_file {

// The default stream form (six significant digits) in the "C" locale.
std::string Number(double value);

// One token of the configuration tokenizer.
struct Token {
  int kind = 0;  // CfgTokenKind
  std::string text;
  double number = 0.0;
};

// The tokenizer's input, closed when the reader goes.
class Reader {
 public:
  // False when the file cannot be opened.
  bool open(const std::string& file);
  ~Reader();
  Token next();

 private:
  bool open_ = false;
};

// The integer part of value into out; false when it does not fit an int
// (or is not a number).
bool IntegerPart(double value, int& out);

// Writes text into a temporary file beside `file` and renames it over the
// file.  0 success, 1 the temporary file cannot be created, 2 writing or
// renaming failed (the old file is left as it was).
int WriteReplacing(const std::string& file, const std::string& text);

}  // namespace lifting_file

#endif  // KORVEL_MISC_PROCESS_LIFTING_FILE_H
