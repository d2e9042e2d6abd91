// Feeds arbitrary bytes to the table reader as a file and asks every cell,
// through the class and through the plain function interface.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "base/CSVFileReader.h"
#include "base/str.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = fuzz_support::TempDir("csv-fuzz") + "/in.csv";
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CSVFileReader reader(file);
  for (int row = -1; row <= reader.getNrRows(); ++row) {
    for (int col = -1; col <= reader.getNrColumns(row); ++col) {
      reader.getAsPoint(row, col);
      reader.getAsInt(row, col);
      reader.isANumber(row, col);
    }
  }
  if (reader.getNrRows() > 0) reader.findContent(reader.getAsString(0, 0), true);
  std::ostringstream out;
  out << reader;

  // The plain function interface on the same file: every cell once.
  if (CSVFileReader_load(file.c_str()) != 1) abort();
  if (reader.getNrRows() > 0) fuzz_floor::Reached();
  const int rows = CSVFileReader_getNrRows();
  if (rows != reader.getNrRows() || CSVFileReader_getMaxNrColumns() < 0) abort();
  for (int row = -1; row <= rows; ++row) {
    for (int col = -1; col <= CSVFileReader_getNrColumns(row); ++col) {
      CSVFileReader_getAsInt(row, col);
      CSVFileReader_getAsDouble(row, col);
      CSVFileReader_getAsPoint(row, col);
      CSVFileReader_isEmpty(row, col);
      char* cell = CSVFileReader_getAsString(row, col);
      int at_row = 0, at_col = 0;
      if (cell) CSVFileReader_findContent(cell, &at_row, &at_col);
      StrFreeF2(&cell, __FILE__, __LINE__);
    }
  }
  if (!CSVFileReader_getFilename() || CSVFileReader_unload() != 1) abort();
  return 0;
}
