/*
 * Loads separated text files into a map from column name to the cells by row number, and answers
 * lookups on them. The constructor splits the header and the data lines with the same function and
 * pairs fields with columns by position. On top of that, one function searches a column for a text
 * and another loads a set of tables by name.
 */
#include "dbbmotsim/CsvTable.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/MiscFunctionality.h"

namespace NSAnimCore {

CsvTable::CsvTable(const std::string& path, const std::string& tableName) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::string line;
  if (!std::getline(in, line)) {
    name_ = tableName.empty() ? path : tableName;
    return;
  }
  const std::vector<std::string> header = AC_SplitCsvLine(line);
  // Creates the columns before any row is read, so a file with just a header still reports its
  // column names, with 0 rows. Equal names in the header share one column, in which the later
  // field of a row overwrites the earlier.
  for (const std::string& column : header) columns_[column];
  int row = 0;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = AC_SplitCsvLine(line);
    // Surplus fields are dropped, and a short line leaves its last columns without a cell for that
    // row: under a three-column header, "a,b" stores two cells. The row number advances either
    // way.
    const size_t n = std::min(fields.size(), header.size());
    for (size_t i = 0; i < n; ++i) columns_[header[i]][row] = fields[i];
    ++row;
  }
  name_ = tableName.empty() ? path : tableName;
}

int CsvTable::getNumRows() const {
  if (columns_.empty()) return 0;
  return static_cast<int>(columns_.begin()->second.size());
}

std::string CsvTable::getString(const std::string& column, int row) const {
  const auto c = columns_.find(column);
  if (c == columns_.end()) return std::string();
  const auto cell = c->second.find(row);
  return cell == c->second.end() ? std::string() : cell->second;
}

double CsvTable::getDouble(const std::string& column, int row) const {
  return std::strtod(getString(column, row).c_str(), nullptr);
}

int CsvTable::getInt(const std::string& column, int row) const {
  // strtol with the result clamped into int: atoi's overflow is undefined.
  const long v = std::strtol(getString(column, row).c_str(), nullptr, 10);
  if (v > 2147483647L) return 2147483647;
  // The minimum is written as a subtraction because 2147483648 does not fit a 32-bit type before
  // the minus sign is applied.
  if (v < -2147483647L - 1) return -2147483647 - 1;
  return static_cast<int>(v);
}

std::set<std::string> CsvTable::getColumnNames() const {
  std::set<std::string> names;
  for (const auto& c : columns_) names.insert(c.first);
  return names;
}

}  // namespace NSAnimCore

std::vector<std::string> AC_SplitCsvLine(const std::string& line) {
  // Chosen anew for each line, and quotes have no special meaning: "a;b" gives two fields, while
  // "1,5;2" splits at the comma into "1" and "5;2".
  const char separator = line.find(',') != std::string::npos ? ',' : ';';
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type next = line.find(separator, start);
    if (next == std::string::npos) {
      // The file is opened in binary mode, so a line ending in CR LF still carries its CR here; it
      // is cut off the last field. A trailing separator yields one more, empty field.
      std::string::size_type end = line.find('\r', start);
      if (end == std::string::npos) end = line.find('\n', start);
      if (end == std::string::npos) end = line.size();
      fields.push_back(line.substr(start, end - start));
      break;
    }
    fields.push_back(line.substr(start, next - start));
    start = next + 1;
  }
  for (std::string& f : fields) AC_TrimBlanks(f);
  return fields;
}

int AC_FindCsvRow(const NSAnimCore::CsvTable& table, const std::string& value,
                  const std::string& column) {
  // getString returns an empty text for a missing cell as well, so searching for an empty value
  // would match gaps.
  if (value.empty() || table.getColumnNames().count(column) == 0) return -1;
  const int rows = table.getNumRows();
  for (int r = 0; r < rows; ++r)
    if (table.getString(column, r) == value) return r;
  return -1;
}

std::map<std::string, NSAnimCore::CsvTable> AC_LoadCsvTables(
    const std::string& databasePath, const std::string& extension, const std::string& baseDirectory,
    const std::set<std::string>& tableNames) {
  std::map<std::string, NSAnimCore::CsvTable> tables;
  for (const std::string& name : tableNames) {
    const std::string path =
        AC_EvaluatePath(baseDirectory + databasePath + "\\" + name + "." + extension);
    NSAnimCore::CsvTable table(path, name);
    // A file that could not be opened has no rows either, so callers must expect a requested name
    // to be absent from the result.
    if (table.getNumRows() > 0) tables.emplace(name, std::move(table));
  }
  return tables;
}
