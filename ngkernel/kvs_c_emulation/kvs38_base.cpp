#include "ngkernel/kvs_c_emulation/kvs38_base.h"

#include "ngkernel/flat_interface/kvs_error.h"

using NSKorvel::NSInterface::InterfaceException;

const char* const Kvs38Base::kAtEndOfFile = "--- at end of file ---";

std::string Kvs38Base::readLine(std::istream& in, bool* complete) {
  std::string line;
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
  return line.find_first_not_of(' ') == std::string::npos;
}

std::string Kvs38Base::readDataLine(std::istream& in) {
  for (;;) {
    bool complete = false;
    const std::string line = readLine(in, &complete);
    if (!complete) return kAtEndOfFile;
    if (!isCommentLine(line)) return line;
  }
}

std::string Kvs38Base::trimRight(const std::string& line) {
  const std::size_t end = line.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

void Kvs38ModFlag::checkGender() const {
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
