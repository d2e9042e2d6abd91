/*
 * Judges from its first ten lines whether a file is numbered the way its format demands. Check
 * owns the unit and the result, while each entry point passes a lambda that tests one line and
 * remembers the previous number. The first nonzero code ends the reading, but the unit is still
 * closed, and a failed close replaces that code.
 */
#include "geom/vda/numbering_check.h"

#include <string>

#include "base/ftnfile.h"
#include "geom/vda/vftio.h"

namespace {

bool Digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The number in `field` (blanks around it allowed): 0, or the check's code.
int FieldNumber(const std::string& field, std::size_t longest, int& number) {
  const std::size_t last = field.find_last_not_of(' ');
  // Leading blanks count towards the length: with longest 8 the number must end by column 80, and
  // the rest of the field must be blank.
  if (last == std::string::npos || last + 1 > longest) return 10;
  const std::size_t first = field.find_first_not_of(' ');
  const std::string digits = field.substr(first, last - first + 1);
  if (!Digits(digits)) return 10;
  return VftReadInt(digits, number) ? 0 : 20;
}

// The common frame: open, read up to ten records through `test`, close.
template <class Test>
void Check(const char* path, ftnlen pathLength, int* result, int* reserved, Test test) {
  *result = 0;
  if (reserved != nullptr) *reserved = 0;
  int unit = 30, err = 0;
  trfrun(&unit, &err);
  if (err != 0) {
    *result = 1;
    return;
  }
  int recl = 0, formsel = 1, mode = 4, statsel = 1, unused = 0;
  txopen(&unit, path, pathLength, &recl, &formsel, &mode, &statsel, &unused, &err);
  if (err != 0) {
    *result = 1;
    return;
  }
  int tested = 0;
  bool emptyAtFirst = false;
  for (int record = 1; record <= 10; ++record) {
    std::string line;
    const int got = VftReadLine(unit, 96, line);
    if (got == VFTIO_END) {
      emptyAtFirst = record == 1;
      break;
    }
    if (got != VFTIO_OK) {
      *result = 2;
      break;
    }
    const int code = test(line, record);
    ++tested;
    if (code != 0) {
      *result = code;
      break;
    }
  }
  int keep = 1;
  txclos(&unit, &keep, &err);
  if (err != 0) *result = 3;
  // A short file is reported only when no other code is set.
  if (*result == 0 && tested < 10) *result = emptyAtFirst ? 4 : 5;
}

}  // namespace

extern "C" void checkVdaFsNumbering(const char* path, ftnlen pathLength, int* result,
                                    int* reserved) {
  int previous = 0;
  Check(path, pathLength, result, reserved, [&](const std::string& line, int record) {
    int number = 0;
    // Needs a line of at least 72 characters, or substr throws.
    if (int code = FieldNumber(line.substr(72, 24), 8, number)) return code;
    if (record > 1 && number <= previous) return 30;
    previous = number;
    return 0;
  });
}

extern "C" void checkIgesNumbering(const char* path, ftnlen pathLength, int* result,
                                   int* reserved) {
  char letter = ' ';
  int previous = 0;
  Check(path, pathLength, result, reserved, [&](const std::string& line, int) {
    const char section = line[72];
    if (std::string("BCSGDPT").find(section) == std::string::npos) return 10;
    int number = 0;
    if (int code = FieldNumber(line.substr(73, 23), 7, number)) return code;
    // A blank letter means no number to compare with, so the line is accepted and becomes the new
    // start.
    if (letter == ' ' || (section == letter && number > previous)) {
      letter = section;
      previous = number;
    } else if (section == letter) {
      return 30;
    } else {
      // Numbers restart with a section, so the old one must not be held against it: after S 3, G 1
      // passes and the following line sets the new start.
      letter = ' ';
      previous = 0;
    }
    return 0;
  });
}
