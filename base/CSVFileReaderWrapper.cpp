// The plain function interface of CSVFileReader on one current table.
#include <fstream>
#include <iostream>
#include <memory>

#include "base/CSVFileReader.h"
#include "base/str.h"

namespace {

// Being local to the function, the pointer is set up at the first call, whichever unit makes it.
// The returned reference lets load and unload change the one shared table; callers on several
// threads must do their own locking.
std::unique_ptr<CSVFileReader>& Current() {
  static std::unique_ptr<CSVFileReader> current;
  return current;
}

}  // namespace

int CSVFileReader_load(const char* filename) {
  // The trial opening comes before the release, so a name that cannot be opened leaves the current
  // table alone; the constructor then opens the file again itself.
  if (!filename || !std::ifstream(filename)) return 0;
  Current().reset();
  Current() = std::make_unique<CSVFileReader>(filename);
  return 1;
}

int CSVFileReader_unload() {
  if (!Current()) return 0;
  Current().reset();
  return 1;
}

int CSVFileReader_getNrRows() { return Current() ? Current()->getNrRows() : 0; }

int CSVFileReader_getMaxNrColumns() { return Current() ? Current()->getNrColumns() : 0; }

int CSVFileReader_getNrColumns(int row) { return Current() ? Current()->getNrColumns(row) : 0; }

int CSVFileReader_getAsInt(int row, int column) {
  return Current() ? Current()->getAsInt(row, column) : 0;
}

int CSVFileReader_isEmpty(int row, int column) {
  // Without a table the answer is 0, as for a cell with text, whereas a position outside a loaded
  // table gives 1.
  return Current() ? (Current()->isEmpty(row, column) ? 1 : 0) : 0;
}

double CSVFileReader_getAsDouble(int row, int column) {
  return Current() ? Current()->getAsDouble(row, column) : 0.0;
}

t3DPoint CSVFileReader_getAsPoint(int row, int column) {
  return Current() ? Current()->getAsPoint(row, column) : t3DPoint{0, 0, 0};
}

char* CSVFileReader_getAsString(int row, int column) {
  if (!Current()) return nullptr;
  const std::string text = Current()->getAsString(row, column);
  if (text.empty()) return nullptr;
  return StrNewF2(text.c_str(), __FILE__, __LINE__);
}

const char* CSVFileReader_getFilename() {
  // A later successful load ends the life of this pointer just as unload does.
  return Current() ? Current()->getFilename().c_str() : nullptr;
}

void CSVFileReader_print() {
  if (!Current()) return;
  std::cout << *Current() << std::endl;
}

int CSVFileReader_findContent(const char* text, int* row, int* column) {
  // Cleared first, so every failure leaves 0, 0. That is also a valid position, so callers must
  // test the return value. "Name" and "NAME" in two cells are two hits and give 0.
  if (row) *row = 0;
  if (column) *column = 0;
  if (!Current() || !text) return 0;
  const auto found = Current()->findContent(text, true);
  if (found.size() != 1) return 0;
  if (row) *row = found.begin()->first;
  if (column) *column = found.begin()->second;
  return 1;
}
