// Plain text tables of the motion database: a header line of column names,
// then one data row per line, fields split at commas (or at semicolons in a
// line without a comma) and trimmed of blanks.  Tables are only read.
#ifndef KORVEL_DBBMOTSIM_CSVTABLE_H
#define KORVEL_DBBMOTSIM_CSVTABLE_H

#include <map>
#include <set>
#include <string>
#include <vector>

namespace NSAnimCore {

class CsvTable {
 public:
  CsvTable() = default;
  // Reads the file; the name is tableName, or the path when that is empty.
  // A file that cannot be opened gives a table without columns and an empty
  // name.
  CsvTable(const std::string& path, const std::string& tableName);

  // The number of cells of the column whose name sorts first (0 without
  // columns).
  int getNumRows() const;
  // The cell; empty when the column or the cell does not exist.
  std::string getString(const std::string& column, int row) const;
  // The cell converted as strtod / atoi do (0 without a number).
  double getDouble(const std::string& column, int row) const;
  int getInt(const std::string& column, int row) const;
  std::set<std::string> getColumnNames() const;
  const std::string& getName() const { return name_; }

 private:
  std::map<std::string, std::map<int, std::string>> columns_;
  std::string name_;
};

}  // namespace NSAnimCore

// The fields of one line by the splitting rule above.
std::vector<std::string> AC_SplitCsvLine(const std::string& line);

// The first row whose cell in the column equals value exactly; -1 for an
// empty value, a missing column or no such row.
int AC_FindCsvRow(const NSAnimCore::CsvTable& table, const std::string& value,
                  const std::string& column);

// Loads base directory + database path + "\" + name + "." + extension for
// each name (through AC_EvaluatePath); tables without rows are left out.
std::map<std::string, NSAnimCore::CsvTable> AC_LoadCsvTables(
    const std::string& databasePath, const std::string& extension, const std::string& baseDirectory,
    const std::set<std::string>& tableNames);

#endif  // KORVEL_DBBMOTSIM_CSVTABLE_H
