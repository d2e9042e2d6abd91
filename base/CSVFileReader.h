// Reader of table files of separated values.
//
// The whole file is read into memory at construction.  Rows are the lines of
// the file; the separator is decided per line: ";" when the line holds a
// semicolon, else ",".  The text behind the last separator is one more cell
// unless it is empty, so "a;b;" has two cells and an empty line none.  Cells
// are trimmed of blanks and tabs; there is no quoting: quotes are ordinary
// characters.  Rows may have different numbers of cells.  Trailing rows with
// no cell or one empty cell are outside the table.
#ifndef KORVEL_BASE_CSVFILEREADER_H
#define KORVEL_BASE_CSVFILEREADER_H

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/geomtypes.h"

class CSVFileReader {
 public:
  // Reads the file; one that cannot be opened gives an empty table with an
  // empty file name.
  explicit CSVFileReader(const std::string& filename);

  int getNrRows() const { return nrRows_; }
  // The largest number of cells of a row.
  int getNrColumns() const { return nrColumns_; }
  // The number of cells of `row` (0 outside the row vector).
  int getNrColumns(int row) const;
  const std::string& getFilename() const { return filename_; }

  // The cell's text; empty outside the table.
  std::string getAsString(int row, int column) const;
  // The cell as a decimal number, its first "," read as "."; 0 when nothing
  // fits.
  double getAsDouble(int row, int column) const;
  // The cell as a decimal integer (leading part; 0 when nothing fits).
  int getAsInt(int row, int column) const;
  // x, y, z from the cells column, column + 1, column + 2 of the row.
  t3DPoint getAsPoint(int row, int column) const;
  t3DVector getAsVector(int row, int column) const;
  // True when the whole cell is a number (no comma replacement).
  bool isANumber(int row, int column) const;
  // True when the cell's text is empty (also outside the table).
  bool isEmpty(int row, int column) const;
  // The (row, column) pairs of the cells equal to `text`, exactly or, with
  // without_case, compared in upper case.
  std::set<std::pair<int, int>> findContent(const std::string& text, bool without_case) const;

  friend std::ostream& operator<<(std::ostream& out, const CSVFileReader& reader);

 private:
  const std::string* cell(int row, int column) const;

  std::vector<std::vector<std::string>> rows_;
  int nrRows_ = 0;
  int nrColumns_ = 0;
  std::string filename_;
};

std::ostream& operator<<(std::ostream& out, const CSVFileReader& reader);

// Plain function interface on one current table per process.

// 1 when a table was read (a current one is released first); 0 when the file
// cannot be opened for reading (the current table stays).
int CSVFileReader_load(const char* filename);
// 1 after releasing the current table, 0 when there is none.
int CSVFileReader_unload();
// As the class; 0 (0.0, the origin) without a current table.
int CSVFileReader_getNrRows();
int CSVFileReader_getMaxNrColumns();
int CSVFileReader_getNrColumns(int row);
int CSVFileReader_getAsInt(int row, int column);
int CSVFileReader_isEmpty(int row, int column);
double CSVFileReader_getAsDouble(int row, int column);
t3DPoint CSVFileReader_getAsPoint(int row, int column);
// A new string (tracked allocation, released with MemFreeF2/StrFreeF2), null
// for an empty cell or without a table.
char* CSVFileReader_getAsString(int row, int column);
// The current table's file name (valid until it is released), or null.
const char* CSVFileReader_getFilename();
// Writes the table and one more line end to standard output.
void CSVFileReader_print();
// 1 when exactly one cell equals `text` without case, with its position
// stored; otherwise 0 with row and column 0.
int CSVFileReader_findContent(const char* text, int* row, int* column);

#endif  // KORVEL_BASE_CSVFILEREADER_H
