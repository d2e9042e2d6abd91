/*
 * Finds the best motion in the csv database for a set of interpreted criteria and loads its
 * recorder file. AC_SelectReferenceMotion reports the criteria, lets
 * AC_CreateReferenceMotionSelection choose a row, then builds the file name from the returned map
 * and loads the movement. Selection criteria filter the rows of the objective table, similarity
 * criteria grade those that are left, and other tables are reached through one direct link.
 * Outcomes travel as text in the map, where "ERROR CODE" must be "success" to go on; a user abort
 * throws instead. Progress callback and share are file-wide state, to be set before a run.
 */
#include "dbbmotsim/MotionSelectionKern.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <locale>
#include <set>
#include <unordered_map>

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/MiscFunctionality.h"

namespace {

tACProgressCallback g_callback = nullptr;
// While this is 0, the progress reported by the row loop stays at 0.
double g_selectionShare = 0.0;

using NSAnimCore::CsvTable;
using NSAnimCore::MotionSelectionParameters;
using tTables = std::map<std::string, CsvTable>;

std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Funnel(3, 12) gives "3 (25 %)"; a table without rows gives 0 % instead of a division by zero.
std::string Funnel(int count, int rows) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d (%.0f %%)", count,
                rows > 0 ? count * 100.0 / rows : 0.0);
  return buffer;
}

// The rows of the linked tables by their key cells, built on first use in
// one selection: the first row of a key wins, as a row search finds it.
class LinkIndex {
 public:
  int find(const CsvTable& table, const std::string& column, const std::string& key) {
    // Table and column form the key together, because one table can be searched by different
    // columns. The table's name stands for its content, so an index must not be reused after the
    // tables are loaded again.
    auto& index = indices_[{table.getName(), column}];
    if (!index.built) {
      const int rows = table.getNumRows();
      // emplace leaves an existing key alone, so for the key cells A, B, A the key A keeps row 0.
      for (int r = 0; r < rows; ++r) index.rows.emplace(table.getString(column, r), r);
      index.built = true;
    }
    const auto it = index.rows.find(key);
    return it == index.rows.end() ? -1 : it->second;
  }

 private:
  struct Index {
    bool built = false;
    std::unordered_map<std::string, int> rows;
  };
  std::map<std::pair<std::string, std::string>, Index> indices_;
};

// The row of table linked to the objective table's row; -1 when the link,
// the key, the table or the row is missing.
int LinkedRow(const MotionSelectionParameters& p, const CsvTable& objective, int row,
              const std::string& table, const tTables& tables, LinkIndex& index,
              const CsvTable** linked) {
  // Only one step is followed, from the objective table to the wanted table; chains of links are
  // not searched. The link is found by the name without the neutral prefix, while the key is read
  // from the table passed in.
  const auto link = AC_FindDatabaseLink(p.links, p.objectiveTable, table);
  if (link.first.empty() || link.second.empty()) return -1;
  const std::string key = objective.getString(link.first, row);
  // An empty key cell counts as no link; otherwise it would match a row whose key cell is empty
  // too.
  if (key.empty()) return -1;
  const CsvTable* target = AC_FindCsvTable(table, tables);
  if (!target) return -1;
  *linked = target;
  // The linked pointer is already set when no row has the key, so callers have to test the row
  // number and not the pointer.
  return index.find(*target, link.second, key);
}

// The report is written in the classic locale; the caller's locale comes
// back afterwards.
class ClassicLocale {
 public:
  // imbue returns the locale it replaces, which the destructor puts back, also when an exception
  // leaves the function.
  explicit ClassicLocale(std::ostream& out) : out_(out), old_(out.imbue(std::locale::classic())) {}
  ~ClassicLocale() { out_.imbue(old_); }
  ClassicLocale(const ClassicLocale&) = delete;
  ClassicLocale& operator=(const ClassicLocale&) = delete;

 private:
  std::ostream& out_;
  std::locale old_;
};

}  // namespace

void AC_SetMotionSelectionProgressCallback(tACProgressCallback callback) {
  g_callback = callback;
  AC_SetMotionRecorderProgressCallback(callback);
}

// Selection and loading share one scale: with 30 and 70 the row loop runs from 0 to 30 and the
// recorder loader is given 30 to 100.
void AC_SetMotionSelectionProgressRange(int selectionShare, int loadingShare) {
  g_selectionShare = selectionShare;
  AC_SetMotionRecorderProgressRange(selectionShare, selectionShare + loadingShare);
}

bool AC_MatchSelectionParameter(const CsvTable& table, int row,
                                const NSAnimCore::SelectionParameter& parameter, bool neutral) {
  if (neutral && parameter.ignoreNeutral) return true;
  // The sign has to be tested first, since no distance is less than or equal to a negative
  // tolerance.
  if (parameter.tolerance < 0) return table.getString(parameter.column, row) == parameter.textValue;
  return std::fabs(table.getDouble(parameter.column, row) - parameter.value) <= parameter.tolerance;
}

std::pair<std::string, std::string> AC_FindDatabaseLink(
    const std::vector<NSAnimCore::DatabaseLinkParameter>& links, const std::string& table,
    const std::string& toTable) {
  for (const auto& link : links)
    if (link.table == table && link.toTable == toTable) return {link.column, link.toColumn};
  // Two empty strings mean that no link fits; LinkedRow tests for them.
  return {};
}

const CsvTable* AC_FindCsvTable(const std::string& name, const tTables& tables) {
  const auto it = tables.find(name);
  return it == tables.end() ? nullptr : &it->second;
}

NSAnimCore::tSelectionResult AC_CreateReferenceMotionSelection(
    const MotionSelectionParameters* parameters, bool neutral, std::ostream& report) {
  NSAnimCore::tSelectionResult map;
  if (!parameters) {
    map["ERROR CODE"] = "no valid motion selection extraction";
    return map;
  }
  const MotionSelectionParameters& p = *parameters;
  const ClassicLocale classic(report);
  if (g_callback) g_callback(0);
  const std::string prefix = neutral ? p.neutralPrefix : std::string();

  // A set, so that a table used by several criteria is requested once and its size can be compared
  // with the number of loaded tables. The objective table is not added on its own; a criterion or
  // result has to name it.
  std::set<std::string> names;
  for (const auto& s : p.selections) names.insert(s.table);
  for (const auto& s : p.similarities) names.insert(s.table);
  for (const auto& r : p.results) names.insert(prefix + r.table);
  const tTables tables =
      AC_LoadCsvTables(p.database.path, p.database.fileExtension, p.baseDirectory, names);
  if (tables.size() < names.size()) {
    map["ERROR CODE"] = "error loading csv-tables";
    return map;
  }

  // Index 0 is left out of the count so that a selection type can index the arrays directly.
  int criteria[5] = {0, 0, 0, 0, 0};
  for (const auto& s : p.selections)
    if (s.selectionType >= 1 && s.selectionType <= 4) ++criteria[s.selectionType];

  const CsvTable* objective = AC_FindCsvTable(prefix + p.objectiveTable, tables);
  if (!objective) {
    map["ERROR CODE"] = "target-table not found";
    return map;
  }
  const int rows = objective->getNumRows();
  int funnel[5] = {0, 0, 0, 0, 0};
  int bestRow = -1;
  // Starts at the worst end of the range, so that the first ordinary level replaces it.
  double bestLevel = p.maximise ? -DBL_MAX : DBL_MAX;
  double progress = 0.0;
  const double step = rows > 0 ? g_selectionShare / rows : 0.0;
  std::string trialColumn;
  bool labelled = false;
  for (const auto& r : p.results)
    if (r.type == NSAnimCore::MotionSelection::TRIAL) {
      trialColumn = r.column;
      labelled = true;
      break;
    }
  std::vector<std::pair<std::string, double>> candidates;
  LinkIndex links;

  report << "c.) Selected Motions\n---------------------\n\n";
  for (int row = 0; row < rows; ++row) {
    // The callback is asked before each row, and a nonzero answer ends the run. Progress is
    // rounded to the nearest whole number: with a share of 30 and 60 rows each row adds 0.5, so
    // the second row already reports 1.
    if (g_callback && g_callback(static_cast<int>(std::floor(progress + 0.5))) != 0)
      throw NSAnimCore::BaseException("MotionSelectionKern", __LINE__, 55,
                                      "user abort in AC_CreateReferenceMotionSelection()");
    bool accepted = true;
    int met[5] = {0, 0, 0, 0, 0};
    for (const auto& s : p.selections) {
      bool matched = false;
      if (s.table == p.objectiveTable) {
        matched = AC_MatchSelectionParameter(*objective, row, s, neutral);
      } else {
        const CsvTable* linked = nullptr;
        const int linkedRow = LinkedRow(p, *objective, row, s.table, tables, links, &linked);
        if (linkedRow < 0) break;
        matched = AC_MatchSelectionParameter(*linked, linkedRow, s, neutral);
      }
      if (matched) {
        if (s.selectionType >= 1 && s.selectionType <= 4) ++met[s.selectionType];
      } else {
        // A mismatch does not end the loop: the types may be mixed in the list, and the counts of
        // the others are still needed for the funnel.
        accepted = false;
      }
    }
    // Stops at the first type whose criteria are not all met. With one DESIGN and two MANIKIN
    // criteria, a row that meets one of each counts for DESIGN only. A type without criteria is
    // passed, as 0 equals 0.
    for (int type = 1; type <= 4 && met[type] == criteria[type]; ++type) ++funnel[type];

    if (accepted) {
      // With nothing to rank by, the first accepted row wins. The list of candidates stays empty,
      // and the funnel covers only the rows up to this one.
      if (p.similarities.empty()) {
        bestRow = row;
        break;
      }
      double sum = 0.0, weights = 0.0;
      for (const auto& s : p.similarities) {
        const CsvTable* table = objective;
        int at = row;
        if (s.table != p.objectiveTable) {
          at = LinkedRow(p, *objective, row, s.table, tables, links, &table);
          // Without a linked row the criterion drops out together with its weight. If that happens
          // to all of them, 0/0 gives NaN, which wins no comparison below, so the row is listed
          // but not chosen.
          if (at < 0) continue;
        }
        // A criterion ignored in a neutral run adds no distance, yet its weight still counts. Cell
        // 5, target 3, sigma 4 and weight 2 add 1; with an ignored criterion of weight 2 the level
        // is 1/4 = 0.25.
        if (!(neutral && s.ignoreNeutral))
          sum += std::fabs(table->getDouble(s.column, at) - s.value) * s.weight / s.sigma;
        weights += s.weight;
      }
      const double level = sum / weights;
      candidates.emplace_back(labelled ? objective->getString(trialColumn, row) : "[unknown]",
                              level);
      // The comparison is strict, so among equal levels the first row stays the best.
      if (p.maximise ? level > bestLevel : level < bestLevel) {
        bestLevel = level;
        bestRow = row;
      }
    }
    progress += step;
  }

  // Best last; a level that is not a number counts as the worst.
  const bool maximise = p.maximise;
  std::stable_sort(
      candidates.begin(), candidates.end(),
      [maximise](const std::pair<std::string, double>& a, const std::pair<std::string, double>& b) {
        // stable_sort needs a strict weak ordering, which plain comparisons with NaN would break.
        // Testing b first also makes two NaN levels equal.
        if (std::isnan(b.second)) return false;
        if (std::isnan(a.second)) return true;
        return maximise ? a.second < b.second : a.second > b.second;
      });
  for (const auto& c : candidates)
    report << '\t' << std::left << std::setw(10) << (c.first + ",")
           << "Similarity Level: " << std::setw(5) << std::setprecision(2) << c.second << '\n';
  report << '\n'
         << candidates.size() << " selected of " << rows << " total Motions ("
         << std::setprecision(1) << (rows > 0 ? candidates.size() * 100.0 / rows : 0.0)
         << "%). \n\n\n";

  for (int type = 1; type <= 4; ++type)
    map[AC_SelectionTypeName(type)] = Funnel(funnel[type], rows);
  // Also reached when rows were accepted but none of their levels beat the starting value.
  if (bestRow < 0) {
    report << "\tNo Selection found!\n";
    map["ERROR CODE"] = "no selection found";
    return map;
  }
  // An untouched starting value means that a row was taken without similarity criteria. Fixed
  // texts stand in for it, since DBL_MAX written with "%.2f" would not fit the buffer of Format.
  map["SIMILARITY LEVEL"] = bestLevel == DBL_MAX    ? std::string("1000000.00")
                            : bestLevel == -DBL_MAX ? std::string("-1000000.00")
                                                    : Format("%.2f", bestLevel);
  for (const auto& r : p.results) {
    const std::string key = AC_ResultTypeName(r.type);
    if (r.table == p.objectiveTable) {
      const CsvTable* table = AC_FindCsvTable(prefix + r.table, tables);
      if (table) map[key] = table->getString(r.column, bestRow);
    } else {
      const CsvTable* linked = nullptr;
      const int linkedRow = LinkedRow(p, *objective, bestRow, r.table, tables, links, &linked);
      // A result without a linked row is left out of the map, and the run still ends as "success".
      if (linkedRow >= 0) map[key] = linked->getString(r.column, linkedRow);
    }
  }
  map["ERROR CODE"] = "success";
  return map;
}

NSAnimCore::tReferenceMotion AC_SelectReferenceMotion(
    long manikin, const NSAnimCore::MotionSelectionExtraction& extraction, bool neutral,
    std::ostream& report) {
  NSAnimCore::tReferenceMotion motion;
  const ClassicLocale classic(report);
  report << "1.) Motion Selection\n=====================\n\n\n";
  const MotionSelectionParameters* p = extraction.getMotionSelectionParameters();
  if (!p) {
    motion.information["ERROR CODE"] = "no valid motion selection extraction";
    return motion;
  }
  report << "a.) Selection Criteria\n-----------------------\n\n";
  for (const auto& s : p->selections) {
    if (neutral && s.ignoreNeutral) continue;
    report << '\t' << s.table << ": ";
    if (s.tolerance < 0)
      report << s.textValue;
    else
      report << s.value;
    report << '\n';
  }
  report << "\n\n";
  report << "b.) Similarity Criteria\n------------------------\n\n";
  for (const auto& s : p->similarities) {
    if (neutral && s.ignoreNeutral) continue;
    report << '\t' << std::left << std::setw(15) << (s.column + ": ") << "Sigma: " << std::right
           << std::setw(5) << std::setprecision(2) << s.sigma
           << ", Weight: " << std::setprecision(2) << s.weight << '\n';
  }
  report << "\n\n";

  motion.information = AC_CreateReferenceMotionSelection(p, neutral, report);
  auto& info = motion.information;
  if (info["ERROR CODE"] != "success") {
    motion.movement = NSAnimCore::tMovementTrajectories();
    return motion;
  }
  // Uses find instead of [], so that asking for a missing result does not add an empty entry to
  // the information handed back.
  const auto value = [&info](const char* key) {
    const auto it = info.find(key);
    return it == info.end() ? std::string() : it->second;
  };
  // Paths are joined with "/" (also the one the report shows).
  info["PATH"] = p->baseDirectory + p->database.path + AC_PathSeparator() + value("PATH");
  // Relies on the PATH entry having been replaced by the full directory just before, so the two
  // statements must keep their order.
  const std::string motionFile =
      AC_EvaluatePath(info["PATH"] + AC_PathSeparator() + value("MOTION_FILE"));

  report << "d.) Final Selected Motion: \n---------------------------\n\n";
  report << "\tTrial:            '" << value("TRIAL") << "'\n";
  report << "\tPath:             '" << value("PATH") << "'\n";
  report << "\tMotion File:      '" << value("MOTION_FILE") << "'\n";
  report << "\tCommand File:     '" << value("COMMAND_FILE") << "'\n";
  report << "\tSimilarity Level: " << value("SIMILARITY LEVEL") << "\n\n\n\n";

  const auto& r = p->database.motionToEnvironment;
  // When loading fails, only "ERROR CODE" changes; the data of the chosen row stays in the
  // information.
  if (AC_LoadKorvelMotionRecorderFile(manikin, motionFile, p->database.frameDuration,
                                      t3DVector{r[0], r[1], r[2]}, motion.movement, !neutral) != 0)
    info["ERROR CODE"] = "couldn't load reference motion file";
  return motion;
}
