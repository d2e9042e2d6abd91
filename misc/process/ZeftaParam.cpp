/*
 * Turns lines of text into records held in a vector, with a map that leads from a percentile to
 * its place there. Both read functions empty the set first, then take each line through the line
 * reader, the tokenizer and the record parser before it is stored. A line whose parse stops early
 * is no error: the values before the stop remain and the record counts if its percentile is among
 * them. Read errors, over-long lines and repeated percentiles throw instead and end the reading.
 */
#include "misc/process/ZeftaParam.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>

#include "misc/process/errors.h"

namespace {

constexpr std::size_t kMaxLine = 1023;
constexpr std::size_t kGrowth = 20;

[[noreturn]] void fail(tZeftaError code, int line) { throw ZeftaError(code, __FILE__, line); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The white-space separated tokens of one line, read in order.
class Tokens {
 public:
  explicit Tokens(const std::string& line) : line_(line) {}

  // The next number: ZEFTAERR_END_OF_LINE when the line has ended,
  // ZEFTAERR_FILE_READ for a token that is not a decimal number, else 0.
  int next(double& value) {
    while (at_ < line_.size() && isBlank(line_[at_])) ++at_;
    if (at_ >= line_.size()) return ZEFTAERR_END_OF_LINE;
    const std::size_t start = at_;
    while (at_ < line_.size() && !isBlank(line_[at_])) ++at_;
    // Both failure codes end the parse of the line, but readPoint treats them differently, so they
    // must stay distinct.
    return parse(line_.data() + start, line_.data() + at_, value) ? 0 : ZEFTAERR_FILE_READ;
  }

 private:
  // [+-] digits [. digits] [e [+-] digits], with at least one digit before
  // the exponent, and finite.
  static bool parse(const char* first, const char* last, double& value) {
    const char* p = first;
    if (p != last && (*p == '+' || *p == '-')) ++p;
    const char* digits = p;
    bool mantissa = false;
    while (p != last && std::isdigit(static_cast<unsigned char>(*p))) ++p, mantissa = true;
    if (p != last && *p == '.') {
      ++p;
      while (p != last && std::isdigit(static_cast<unsigned char>(*p))) ++p, mantissa = true;
    }
    if (!mantissa) return false;
    if (p != last && (*p == 'e' || *p == 'E')) {
      ++p;
      if (p != last && (*p == '+' || *p == '-')) ++p;
      bool exponent = false;
      while (p != last && std::isdigit(static_cast<unsigned char>(*p))) ++p, exponent = true;
      if (!exponent) return false;
    }
    if (p != last) return false;
    double v = 0.0;
    // from_chars does not depend on the locale and accepts no plus sign, so it starts behind the
    // sign. A value outside the range of double, such as 1e999, is refused like a malformed token.
    const auto result = std::from_chars(digits, last, v);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(v)) return false;
    value = *first == '-' ? -v : v;
    return true;
  }

  const std::string& line_;
  std::size_t at_ = 0;
};

// A point of the file: x, z and, when withY, y.  False when parsing the
// line must stop; `point` then holds what is kept (nothing when a token was
// malformed).
bool readPoint(Tokens& tokens, bool withY, t3DPoint& point) {
  point = ZeftaPercParam::getNotSetPoint();
  double x = 0.0, z = 0.0, y = 0.0;
  if (tokens.next(x) != 0) return false;
  point.x = x;
  int rc = tokens.next(z);
  // A line that ends after x keeps the half point, while a malformed z or y drops the whole point.
  // So "50 10 1 2" keeps x 1 and z 2 of point 0, but "50 10 1 2 abc" leaves that point not set.
  if (rc == ZEFTAERR_FILE_READ) point = ZeftaPercParam::getNotSetPoint();
  if (rc != 0) return false;
  point.z = z;
  if (!withY) return true;
  rc = tokens.next(y);
  if (rc == ZEFTAERR_FILE_READ) point = ZeftaPercParam::getNotSetPoint();
  if (rc != 0) return false;
  point.y = y;
  return true;
}

}  // namespace

bool ZeftaParam::getNextDataLine(std::istream& in, std::string& line) {
  for (;;) {
    line.clear();
    bool ended = false;
    // The length is checked while reading, so a stream without line ends cannot grow the buffer
    // without limit. 1023 characters and a carriage return pass; one more character before the
    // line feed throws.
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
      if (c == '\n') {
        ended = true;
        break;
      }
      line.push_back(static_cast<char>(c));
      // One carriage return may still belong to the line end.
      if (line.size() > kMaxLine + 1 || (line.size() == kMaxLine + 1 && line.back() != '\r'))
        fail(ZEFTAERR_FILE_READ, __LINE__);
    }
    // get() reports a read error and the end of the data alike; only bad() tells them apart.
    if (in.bad()) fail(ZEFTAERR_FILE_READ, __LINE__);
    if (!ended) return false;  // the end; text without a line end is not read
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t first = 0, last = line.size();
    while (first < last && isBlank(line[first])) ++first;
    while (last > first && isBlank(line[last - 1])) --last;
    if (first == last) continue;
    line = line.substr(first, last - first);
    return true;
  }
}

bool ZeftaParam::getPositionData(const std::string& line, ZeftaPercParam& record) {
  record = ZeftaPercParam();
  Tokens tokens(line);
  double value = 0.0;
  // A number equal to -9999.0 is not stored but still returns true, so the numbers after it keep
  // their places. Only a missing or malformed token stops the chain below, whose order is the
  // column order of the file.
  const auto scalar = [&](auto store) {
    if (tokens.next(value) != 0) return false;
    if (ZeftaPercParam::isSet(value)) store(value);
    return true;
  };
  const auto point = [&](ZeftaPercParam::PointType type, bool withY) {
    t3DPoint p{};
    const bool more = readPoint(tokens, withY, p);
    if (ZeftaPercParam::isOneSet(p)) record.setPoint(type, p);
    return more;
  };
  const auto angle = [&](ZeftaPercParam::AngleType type) {
    return scalar([&](double v) { record.setAngle(type, v); });
  };
  (void)(scalar([&](double v) { record.setPercentile(v); }) && angle(ZeftaPercParam::ANGLE_0) &&
         point(ZeftaPercParam::GHZ_POINT, true) && point(ZeftaPercParam::RIGHT_HEEL_POINT, true) &&
         angle(ZeftaPercParam::ANGLE_1) && point(ZeftaPercParam::LEFT_HEEL_POINT, true) &&
         angle(ZeftaPercParam::ANGLE_2) && point(ZeftaPercParam::RIGHT_BOF_POINT, true) &&
         point(ZeftaPercParam::LEFT_BOF_POINT, true) &&
         point(ZeftaPercParam::RIGHT_GRASP_POINT, true) &&
         point(ZeftaPercParam::LEFT_GRASP_POINT, true) && point(ZeftaPercParam::GAUM_POINT, false));
  // A heading such as "Percentile 50" fails at its first token and leaves the percentile not set,
  // which makes the caller skip the line.
  return ZeftaPercParam::isSet(record.getPercentile());
}

void ZeftaParam::addPercParam(const ZeftaPercParam& record) {
  if (!ZeftaPercParam::isSet(record.getPercentile())) fail(ZEFTAERR_PERCENTILE, __LINE__);
  if (index_.count(record.getPercentile())) fail(ZEFTAERR_DUPLICATE_PERCENTILE, __LINE__);
  // Room is made before the index entry is added, so the push_back after it needs no reallocation
  // that could fail and leave an entry without a record.
  if (records_.size() == records_.capacity()) records_.reserve(records_.size() + kGrowth);
  // The index stores positions, not pointers, and so stays valid when the vector moves its records
  // or the whole set is copied.
  index_.emplace(record.getPercentile(), static_cast<int>(records_.size()));
  records_.push_back(record);
}

void ZeftaParam::readFromStream(std::istream& in) {
  clear();
  std::string line;
  ZeftaPercParam record;
  while (getNextDataLine(in, line))
    if (getPositionData(line, record)) addPercParam(record);
}

void ZeftaParam::readFromFile(const std::string& path) {
  // Clearing comes before the open, so a file that cannot be opened leaves the set empty, not with
  // its former records.
  clear();
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) fail(ZEFTAERR_FILE_OPEN, __LINE__);
  readFromStream(in);
}

// The key must equal the stored double exactly. The reference points into the vector and ends with
// the next read or clear.
const ZeftaPercParam& ZeftaParam::getPositionData(double percentile) const {
  const auto it = index_.find(percentile);
  if (it == index_.end()) fail(ZEFTAERR_PERCENTILE, __LINE__);
  return records_[static_cast<std::size_t>(it->second)];
}

std::vector<double> ZeftaParam::getFullDefPerc() const {
  std::vector<double> percentiles;
  for (const auto& r : records_)
    if (r.isFullDefined()) percentiles.push_back(r.getPercentile());
  return percentiles;
}

void ZeftaParam::clear() {
  records_.clear();
  records_.shrink_to_fit();
  index_.clear();
}
