// What every reader of the version-3.8 data sets stands on: line reading
// with comment lines, and the flags that describe a data set's legacy
// model.
#ifndef KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_BASE_H
#define KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_BASE_H

#include <cstdint>
#include <istream>
#include <string>

class Kvs38Base {
 public:
  // The text "readDataLine" gives at the end of the stream.
  static const char* const kAtEndOfFile;

  // One text line without its line end (one carriage return before it is
  // removed).  A last line without line end reads as empty; `complete`
  // (may be null) tells whether a whole line ended by a line end was read.
  static std::string readLine(std::istream& in, bool* complete = nullptr);
  // An empty line, a line of blanks only, or one starting with "*".
  static bool isCommentLine(const std::string& line);
  // The next line that is not a comment line, or kAtEndOfFile when the
  // stream ends first.
  static std::string readDataLine(std::istream& in);
  // The line without its trailing blanks.
  static std::string trimRight(const std::string& line);

  // Binary records: a 32-bit big-endian byte count, the payload, the same
  // count again.  Integers are 32-bit big-endian, doubles big-endian IEEE
  // (high word first).
  //
  // Four bytes as a big-endian integer; a short read fails the stream (and
  // throws when the stream's exceptions are on).
  static std::int32_t readInt(std::istream& in);
  // Eight bytes as a big-endian double.
  static double readDouble(std::istream& in);
  // Host-order integer of four big-endian bytes.
  static std::int32_t swapInt(const unsigned char bytes[4]);
  // Host-order double of eight big-endian bytes (high word first).
  static double swapDouble(const unsigned char bytes[8]);
  // Reads the byte count that opens a record; InterfaceException 90060
  // when it differs from `expected`.
  static void expectInt(std::istream& in, std::int32_t expected);
  // The same for the byte count that closes a record; returns it.
  static std::int32_t expectTrailingInt(std::istream& in, std::int32_t expected);
  // `count` bytes as text (a short read fails the stream).
  static std::string readChars(std::istream& in, std::size_t count);
};

// The legacy model of a data set; all false when created.
struct Kvs38ModFlag {
  bool man = false;
  bool woman = false;
  bool child = false;
  bool simpleHands = false;
  bool detailedHands = false;
  bool noShoes = false;
  bool shoeModel1 = false;  // "Pelko"
  bool shoeModel2 = false;  // "DIN"

  // Each raises InterfaceException 90070 when no flag of its group is set.
  void checkGender() const;
  void checkHandModel() const;
  void checkShoeModel() const;
};

#endif  // KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_BASE_H
