// The motion selection over a generated objective table of 10,000 rows with
// a linked table of 100 subjects, 5 selection and 3 similarity criteria.
//
//   create_selection    AC_CreateReferenceMotionSelection: loading the two
//                       tables, the criteria, levels, candidate list and
//                       report;
//   bare_selection      the peer: the same tests and sums in a plain loop
//                       over the columns parsed beforehand;
//   load_database       LoadMotionDatabase of the installation database;
//   bare_model_file     the peer: the model-file parse of the same file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dbbmotsim/MotionDatabase.h"
#include "dbbmotsim/MotionSelectionKern.h"
#include "misc/i_model_node.h"
#include "misc/model_file.h"

namespace {

using namespace NSAnimCore;

constexpr int kRows = 10000;
constexpr int kSubjects = 100;

struct Fixture {
  std::string dir;
  MotionSelectionParameters p;
  // The parsed columns of the peer.
  std::vector<double> a, b, c, d;
  std::vector<std::string> gender;
  std::vector<int> subject;
  std::vector<double> height;

  Fixture() {
    dir = (std::filesystem::temp_directory_path() / "korvel-motion-selection-bench").string();
    std::filesystem::create_directories(dir + "/db");
    std::ofstream trials(dir + "/db/trials.csv");
    trials << "Trial,Subject,A,B,C,D,Gender,Path\n";
    for (int i = 0; i < kRows; ++i) {
      const int s = i % kSubjects;
      a.push_back(i % 7);
      b.push_back((i * 13) % 100 / 10.0);
      c.push_back((i * 7) % 50);
      d.push_back((i * 3) % 20);
      gender.push_back(i % 2 ? "MALE" : "FEMALE");
      subject.push_back(s);
      trials << "t" << i << ",s" << s << "," << a.back() << "," << b.back() << "," << c.back()
             << "," << d.back() << "," << gender.back() << ",p" << i << "\n";
    }
    std::ofstream subjects(dir + "/db/subjects.csv");
    subjects << "Id,Height\n";
    for (int s = 0; s < kSubjects; ++s) {
      height.push_back(1500 + 4 * s);
      subjects << "s" << s << "," << height.back() << "\n";
    }
    p.database.path = "db";
    p.database.fileExtension = "csv";
    p.baseDirectory = dir + "/";
    p.objectiveTable = "trials";
    p.selections = {{"trials", "A", 3, 3, "3", MotionSelection::DESIGN, false},
                    {"trials", "B", 4, 5, "5", MotionSelection::DESIGN, false},
                    {"trials", "C", 40, 25, "25", MotionSelection::DESIGN, false},
                    {"trials", "Gender", -1, 0, "MALE", MotionSelection::MANIKIN, false},
                    {"subjects", "Height", 300, 1700, "1700", MotionSelection::MANIKIN, false}};
    p.similarities = {{"trials", "C", 10, 1, 20, false},
                      {"trials", "D", 5, 2, 8, false},
                      {"subjects", "Height", 50, 1, 1720, false}};
    p.links = {{"trials", "Subject", "subjects", "Id"}};
    p.results = {{"trials", "Trial", MotionSelection::TRIAL},
                 {"trials", "Path", MotionSelection::PATH}};
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

void create_selection(benchmark::State& state) {
  Fixture& f = TheFixture();
  std::string trial;
  for (auto _ : state) {
    std::ostringstream report;
    const tSelectionResult map = AC_CreateReferenceMotionSelection(&f.p, false, report);
    trial = map.count("TRIAL") ? map.at("TRIAL") : "";
  }
  if (trial.empty()) state.SkipWithError("no selection");
}
BENCHMARK(create_selection)->Unit(benchmark::kMillisecond);

void bare_selection(benchmark::State& state) {
  Fixture& f = TheFixture();
  int best = -1;
  for (auto _ : state) {
    double bestLevel = 1e308;
    best = -1;
    for (int i = 0; i < kRows; ++i) {
      const double h = f.height[f.subject[i]];
      if (std::fabs(f.a[i] - 3) > 3 || std::fabs(f.b[i] - 5) > 4 || std::fabs(f.c[i] - 25) > 40 ||
          f.gender[i] != "MALE" || std::fabs(h - 1700) > 300)
        continue;
      const double level = (std::fabs(f.c[i] - 20) * 1 / 10 + std::fabs(f.d[i] - 8) * 2 / 5 +
                            std::fabs(h - 1720) * 1 / 50) /
                           4;
      if (level < bestLevel) {
        bestLevel = level;
        best = i;
      }
    }
    benchmark::DoNotOptimize(best);
  }
  if (best < 0) state.SkipWithError("no selection");
}
BENCHMARK(bare_selection)->Unit(benchmark::kMillisecond);

std::string InstallationDatabase() {
  const char* root = std::getenv("KORVEL_ROOT");
  return std::string(root ? root : ".") + "/runtime/dbbmotsim/database/MotionDatabase.xml";
}

void load_database(benchmark::State& state) {
  const std::string path = InstallationDatabase();
  int result = 0;
  for (auto _ : state) {
    MotionDatabase* database = nullptr;
    std::string error;
    result = LoadMotionDatabase(path, database, error);
    delete database;
  }
  if (result != 0) state.SkipWithError("the installation database did not load");
}
BENCHMARK(load_database)->Unit(benchmark::kMicrosecond);

void bare_model_file(benchmark::State& state) {
  const std::string path = InstallationDatabase();
  std::size_t actions = 0;
  for (auto _ : state) {
    NS_XMLInputOutput::ModelFile file(path);
    actions = file.getTopNode(true).getNodes("ACTION").size();
  }
  if (actions != 1) state.SkipWithError("the installation database was not read");
}
BENCHMARK(bare_model_file)->Unit(benchmark::kMicrosecond);

}  // namespace
