// Correlation tables.
#include "misc/anthro/korrel_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/codtrans.h"
#include "misc/anthro/kaeutils.h"
#include "misc/anthro/statistik.h"

namespace {

constexpr int kAgeAll = 21041;
// Shared by ReadTable and Write_Korrel_Info, so that a table that was written can be read back.
constexpr size_t kLineLimit = 1022;
// A row line of 1022 characters holds at most 511 values.
constexpr int kMaxMeasures = 511;

// exists tells a store created with zero tables from no store at all. The tables hold raw
// pointers, so copying one shares its arrays, and only one copy may be freed.
struct Store {
  std::vector<tCorrelationTable> tables;
  bool exists = false;
};

// Never destroyed: callers at exit still find it.
Store& S() {
  static Store* store = new Store;
  return *store;
}

// Works on half-built tables too: rows come from calloc, so those not yet allocated are null and
// free ignores them. The reset at the end makes a second call harmless and leaves measureCount 0,
// the mark of an empty table.
void FreeContents(tCorrelationTable& t) {
  if (t.rows != nullptr)
    for (int i = 0; i < t.measureCount; ++i) std::free(t.rows[i]);
  std::free(t.rows);
  std::free(t.measureNumbers);
  t = tCorrelationTable{};
}

// Next line that is not a comment ("!") or empty: 0, 1 end, 2 too long.
int NextTableLine(FILE* file, std::string& line) {
  for (;;) {
    const int r = kae::ReadLine(file, line, kLineLimit);
    if (r != 0) return r;
    // Unlike kae::NextLine, this accepts lines with leading blanks and looks for "!" behind them.
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '!') continue;
    return 0;
  }
}

// Only the start of the line has to be a number; "12 measures" gives 12.
bool LeadingInt(const std::string& line, int& value) {
  const char* begin = line.c_str();
  char* end = nullptr;
  const long v = std::strtol(begin, &end, 10);
  if (end == begin || v < -2147483647L || v > 2147483647L) return false;
  value = static_cast<int>(v);
  return true;
}

// Reads a table file into t (emptied first): 0, 3, 5 or 8.
int ReadTable(int coded, const char* path, tCorrelationTable& t) {
  FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
  if (file == nullptr) return 3;
  std::string line;
  int n = 0;
  int result = 0;
  // The count is bounded before it sizes any allocation.
  if (NextTableLine(file, line) != 0 || !LeadingInt(line, n) || n <= 0 || n > kMaxMeasures) {
    std::fclose(file);
    return 8;
  }
  // Set before the arrays are allocated, because FreeContents needs the count to walk the rows
  // after a failure midway.
  t.measureCount = n;
  t.measureNumbers = static_cast<int*>(std::calloc(n, sizeof(int)));
  t.rows = static_cast<double**>(std::calloc(n, sizeof(double*)));
  if (t.measureNumbers == nullptr || t.rows == nullptr) result = 5;
  for (int i = 0; result == 0 && i < n; ++i) {
    t.rows[i] = static_cast<double*>(std::calloc(n, sizeof(double)));
    if (t.rows[i] == nullptr) {
      result = 5;
      break;
    }
    if (NextTableLine(file, line) != 0 || !LeadingInt(line, t.measureNumbers[i])) {
      result = 8;
      break;
    }
    // The row follows directly: no comment line between.
    if (kae::ReadLine(file, line, kLineLimit) != 0) {
      result = 8;
      break;
    }
    // strtod moves through the line value by value. Fewer than n values is a format error, while
    // text behind the n-th is ignored.
    const char* p = line.c_str();
    for (int j = 0; j < n; ++j) {
      char* end = nullptr;
      const double v = std::strtod(p, &end);
      if (end == p) {
        result = 8;
        break;
      }
      t.rows[i][j] = v;
      p = end;
    }
  }
  std::fclose(file);
  // Decoding waits until all rows are in. The finite test comes after it, so it judges the decoded
  // value and also catches "inf" or "nan" written in the file.
  for (int i = 0; result == 0 && i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (coded) t.rows[i][j] = invcodtrans(t.rows[i][j]);
      if (!std::isfinite(t.rows[i][j])) result = 8;
    }
  }
  if (result != 0) FreeContents(t);
  return result;
}

int Position(const tCorrelationTable& t, int number) {
  // -1 is the callers' placeholder for no measure and finds nothing, even if a table listed that
  // number.
  if (number == -1) return -1;
  for (int i = 0; i < t.measureCount; ++i)
    if (t.measureNumbers[i] == number) return i;
  return -1;
}

}  // namespace

extern "C" {

int Init_Korrel_Info(int count) {
  // The old store is dropped before count is checked, so a count outside 0..1000 leaves no store
  // at all.
  Free_Korrel_Info();
  if (count < 0 || count > 1000) return 5;
  Store& s = S();
  s.tables.assign(count, tCorrelationTable{});
  s.exists = true;
  return 0;
}

void Free_Korrel_Info(void) {
  Store& s = S();
  for (tCorrelationTable& t : s.tables) FreeContents(t);
  s.tables.clear();
  s.exists = false;
}

int Read_Korrel(int coded, const char* path, int ageIndex) {
  Store& s = S();
  if (!s.exists || ageIndex < 0 || ageIndex >= static_cast<int>(s.tables.size())) return 5;
  // Reading into a separate table keeps the stored one intact when the file cannot be opened.
  // Other failures discard the whole store.
  tCorrelationTable fresh{};
  const int r = ReadTable(coded, path, fresh);
  if (r == 3) return 3;
  if (r != 0) {
    Free_Korrel_Info();
    return r;
  }
  // Index 2 gives 21041 + 2 = 21043. Index 0 and those above 3 share kAgeAll, and lookups then
  // find the lowest filled index.
  fresh.ageKey = (ageIndex >= 1 && ageIndex <= 3) ? kAgeAll + ageIndex : kAgeAll;
  FreeContents(s.tables[ageIndex]);
  // This copies the pointers, so the arrays now belong to the store and fresh must not be freed.
  s.tables[ageIndex] = fresh;
  return 0;
}

int Get_Korrel_Age_Info(int ageKey) {
  // Tables that were created but not filled have measureCount 0 and do not count.
  for (const tCorrelationTable& t : S().tables)
    if (t.measureCount > 0 && t.ageKey == ageKey) return 1;
  return 0;
}

double** Get_Korrel_Info(int type, int sex, int ageKey, int nX, const int* X, int nY,
                         const int* Y) {
  if (type < 0 || type > 3 || nX < 0 || nY < 0) return nullptr;
  const tCorrelationTable* table = nullptr;
  for (const tCorrelationTable& t : S().tables)
    if (t.measureCount > 0 && t.ageKey == ageKey) {
      table = &t;
      break;
    }
  if (table == nullptr) return nullptr;
  // Type 1 takes its rows from X and its columns from Y, type 2 the reverse; types 0 and 3 use one
  // list for both.
  const int nr = (type == 0 || type == 1) ? nX : nY;
  const int nc = (type == 0 || type == 2) ? nX : nY;
  const int* rowList = (type == 0 || type == 1) ? X : Y;
  const int* columnList = (type == 0 || type == 2) ? X : Y;
  if ((nr > 0 && rowList == nullptr) || (nc > 0 && columnList == nullptr)) return nullptr;
  double** out = nullptr;
  // Sizes are raised to at least 1, so empty lists still give a matrix and null keeps meaning
  // failure.
  if (AllocDoubleMatrix(nr > 0 ? nr : 1, nc > 0 ? nc : 1, &out) != 0) return nullptr;
  // The element of the symmetric copy of the sex at (i, j).
  auto element = [&](int i, int j) {
    if (sex == 0 && i < j) return table->rows[j][i];
    if (sex == 1 && i > j) return table->rows[j][i];
    return table->rows[i][j];
  };
  for (int r = 0; r < nr; ++r) {
    const int i = Position(*table, rowList[r]);
    // Cells of an unknown measure are left as AllocDoubleMatrix delivered them, so their 0.0
    // depends on that function.
    if (i < 0) continue;
    for (int c = 0; c < nc; ++c) {
      const int j = Position(*table, columnList[c]);
      if (j >= 0) out[r][c] = element(i, j);
    }
  }
  return out;
}

int Read_Korrel_Info(int coded, const char* path, tCorrelationTable** out) {
  if (out == nullptr) return 5;
  *out = nullptr;
  auto* t = static_cast<tCorrelationTable*>(std::calloc(1, sizeof(tCorrelationTable)));
  if (t == nullptr) return 5;
  const int r = ReadTable(coded, path, *t);
  // ReadTable has already emptied the table on failure, so only the struct itself remains to be
  // freed.
  if (r != 0) {
    std::free(t);
    return r;
  }
  t->ageKey = kAgeAll;
  *out = t;
  return 0;
}

void Free_Korrel_Table(tCorrelationTable** table) {
  if (table == nullptr || *table == nullptr) return;
  FreeContents(**table);
  std::free(*table);
  *table = nullptr;
}

int Write_Korrel_Info(int coded, const char* path, const tCorrelationTable* table) {
  if (table == nullptr || table->measureCount <= 0 || table->rows == nullptr ||
      table->measureNumbers == nullptr)
    return 5;
  for (int i = 0; i < table->measureCount; ++i)
    if (table->rows[i] == nullptr) return 5;
  if (path == nullptr) return 3;
  // Written beside the file under a fresh name and renamed into place.
  std::string pattern = std::string(path) + ".XXXXXX";
  // mkstemp replaces the X characters in place and so needs a writable, terminated buffer. Staying
  // in the target's directory lets rename swap the file in one step.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return 3;
  // mkstemp creates the file for its owner only; this lets others read it after the rename.
  fchmod(fd, 0644);
  const std::string temporary = name.data();
  FILE* file = fdopen(fd, "w");
  if (file == nullptr) {
    // Until fdopen succeeds the descriptor must be closed by hand; afterwards fclose does it.
    close(fd);
    unlink(temporary.c_str());
    return 3;
  }
  bool ok = std::fprintf(file, "%d\n", table->measureCount) > 0;
  for (int i = 0; ok && i < table->measureCount; ++i) {
    std::string row;
    char cell[64];
    for (int j = 0; j < table->measureCount; ++j) {
      const double v = coded ? codtrans(table->rows[i][j]) : table->rows[i][j];
      std::snprintf(cell, sizeof cell, "\t%e", v);
      row += cell;
    }
    // The readers take rows of at most 1022 characters.
    if (row.size() > kLineLimit) ok = false;
    if (ok) ok = std::fprintf(file, "%d\n%s\n", table->measureNumbers[i], row.c_str()) > 0;
  }
  // Buffered output may fail only on closing, so the result is checked before the rename can
  // replace a good file.
  if (std::fclose(file) != 0) ok = false;
  if (!ok || std::rename(temporary.c_str(), path) != 0) {
    unlink(temporary.c_str());
    return 8;
  }
  return 0;
}

}  // extern "C"
