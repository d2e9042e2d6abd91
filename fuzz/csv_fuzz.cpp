// Feeds arbitrary bytes to the table reader as a file and asks every cell.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "base/CSVFileReader.h"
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
  return 0;
}
