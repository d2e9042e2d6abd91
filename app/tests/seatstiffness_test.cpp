// Seat stiffness: the measurement tables, the fits, the file blocks, the
// library and the protocol template copy.
#include "app/vehicle/seatstiffness.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/CSVFileReader.h"

namespace KORVEL_UNITY_ID {

// The name is appended directly, which relies on gtest's TempDir() ending in a separator. Tests
// that use the same name overwrite each other's file.
std::string TempPath(const std::string& name) { return ::testing::TempDir() + "seatstiff_" + name; }

// Truncates an existing file. Binary mode keeps "\n" as written, and the stream closes on return,
// so a reader opened afterwards sees the whole text.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Has no constant term, so zero pressure gives zero depth. Pressure 1 gives 0.521 and pressure 4
// gives 2 + 0.32 + 0.064 = 2.384. The fit test expects exactly these three coefficients back.
double Depth(double p) { return 0.5 * p + 0.02 * p * p + 0.001 * p * p * p; }

// A point table: anchor "Seat Identifier" at (2, 0), `loads` loads and
// `points` measured points in rows of `cols`; each point sinks along -z by
// Depth(load / area).
std::string PointTable(const std::string& title, const std::string& version, int loads, int points,
                       int cols, const std::string& area = "10") {
  // The column positions are part of the format, so the number of semicolons matters: the area
  // stands in column 3, and S1 and W1 start in column 8.
  std::ostringstream t;
  t << "KORVEL;" << title << ";" << version << "\n";
  t << "x\n";
  t << "Seat Identifier;;SEAT-7\n";      // r = 2
  t << ";;;12.5\n";                      // angle
  t << "x\nx\nx\n";                      // r + 2 … r + 4
  t << ";;;" << area << ";;;;;1;2;3\n";  // r + 5: area, S1
  t << ";;;;;;;;4;5;6\n";                // r + 6: W1
  t << "x\nx\nx\n";                      // r + 7 … r + 9
  t << ";;;;;;;";                        // r + 10: loads from column 7
  // A load stands above the z column of its points: load i is in column 7 + 3i, while the
  // displaced x, y, z fill columns 5 + 3i to 7 + 3i. The two dashes fill the columns up to the
  // next load.
  for (int i = 0; i < loads; ++i) t << (i + 1) * 100 << ";-;-;";
  t << "\n";
  t << "x\n";  // r + 11
  // Uses 100 for an area of "0", as the reader is expected to do, so the depths in the table
  // belong to the pressures the fit will compute.
  const double a = std::atof(area.c_str()) == 0 ? 100 : std::atof(area.c_str());
  // Points run row by row, with text in column 0 only on the first point of a row. Eight points
  // with cols = 4 give two rows, at y = 0 and y = 20.
  for (int k = 0; k < points; ++k) {
    const double x = 10.0 * (k % cols), y = 20.0 * (k / cols), z = 100;
    t << (k % cols == 0 ? "row" : "") << ";;" << x << ";" << y << ";" << z;
    // The stream prints six significant digits. With area 100 the heights are 99.479, 98.912,
    // 98.293 and 97.616, so nothing is rounded. A Depth() needing more digits would lose accuracy
    // here and could fail the 1e-7 check on the coefficients.
    for (int i = 0; i < loads; ++i)
      t << ";" << x << ";" << y << ";" << z - Depth((i + 1) * 100 / a);
    t << "\n";
  }
  return t.str();
}

// Returns the CSV reader's result, 1 on success. The reader keeps the table itself: the KV_Read…
// measurement calls take no table argument and work on the one loaded last, so this must run
// before them.
int LoadTable(const std::string& name, const std::string& text) {
  const std::string path = TempPath(name);
  WriteText(path, text);
  return CSVFileReader_load(path.c_str());
}

// Kind 1 reads a back table and kind 2 a cushion table. Two loads are too few (1045), and so are
// grids of two or three points, yet a single point is accepted as a 1 × 1 grid. A title of the
// other part gives 1042, and a version that is not accepted gives 1041.
TEST(SeatStiffnessTable, PointTableCases) {
  struct Case {
    const char* name;
    int kind;
    const char* title;
    const char* version;
    int loads, points, cols;
    int expected;
  } cases[] = {
      {"back two loads", 1, "seat back stiffness measurement", "V1.0", 2, 8, 4, 1045},
      {"back three loads", 1, "seat back stiffness measurement", "V1.0", 3, 8, 4, 0},
      {"two points", 1, "seat back stiffness measurement", "V1.0", 3, 2, 2, 1045},
      {"three points", 1, "seat back stiffness measurement", "V1.0", 3, 3, 3, 1045},
      {"one point", 1, "seat back stiffness measurement", "V1.0", 3, 1, 1, 0},
      {"cushion V1.0", 2, "seat cushion stiffness measurement", "V1.0", 3, 8, 4, 1041},
      {"cushion V1.1", 2, "seat cushion stiffness measurement", "V1.1", 3, 8, 4, 0},
      {"cushion V2.0", 2, "seat cushion stiffness measurement", "V2.0", 3, 8, 4, 0},
      {"cushion title as back", 1, "seat cushion stiffness measurement", "V1.1", 3, 8, 4, 1042},
      {"bad version cell", 2, "seat cushion stiffness measurement", "X", 3, 8, 4, 1041},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(1, LoadTable("table.csv", PointTable(c.title, c.version, c.loads, c.points, c.cols)));
    // A new measurement for each case, so the values of an accepted table cannot hide a failure in
    // the next one.
    SeatStiffnessMeasurement m;
    EXPECT_EQ(c.expected, KV_ReadSeatStiffnessMeasurement(&m, c.kind));
    if (c.expected == 0) {
      EXPECT_EQ(1, m.defined);
      EXPECT_EQ("SEAT-7", m.identifier);
      EXPECT_EQ(c.loads, m.loadCount);
      EXPECT_EQ(c.cols, m.cols);
      EXPECT_EQ(c.points / c.cols, m.rows);
      EXPECT_EQ(1, m.angleDefined);
      EXPECT_DOUBLE_EQ(12.5, m.angle);
      EXPECT_EQ(1, m.referencePointsDefined);
      EXPECT_DOUBLE_EQ(6.0, m.pointW1.z);
    } else {
      // A refused table must not leave a measurement marked as defined.
      EXPECT_EQ(0, m.defined);
    }
  }
  // No anchor cell.
  ASSERT_EQ(1, LoadTable("noanchor.csv", "KORVEL;seat back stiffness measurement;V1.0\nx;y\n"));
  SeatStiffnessMeasurement m;
  // A missing anchor gives the same code as a wrong title.
  EXPECT_EQ(1042, KV_ReadSeatStiffnessMeasurement(&m, 1));
  CSVFileReader_unload();
}

// Loads 100 to 400 over the substituted area of 100 are pressures 1 to 4, hence the maximum of 4.
// Four loads determine the three coefficients of the cubic with one to spare, and as the data
// follow Depth() exactly, the fit must return its coefficients.
TEST(SeatStiffnessTable, ZeroAreaIsHundredAndFitRecoversPolynomial) {
  ASSERT_EQ(1, LoadTable("area0.csv",
                         PointTable("seat back stiffness measurement", "V1.0", 4, 8, 4, "0")));
  SeatStiffnessMeasurement m;
  ASSERT_EQ(0, KV_ReadSeatStiffnessMeasurement(&m, 1));
  EXPECT_DOUBLE_EQ(100.0, m.referencePressureArea);
  SeatPartStiffness model;
  ASSERT_EQ(0, KV_FitSeatPartStiffness(&model, &m));
  EXPECT_EQ(3, model.degree);
  EXPECT_EQ(2, model.rows);
  // A grid of several points leaves the fit uncalibrated, unlike the single point below.
  EXPECT_EQ(0, model.calibrated);
  EXPECT_NEAR(4.0, model.maxPressure, 1e-12);
  for (const auto& row : model.points)
    for (const SeatStiffnessPoint& p : row) {
      EXPECT_NEAR(0.5, p.coefficients[0], 1e-7);
      EXPECT_NEAR(0.02, p.coefficients[1], 1e-7);
      EXPECT_NEAR(0.001, p.coefficients[2], 1e-7);
    }
  // One point: a 1 × 1 grid, calibrated at angle 0 by the fit.
  ASSERT_EQ(1,
            LoadTable("one.csv", PointTable("seat back stiffness measurement", "V1.0", 3, 1, 1)));
  // m and model still hold the eight-point results, so this also checks that reading and fitting
  // replace the old grid.
  ASSERT_EQ(0, KV_ReadSeatStiffnessMeasurement(&m, 1));
  ASSERT_EQ(0, KV_FitSeatPartStiffness(&model, &m));
  EXPECT_EQ(1, model.rows * model.cols);
  EXPECT_EQ(1, model.calibrated);
  // The table's own angle is 12.5, but the fit of a single point sets 0.
  EXPECT_EQ(0.0, model.angle);
  CSVFileReader_unload();
}

// The origin table: anchor at (2, 0), cases from row 13 on.
std::string OriginTable(int cases, const char* version = "V1.0") {
  // The title is the cushion's, but the anchor is the German "Sitzkennung", where the point table
  // uses the English text.
  std::ostringstream t;
  t << "KORVEL;seat cushion stiffness measurement;" << version << "\n";
  t << "x\n";
  t << "Sitzkennung;;ORIG-1\n";
  t << ";;;3.0\n";
  t << "x\nx\nx\nx\n";
  t << ";;0;0;10;;;;1;1;1\n";  // r + 6: reference position, S1
  t << ";;;;;;;;2;2;2\n";      // r + 7: W1
  t << "x\nx\nx\n";
  for (int i = 0; i < cases; ++i) {
    // load2 repeats after four cases and the tilt zB − zA after three, so neither simply follows
    // load1, which grows steadily.
    const double l1 = 100 + 40 * i, l2 = 5 + 3 * (i % 4);
    // 2.0 is the first area later passed to the fit. Case 0 has x = 100 / 2 = 50 and zA = 9.5,
    // which is 0.5 below the reference height of 10.
    const double zA = 10 - 0.01 * (l1 / 2.0);  // the sinking follows x only
    const double zB = zA + 4.0 * (i % 3);
    // The corner points take columns 2 to 13: two at x = 0 with height zA, then two at x = 400
    // with height zB. The loads follow in columns 15 and 16.
    t << "case" << i << ";;0;-5;" << zA << ";0;5;" << zA << ";400;-5;" << zB << ";400;5;" << zB
      << ";;" << l1 << ";" << l2 << "\n";
  }
  return t.str();
}

TEST(SeatStiffnessTable, OriginTableAndRegressionFit) {
  ASSERT_EQ(1, LoadTable("orig6.csv", OriginTable(6)));
  SeatCushionOriginMeasurement m;
  // Six cases are fewer than the seven coefficients of each regression.
  EXPECT_EQ(1045, KV_ReadCushionOriginMeasurement(&m));
  ASSERT_EQ(1, LoadTable("origv11.csv", OriginTable(9, "V1.1")));
  // V1.1 is refused here although the cushion's point table accepts it; the two tables have
  // separate version rules.
  EXPECT_EQ(1041, KV_ReadCushionOriginMeasurement(&m));
  ASSERT_EQ(1, LoadTable("orig9.csv", OriginTable(9)));
  ASSERT_EQ(0, KV_ReadCushionOriginMeasurement(&m));
  EXPECT_EQ(9, m.caseCount);
  EXPECT_EQ("ORIG-1", m.identifier);
  EXPECT_DOUBLE_EQ(10.0, m.referencePosition.z);
  SeatCushionOriginStiffness model;
  // The areas 2.0 and 4.0 turn the loads into x and y, and 0.1 widens the pressure range, as the
  // minimum checks at the end show.
  ASSERT_EQ(0, KV_FitCushionOriginStiffness(&m, &model, 2.0, 4.0, 0.1));
  EXPECT_EQ(1, model.defined);
  // The sinking is −0.01·x exactly.
  EXPECT_NEAR(0.0, model.c[0], 1e-9);
  EXPECT_NEAR(-0.01, model.cx[0], 1e-9);
  EXPECT_NEAR(0.0, model.cy[0], 1e-9);
  EXPECT_NEAR(0.0, model.cxxx[0], 1e-12);
  // At x = 60 the sinking is −0.01 · 60 = −0.6. The large y of 700 would reveal any stray y term.
  EXPECT_NEAR(-0.6, KV_CushionOriginValue(model, 0, 60, 700), 1e-7);
  // The pan angle is a least-squares solution: its residual is orthogonal
  // to every column (rows 1, x, y, x², y², x³, y³).
  double L = 0;
  for (const SeatCushionOriginCase& k : m.cases)
    L += std::hypot(400.0, (k.p3.z + k.p4.z) / 2 - (k.p1.z + k.p2.z) / 2);
  // The mean length over all cases is used for every case, not the case's own length. With tilts
  // of 0, 4 and 8 it is slightly above 400.
  L /= m.cases.size();
  double normal[7] = {0};
  double ymin = 1e300;
  for (const SeatCushionOriginCase& k : m.cases) {
    const double x = k.load1 / 2.0, y = k.load2 * L / 4.0;
    ymin = std::min(ymin, y);
    const double zA = (k.p1.z + k.p2.z) / 2 - 10, zB = (k.p3.z + k.p4.z) / 2 - 10;
    const double target = std::sin((zB - zA) / L) * 180 / M_PI;
    const double row[7] = {1, x, y, x * x, y * y, x * x * x, y * y * y};
    const double r = KV_CushionOriginValue(model, 1, x, y) - target;
    // Sums column times residual over the cases. At a least-squares minimum all seven sums vanish,
    // so the fit is checked without knowing its coefficients.
    for (int j = 0; j < 7; ++j) normal[j] += row[j] * r;
  }
  // The columns range from 1 to y³, so their sums are scaled before sharing one tolerance. Integer
  // division gives 800 for 1 and x, 800² for y and x², 800³ for y² and x³, and 800⁴ for y³.
  for (int j = 0; j < 7; ++j) EXPECT_NEAR(0.0, normal[j] / std::pow(800.0, j / 2 + 1), 1e-6) << j;
  // Index 0 is x and index 1 is y. The smallest x of 50 is lowered by the margin of 0.1 to 45.
  EXPECT_NEAR(50.0 * 0.9, model.minPressure[0], 1e-9);
  EXPECT_NEAR(ymin * 0.9, model.minPressure[1], 1e-9);
  CSVFileReader_unload();
}

TEST(SeatStiffnessBlocks, WriteReadAndBounds) {
  SeatPartStiffness model;
  model.defined = 1;
  model.identifier = "B-1";
  model.rows = 1;
  model.cols = 2;
  model.degree = 3;
  model.points.assign(1, std::vector<SeatStiffnessPoint>(2));
  model.points[0][0].unloadPosition = {1.26, 2, 3};
  model.points[0][0].coefficients = {0.5, 0.25, 0.125};
  model.points[0][1].unloadPosition = {4, 5, 6};
  model.points[0][1].coefficients = {1, 2, 3};
  model.maxPressure = 2.5;
  model.calibrated = 1;
  model.angle = 22.5;
  const std::string path = TempPath("block.txt");
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_TRUE(f);
  // Both blocks go into one file under the same part name. "user defined" writes the model's data,
  // while any library key, as in the next call, leaves them out.
  EXPECT_EQ(0, KV_WriteSeatPartStiffnessBlock(f, "back", model, "user defined"));
  EXPECT_EQ(0, KV_WriteSeatPartStiffnessBlock(f, "back", model, "LIB-KEY"));
  std::fclose(f);
  f = std::fopen(path.c_str(), "r");
  SeatPartStiffness read;
  char key[256];
  // Reading continues from the current file position, so the second call on the same handle finds
  // the second block.
  ASSERT_EQ(0, KV_ReadSeatPartStiffness(f, "back", &read, key));
  EXPECT_STREQ("user defined", key);
  EXPECT_EQ(1, read.defined);
  EXPECT_EQ("B-1", read.identifier);
  EXPECT_DOUBLE_EQ(1.3, read.points[0][0].unloadPosition.x);  // one decimal
  EXPECT_DOUBLE_EQ(3.0, read.points[0][1].coefficients[2]);
  EXPECT_EQ(1, read.calibrated);
  EXPECT_DOUBLE_EQ(22.5, read.angle);
  // A library key: a defined line with 0, no data, undefined with "---".
  ASSERT_EQ(0, KV_ReadSeatPartStiffness(f, "back", &read, key));
  EXPECT_STREQ("LIB-KEY", key);
  EXPECT_EQ(0, read.defined);
  EXPECT_EQ("---", read.identifier);
  EXPECT_EQ(0, read.calibrated);
  std::fclose(f);

  // Sizes beyond the bounds are refused before anything is allocated.
  for (const char* bad : {"dimensions = 200 100\ndegree = 3\n", "dimensions = 1 1\ndegree = 0\n",
                          "dimensions = 1 1\ndegree = 11\n", "dimensions = -1 5\ndegree = 3\n"}) {
    WriteText(path, std::string("seat back stiffness = \"user defined\"\nseat back defined = 1\n"
                                "seat back identifier = \"x\"\n") +
                        bad);
    f = std::fopen(path.c_str(), "r");
    EXPECT_EQ(1, KV_ReadSeatPartStiffness(f, "back", &read, key)) << bad;
    std::fclose(f);
  }

  // Only a few fields are set, with cyyy and maxPressure at index 1, so a mix-up of the two
  // regressions' entries would show.
  SeatCushionOriginStiffness origin;
  origin.defined = 1;
  origin.identifier = "O-1";
  origin.cyyy[1] = -0.5;
  origin.maxPressure[1] = 9.125;
  origin.calibrated = 1;
  origin.panAngle = 4.5;
  f = std::fopen(path.c_str(), "w");
  EXPECT_EQ(0, KV_WriteCushionOriginBlock(f, origin, "user defined"));
  std::fclose(f);
  f = std::fopen(path.c_str(), "r");
  SeatCushionOriginStiffness o2;
  ASSERT_EQ(0, KV_ReadCushionOriginBlock(f, &o2, key));
  std::fclose(f);
  EXPECT_EQ("O-1", o2.identifier);
  EXPECT_DOUBLE_EQ(-0.5, o2.cyyy[1]);
  EXPECT_DOUBLE_EQ(9.125, o2.maxPressure[1]);
  EXPECT_DOUBLE_EQ(4.5, o2.panAngle);

  EXPECT_EQ(903, KV_WriteCushionStiffness(nullptr, 1, "undefined"));
  EXPECT_EQ(903, KV_ReadCushionStiffness(nullptr, 1, nullptr, nullptr, nullptr));
  f = std::fopen(path.c_str(), "r");
  EXPECT_EQ(903, KV_WriteCushionStiffness(f, 5, "undefined"));
  // An unknown part gives 23 when reading but 903 when writing. The null targets show that the
  // refusal comes before anything is stored.
  EXPECT_EQ(23, KV_ReadCushionStiffness(f, 5, nullptr, nullptr, nullptr));
  std::fclose(f);
}

TEST(SeatStiffnessStatus, KindsAndStates) {
  // The stiffness state is shared by the whole process, so the test clears it before use and again
  // below.
  KV_SeatStiffnessNew();
  SeatStiffnessState& s = KV_SeatStiffnessState();
  // Kind 1 asks for the back; 0 and 2 report the cushion's codes. An unknown kind such as 7 counts
  // as no error.
  EXPECT_EQ(1043, KV_SeatStiffnessStatus(0));
  EXPECT_EQ(1044, KV_SeatStiffnessStatus(1));
  EXPECT_EQ(1043, KV_SeatStiffnessStatus(2));
  EXPECT_EQ(0, KV_SeatStiffnessStatus(7));
  s.back.defined = 1;
  s.cushion.defined = 1;
  s.cushionOrigin.defined = 1;
  // Defined but not calibrated is a state of its own: 1049 for the cushion kinds and 1050 for the
  // back. Only the back is calibrated next, which brings its status to 0.
  EXPECT_EQ(1049, KV_SeatStiffnessStatus(0));
  EXPECT_EQ(1050, KV_SeatStiffnessStatus(1));
  EXPECT_EQ(1049, KV_SeatStiffnessStatus(2));
  s.back.calibrated = 1;
  EXPECT_EQ(0, KV_SeatStiffnessStatus(1));
  KV_SeatStiffnessNew();
  EXPECT_EQ(1044, KV_SeatStiffnessStatus(1));
  // Sorts the key stored in a seat file: 1 for no stiffness, 0 for data written in the file
  // itself, 2 for any other text, taken as a library key.
  EXPECT_EQ(1, KV_SeatStiffnessNameKind("undefined"));
  EXPECT_EQ(0, KV_SeatStiffnessNameKind("user defined"));
  EXPECT_EQ(2, KV_SeatStiffnessNameKind("FOAM-A"));
}

TEST(SeatStiffnessLibrary, FixtureConfiguration) {
  const std::string path = TempPath("configuration.csv");
  WriteText(path,
            "part;name (de);name;identifier (de);identifier;file\n"
            "backrest;Lehne A;Back A;Kennung A;Ident A;back_a.csv\n"
            "CUSHION;Kissen B;Cushion B;Kennung B;Ident B;cushion_b.csv\n"
            "cushion;Kissen C;;Kennung C;Ident C;cushion_c.csv\n"
            "door;Tuer;Door;K;I;door.csv\n");
  std::vector<SeatStiffnessEntry> back, cushion;
  // The flag selects the language: false takes the English name and identifier, true the German
  // ones. The part name is matched regardless of case, and the door row goes into neither list.
  ASSERT_EQ(0, KV_ReadSeatStiffnessLibrary(path.c_str(), false, &back, &cushion));
  ASSERT_EQ(1u, back.size());
  ASSERT_EQ(1u, cushion.size());  // the row without an English name is left out
  EXPECT_EQ("Back A", back[0].name);
  EXPECT_EQ("Back A", back[0].key);
  EXPECT_EQ("Ident A", back[0].identifier);
  EXPECT_EQ("cushion_b.csv", cushion[0].file);
  ASSERT_EQ(0, KV_ReadSeatStiffnessLibrary(path.c_str(), true, &back, &cushion));
  // Two entries and not three: the second read replaces the list instead of appending to it. The
  // row without an English name counts now because its German name is filled.
  ASSERT_EQ(2u, cushion.size());
  EXPECT_EQ("Kissen B", cushion[0].name);
  // The key stays the English name in either language, so a stored key does not depend on the
  // language in use.
  EXPECT_EQ("Cushion B", cushion[0].key);
  EXPECT_EQ("Kennung B", cushion[0].identifier);
  // The installed library holds its header row only.
  EXPECT_EQ(0, KV_InitSeatStiffnessLibrary());
  EXPECT_TRUE(KV_SeatStiffnessLibrary(0).empty());
  EXPECT_TRUE(KV_SeatStiffnessLibrary(1).empty());
}

TEST(SeatStiffnessTemplate, CopyAppendsExtensionOnceWithOwnerWrite) {
  const std::string templ = TempPath("template.xls");
  WriteText(templ, "template");
  // The template is made read-only so that the owner-write check below fails if the copy merely
  // takes over the source's mode.
  chmod(templ.c_str(), 0444);
  const std::string target = TempPath("protocol");
  // Removes the copy of an earlier run, which could otherwise satisfy the checks on its own.
  std::remove((target + ".xls").c_str());
  EXPECT_EQ(0, KV_SeatStiffnessCopyFile(templ.c_str(), target.c_str(), true));
  struct stat st;
  ASSERT_EQ(0, stat((target + ".xls").c_str(), &st));
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  EXPECT_FALSE(st.st_mode & S_IWOTH);
  // An extension already present is recognised in capitals too, so no second one is added.
  EXPECT_EQ(0, KV_SeatStiffnessCopyFile(templ.c_str(), (target + ".XLS").c_str(), true));
  EXPECT_EQ(0, stat((target + ".XLS").c_str(), &st));
  EXPECT_NE(0, stat((target + ".XLS.xls").c_str(), &st));
  EXPECT_EQ(1, KV_SeatStiffnessCopyFile((templ + "-missing").c_str(), target.c_str(), true));
  EXPECT_EQ(903, KV_SeatStiffnessCopyTemplate(3, target.c_str()));
  // Makes the template writable again; otherwise the next run could not overwrite it in WriteText.
  chmod(templ.c_str(), 0644);
}

}  // namespace KORVEL_UNITY_ID
