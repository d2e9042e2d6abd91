/*
 * Loads a text file of separated values into rows of trimmed cells once, in the constructor, and
 * answers later queries from memory. Text lookups go through cell(), which turns a position
 * outside the table into null and so into an empty string; the number, point and emptiness queries
 * build on that text and convert it anew at each call. findContent and the output operator walk
 * the stored rows directly, bounded by nrRows_.
 */
#include "base/CSVFileReader.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

std::string TrimCell(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  std::string cell = b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(" \t") - b + 1);
  // Cuts at the first line-end character left inside, so a stray carriage return drops what
  // follows it: "a\rb" gives "a".
  const size_t cut = cell.find_first_of("\r\n");
  if (cut != std::string::npos) cell.erase(cut);
  return cell;
}

std::vector<std::string> SplitLine(const std::string& line) {
  // A semicolon anywhere in the line makes its commas ordinary characters: "1,5;2" gives "1,5" and
  // "2", while "1,5" alone gives "1" and "5".
  const char sep = line.find(';') != std::string::npos ? ';' : ',';
  std::vector<std::string> cells;
  size_t start = 0;
  for (;;) {
    const size_t end = line.find(sep, start);
    if (end == std::string::npos) {
      if (start < line.size()) cells.push_back(TrimCell(line.substr(start)));
      break;
    }
    cells.push_back(TrimCell(line.substr(start, end - start)));
    start = end + 1;
  }
  return cells;
}

double ToDouble(std::string text) {
  // A comma can only arrive here from a line split at semicolons. Just the first one is changed
  // and strtod stops where the number ends, so "1,5" gives 1.5 and "1,234,5" gives 1.234.
  const size_t comma = text.find(',');
  if (comma != std::string::npos) text[comma] = '.';
  return std::strtod(text.c_str(), nullptr);
}

// The whole text is one decimal number (white space around it allowed).
bool IsNumber(const std::string& text) {
  const char* begin = text.c_str();
  while (std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  if (!*begin) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(begin, &end);
  // Overflow to infinity and the words strtod accepts for infinity and NaN do not count as
  // numbers.
  if (end == begin || !std::isfinite(v)) return false;
  while (std::isspace(static_cast<unsigned char>(*end))) ++end;
  return end == text.c_str() + text.size();
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

CSVFileReader::CSVFileReader(const std::string& filename) {
  std::ifstream in(filename, std::ios::binary);
  if (!in) return;
  std::string line;
  while (std::getline(in, line)) {
    // Lines end in LF or CRLF alike.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rows_.push_back(SplitLine(line));
    nrColumns_ = std::max(nrColumns_, static_cast<int>(rows_.back().size()));
  }
  // Only the count shrinks: the blank rows at the end stay in rows_, where getNrColumns(row) still
  // sees them but cell() does not. Blank rows between filled ones are kept, so row r is line r of
  // the file, counted from 0.
  int rows = static_cast<int>(rows_.size());
  while (rows > 0) {
    const auto& r = rows_[static_cast<size_t>(rows - 1)];
    if (!(r.empty() || (r.size() == 1 && r[0].empty()))) break;
    --rows;
  }
  nrRows_ = rows;
  filename_ = filename;
}

int CSVFileReader::getNrColumns(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return 0;
  return static_cast<int>(rows_[static_cast<size_t>(row)].size());
}

const std::string* CSVFileReader::cell(int row, int column) const {
  if (row < 0 || row >= nrRows_ || column < 0) return nullptr;
  const auto& r = rows_[static_cast<size_t>(row)];
  if (column >= static_cast<int>(r.size())) return nullptr;
  return &r[static_cast<size_t>(column)];
}

std::string CSVFileReader::getAsString(int row, int column) const {
  const std::string* c = cell(row, column);
  return c ? *c : std::string();
}

double CSVFileReader::getAsDouble(int row, int column) const {
  return ToDouble(getAsString(row, column));
}

int CSVFileReader::getAsInt(int row, int column) const {
  const long v = std::strtol(getAsString(row, column).c_str(), nullptr, 10);
  // Clamps instead of wrapping where long is wider than int: "3000000000" gives 2147483647.
  return static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, v)));
}

t3DPoint CSVFileReader::getAsPoint(int row, int column) const {
  return t3DPoint{getAsDouble(row, column), getAsDouble(row, column + 1),
                  getAsDouble(row, column + 2)};
}

t3DVector CSVFileReader::getAsVector(int row, int column) const { return getAsPoint(row, column); }

bool CSVFileReader::isANumber(int row, int column) const {
  return IsNumber(getAsString(row, column));
}

bool CSVFileReader::isEmpty(int row, int column) const { return getAsString(row, column).empty(); }

std::set<std::pair<int, int>> CSVFileReader::findContent(const std::string& text,
                                                         bool without_case) const {
  std::set<std::pair<int, int>> found;
  const std::string wanted = without_case ? Upper(text) : text;
  for (int r = 0; r < nrRows_; ++r) {
    const auto& row = rows_[static_cast<size_t>(r)];
    for (size_t c = 0; c < row.size(); ++c) {
      // Whole cells are compared, so "ab" does not match "abc".
      if ((without_case ? Upper(row[c]) : row[c]) == wanted) found.insert({r, static_cast<int>(c)});
    }
  }
  return found;
}

std::ostream& operator<<(std::ostream& out, const CSVFileReader& reader) {
  out << "filename of table ='" << reader.filename_ << "'" << std::endl;
  out << "nrRows = " << reader.nrRows_ << ", nrColumns = " << reader.nrColumns_ << std::endl;
  for (int r = 0; r < reader.nrRows_; ++r) {
    for (const std::string& c : reader.rows_[static_cast<size_t>(r)]) out << "'" << c << "' ";
    out << std::endl;
  }
  return out;
}
