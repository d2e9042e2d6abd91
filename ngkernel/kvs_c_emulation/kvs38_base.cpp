/*
 * Reads the text lines and big-endian binary values of the data sets from a stream. Text goes
 * through readLine, which readDataLine repeats until it meets a data line or the end. The plain
 * binary readers leave a short read in the stream's state for the caller to check; the two expect
 * methods check it themselves and raise.
 */
#include "ngkernel/kvs_c_emulation/kvs38_base.h"

#include <cstring>

#include "ngkernel/flat_interface/kvs_error.h"

using NSKorvel::NSInterface::InterfaceException;

const char* const Kvs38Base::kAtEndOfFile = "--- at end of file ---";

std::string Kvs38Base::readLine(std::istream& in, bool* complete) {
  std::string line;
  // getline also succeeds on a last line without line end, but then sets eof, which tells the two
  // cases apart.
  const bool whole = static_cast<bool>(std::getline(in, line)) && !in.eof();
  if (complete) *complete = whole;
  if (!whole) {
    // Nothing, or a last line without line end: read as empty.
    return std::string();
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool Kvs38Base::isCommentLine(const std::string& line) {
  if (line.empty() || line[0] == '*') return true;
  // Only blanks count here; a line holding a tab is data.
  return line.find_first_not_of(' ') == std::string::npos;
}

std::string Kvs38Base::readDataLine(std::istream& in) {
  for (;;) {
    bool complete = false;
    const std::string line = readLine(in, &complete);
    // Must come before the comment test: an incomplete line reads as empty, would pass as a
    // comment, and the loop would never end.
    if (!complete) return kAtEndOfFile;
    if (!isCommentLine(line)) return line;
  }
}

std::string Kvs38Base::trimRight(const std::string& line) {
  const std::size_t end = line.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

std::int32_t Kvs38Base::swapInt(const unsigned char bytes[4]) {
  // Widening to unsigned first keeps a high byte of 0x80 or more out of a signed shift. Bytes 0,
  // 0, 1, 2 give 258.
  const std::uint32_t value = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
                              (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
  return static_cast<std::int32_t>(value);
}

double Kvs38Base::swapDouble(const unsigned char bytes[8]) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | bytes[i];
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::int32_t Kvs38Base::readInt(std::istream& in) {
  unsigned char bytes[4] = {0, 0, 0, 0};
  in.read(reinterpret_cast<char*>(bytes), 4);
  return swapInt(bytes);
}

double Kvs38Base::readDouble(std::istream& in) {
  unsigned char bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  in.read(reinterpret_cast<char*>(bytes), 8);
  return swapDouble(bytes);
}

std::string Kvs38Base::readChars(std::istream& in, std::size_t count) {
  std::string text(count, ' ');
  if (count > 0) in.read(&text[0], static_cast<std::streamsize>(count));
  return text;
}

void Kvs38Base::expectInt(std::istream& in, std::int32_t expected) {
  const std::int32_t value = readInt(in);
  // Checked before the value, so that a truncated file is reported as a failed read and not as a
  // wrong format.
  if (!in) KVS_RAISE("Kvs38Base", InterfaceException::READ_FILE_FAILED);
  if (value != expected) KVS_RAISE("Kvs38Base", InterfaceException::NOT_KVS_38_FORMAT);
}

std::int32_t Kvs38Base::expectTrailingInt(std::istream& in, std::int32_t expected) {
  const std::int32_t value = readInt(in);
  if (!in) KVS_RAISE("Kvs38Base", InterfaceException::READ_FILE_FAILED);
  if (value != expected) KVS_RAISE("Kvs38Base", InterfaceException::NOT_KVS_38_FORMAT);
  return value;
}

void Kvs38ModFlag::checkGender() const {
  // Several flags of a group may be set at once; only none at all raises.
  if (!man && !woman && !child) KVS_RAISE("Kvs38ModFlag", InterfaceException::NO_MAPPING);
}
void Kvs38ModFlag::checkHandModel() const {
  if (!simpleHands && !detailedHands) KVS_RAISE("Kvs38ModFlag", InterfaceException::NO_MAPPING);
}
void Kvs38ModFlag::checkShoeModel() const {
  if (!noShoes && !shoeModel1 && !shoeModel2) {
    KVS_RAISE("Kvs38ModFlag", InterfaceException::NO_MAPPING);
  }
}
