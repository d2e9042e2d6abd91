// Tracker data, trajectory files and the tracker-based anthropometry
// adjustment, on the standard bodies of the shipped installation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "misc/anthro/adjust/anthro_adjust.h"
#include "misc/anthro/adjust/tracker_info.h"
#include "misc/anthro/korrel_info.h"
#include "misc/anthro/mass_info.h"
#include "misc/anthro/nation_info.h"
#include "misc/tests/anthro_test_support.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using anthroadjust::trackerSet;

// The ten labels of the export with their reference points.
const std::vector<std::pair<std::string, std::string>> kLabels = {
    {"pelvis", "BECKENMITTE"},      {"ltibia", "KNIELINKS"},         {"rtibia", "KNIERECHTS"},
    {"lfoot", "FUSSLINKS"},         {"rfoot", "FUSSRECHTS"},         {"head", "STIRN"},
    {"lradius", "ELLENBOGENLINKS"}, {"rradius", "ELLENBOGENRECHTS"}, {"lhand", "HANDRUECKENLINKS"},
    {"rhand", "HANDRUECKENRECHTS"}};

// Value of tracker t (label index), axis a, frame f in the files below.
double Value(int t, int a, int f) { return 1000.0 * t + 10.0 * a + 0.5 * f; }

// A trajectory export: the labels in the given order, one column per axis,
// `frames` data lines, with `extra` columns appended to the header.
std::string Export(const std::vector<int>& order, int frames, const std::string& extraHeader = "",
                   const std::string& extraValues = "") {
  std::ostringstream out;
  out << "Trajectories\n\nFrame";
  for (int t : order)
    for (const char* axis : {"<T-X>", "<T-Y>", "<T-Z>"})
      out << ",Subject:" << kLabels[t].first << " " << axis;
  out << extraHeader << "\n";
  for (int f = 0; f < frames; ++f) {
    out << f;
    for (int t : order)
      for (int a = 0; a < 3; ++a) out << "," << anthro_test::Num(Value(t, a, f));
    out << extraValues << "\r\n";
    if (f == 1) out << "  \t\n";  // a blank line between data lines
  }
  return out.str();
}

class Trajectories : public ::testing::Test {
 protected:
  ~Trajectories() override { trackerSet().clear(); }
  korvel_test::TempDir dir_;
};

TEST_F(Trajectories, LoadKeepsHeaderOrderAndTheValuesPythonReads) {
  const std::vector<int> order = {5, 0, 9, 8, 1, 2, 3, 4, 7, 6};
  const std::string path = dir_.write("t.csv", Export(order, 4));
  ASSERT_EQ(ANTHROADJUST_LoadTrajectories(path.c_str()), 0);
  ASSERT_EQ(trackerSet().size(), 10u);
  // Python's csv reader: data rows (non-empty, after title and header) and
  // the columns of every tracker.
  const std::vector<double> ref = anthro_test::Python(
      dir_,
      "import csv, sys\n"
      "rows = [r for r in csv.reader(open(sys.argv[1], newline='')) if ''.join(r).strip()]\n"
      "head, data = rows[1], rows[2:]\n"
      "print(len(data))\n"
      "for label in sys.argv[2:]:\n"
      "  for r in data:\n"
      "    for axis in ('<T-X>', '<T-Y>', '<T-Z>'):\n"
      "      c = [i for i, h in enumerate(head) if label in h and axis in h][-1]\n"
      "      print(r[c])\n",
      [&] {
        std::vector<std::string> args = {path};
        for (int t : order) args.push_back(kLabels[t].first);
        return args;
      }());
  ASSERT_EQ(ref.size(), 1u + 10 * 4 * 3);
  EXPECT_EQ(ref[0], 4);
  size_t k = 1;
  for (size_t i = 0; i < order.size(); ++i) {
    const TrackerInfo& t = trackerSet()[i];
    EXPECT_EQ(t.getName(), kLabels[order[i]].second);
    ASSERT_EQ(t.getFrameCount(), 4u);
    for (size_t f = 0; f < 4; ++f) {
      EXPECT_EQ(t.getFrameValue(f).x, ref[k++]);
      EXPECT_EQ(t.getFrameValue(f).y, ref[k++]);
      EXPECT_EQ(t.getFrameValue(f).z, ref[k++]);
    }
  }
}

TEST_F(Trajectories, ALaterColumnOfTheSameAxisWins) {
  const std::string path =
      dir_.write("t.csv", Export({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 2, ",Xhead <T-X>", ",-7"));
  ASSERT_EQ(ANTHROADJUST_LoadTrajectories(path.c_str()), 0);
  const TrackerInfo* head = anthroadjust::findTrackerByName("STIRN");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->getFrameValue(1).x, -7.0);
  EXPECT_EQ(head->getFrameValue(1).y, Value(5, 1, 1));
}

TEST_F(Trajectories, MalformedFilesFailAndLeaveTheSetEmpty) {
  const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::string noZ = Export(all, 2);
  noZ.replace(noZ.find("Subject:rhand <T-Z>"), 19, "Subject:rhand <T-Q>");
  std::string oneMore = Export(all, 2);
  oneMore.insert(oneMore.find("\r\n"), ",1");
  std::string oneLess = Export(all, 2);
  oneLess.erase(oneLess.rfind(','), oneLess.find("\r\n", oneLess.rfind(',')) - oneLess.rfind(','));
  std::string emptyCell = Export(all, 2);
  const size_t cell = emptyCell.find("\n0,") + 3;
  emptyCell.erase(cell, emptyCell.find(',', cell) - cell);
  std::string word = Export(all, 2);
  word.replace(word.find("\n1,") + 3, 1, "x");
  std::string title = "Trajectories,100\n" + Export(all, 2).substr(13);
  std::string frame = Export(all, 2);
  frame.replace(frame.find("Frame"), 5, "frame");
  std::string nine = Export({0, 1, 2, 3, 4, 5, 6, 7, 8}, 2);
  std::string longLine = Export(all, 2) + "2" + std::string(5000, ' ') + "\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a tracker without z column", noZ},
      {"a data line with one value more", oneMore},
      {"a data line with one value less", oneLess},
      {"an empty cell", emptyCell},
      {"a field that is no number", word},
      {"a title with a second field", title},
      {"no \"Frame\"", frame},
      {"nine trackers", nine},
      {"a header without data lines", Export(all, 0)},
      {"a line over 4999 characters", longLine},
      {"an empty file", ""},
  };
  const std::string good = dir_.write("good.csv", Export(all, 2));
  for (const auto& c : cases) {
    ASSERT_EQ(ANTHROADJUST_LoadTrajectories(good.c_str()), 0);
    const std::string path = dir_.write("bad.csv", c.text);
    EXPECT_EQ(ANTHROADJUST_LoadTrajectories(path.c_str()), 9) << c.name;
    EXPECT_TRUE(trackerSet().empty()) << c.name;
  }
  EXPECT_EQ(ANTHROADJUST_LoadTrajectories(nullptr), 14);
  EXPECT_EQ(ANTHROADJUST_LoadTrajectories(dir_.file("none.csv").c_str()), 7);
}

TEST_F(Trajectories, CallerDataIsCopiedAndChecked) {
  const t3DPoint frames[2] = {{1, 2, 3}, {4, 5, 6}};
  tTrackerTrajectory trackers[2] = {{"STIRN", AABP_HEAD, frames},
                                    {"BECKENMITTE", AABP_PELVIS, frames}};
  tTrackerData data{2, 2, trackers};
  ASSERT_EQ(ANTHROADJUST_ConvertInputData(&data), 0);
  ASSERT_EQ(trackerSet().size(), 2u);
  EXPECT_EQ(trackerSet()[1].getAssignedBodyPart(), AABP_PELVIS);
  EXPECT_EQ(trackerSet()[1].getFrameValue(1).z, 6.0);
  EXPECT_EQ(ANTHROADJUST_ConvertInputData(nullptr), 5);
  trackers[1].name = nullptr;
  EXPECT_EQ(ANTHROADJUST_ConvertInputData(&data), 11);
  EXPECT_TRUE(trackerSet().empty());
  trackers[1].name = "BECKENMITTE";
  data.frameCount = 0;
  EXPECT_EQ(ANTHROADJUST_ConvertInputData(&data), 10);
  EXPECT_TRUE(trackerSet().empty());
  long count = 0;
  char** names = nullptr;
  t3DPoint* positions = nullptr;
  EXPECT_EQ(ANTHROADJUST_GetNameAndPosFromAllTrackers(&count, &names, &positions), 10);
}

TEST_F(Trajectories, WindowAveragesAndDeviationsMatchNumpy) {
  std::vector<t3DPoint> frames;
  for (int i = 0; i < 25; ++i)
    frames.push_back({std::sin(i * 0.7) * 30.0, i * i * 0.25, std::cos(i * 1.3) * 5.0 + i});
  std::ostringstream values;
  for (const t3DPoint& p : frames)
    values << anthro_test::Num(p.x) << " " << anthro_test::Num(p.y) << " " << anthro_test::Num(p.z)
           << " ";
  // (centre, half width): clipped at the start, at the end, the whole
  // trajectory, a single frame.
  const std::vector<std::pair<long, long>> windows = {{2, 5}, {23, 4}, {12, 100}, {7, 0}};
  std::ostringstream args;
  for (const auto& w : windows) args << w.first << " " << w.second << " ";
  const std::vector<double> ref =
      anthro_test::Python(dir_,
                          "import sys, numpy as np\n"
                          "p = np.array([float(v) for v in sys.argv[1].split()]).reshape(-1, 3)\n"
                          "w = [int(v) for v in sys.argv[2].split()]\n"
                          "for c, h in zip(w[0::2], w[1::2]):\n"
                          "  s = p[max(c - h, 0):min(c + h, len(p) - 1) + 1]\n"
                          "  m = s.mean(axis=0)\n"
                          "  print(*m, s.std(axis=0).max())\n",
                          {values.str(), args.str()});
  ASSERT_EQ(ref.size(), 4 * windows.size());
  for (size_t i = 0; i < windows.size(); ++i) {
    TrackerInfo t("STIRN", AABP_HEAD, frames);
    t.calculateAverageValueAndDispersion(windows[i].first, windows[i].second);
    EXPECT_NEAR(t.getAverageValue().x, ref[4 * i], 1e-9) << i;
    EXPECT_NEAR(t.getAverageValue().y, ref[4 * i + 1], 1e-9) << i;
    EXPECT_NEAR(t.getAverageValue().z, ref[4 * i + 2], 1e-9) << i;
    EXPECT_NEAR(t.getDispersionValue(), ref[4 * i + 3], 1e-9) << i;
  }
  TrackerInfo empty("STIRN", AABP_HEAD, {});
  empty.calculateAverageValueAndDispersion(0, 3);
  EXPECT_EQ(empty.getDispersionValue(), 0.0);
}

std::string Defaults(const std::string& switches = "1 1 1\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n",
                     long passes = 20, long trace = 0, long half = 10) {
  std::ostringstream out;
  out << "0.001 0.1 0.05 0.5\n"
      << passes << " 2012 " << half << " " << half << "\n"
      << switches << trace << "\n";
  return out.str();
}

TEST_F(Trajectories, ParameterFilesMustBeWhole) {
  anthroadjust::tAdjustDefaults d;
  ASSERT_EQ(anthroadjust::readAdjustDefaults(&d), 0);  // the shipped file
  EXPECT_EQ(d.maxPasses, 20);
  EXPECT_EQ(d.accelerationYear, 2012);
  EXPECT_EQ(d.switches[5].z, 1);
  const struct {
    const char* name;
    std::string text;
    long code;
  } cases[] = {
      {"complete", Defaults("1 1 1\n0 0 1\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n", 3, 1), 0},
      {"an entry short", Defaults().substr(0, Defaults().rfind('0')), 2},
      {"a word for a number",
       "0.001 0.1 x 0.5 20 2012 10 10\n1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0\n", 2},
      {"a distance with all switches 0", Defaults("1 1 1\n0 0 0\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n"), 2},
      {"a pass limit of 0", Defaults("1 1 1\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n", 0), 2},
      {"a negative half width", Defaults("1 1 1\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n", 20, 0, -1),
       2},
      {"an empty file", "", 2},
  };
  for (const auto& c : cases) {
    const std::string path = dir_.write("defaults.dat", c.text);
    EXPECT_EQ(anthroadjust::readAdjustDefaults(&d, path.c_str()), c.code) << c.name;
  }
  EXPECT_EQ(anthroadjust::readAdjustDefaults(&d, dir_.file("none").c_str()), 2);
}

TEST(AdjustmentSteps, RatioClampClipAndTurn) {
  EXPECT_DOUBLE_EQ(anthroadjust::clampRatio(1.3, 1.0, 0.1), 1.1);
  EXPECT_DOUBLE_EQ(anthroadjust::clampRatio(1.3, 0.5, 0.1), 1.05);
  EXPECT_DOUBLE_EQ(anthroadjust::clampRatio(0.5, 1.0, 0.1), 0.9);
  EXPECT_DOUBLE_EQ(anthroadjust::clampRatio(1.02, 1.0, 0.1), 1.02);
  // A swing back within the band; a swing back beyond it; no swing back.
  EXPECT_TRUE(anthroadjust::isOscillation(100.0, 102.0, 100.5, 0.05));
  EXPECT_FALSE(anthroadjust::isOscillation(100.0, 120.0, 80.0, 0.05));
  EXPECT_FALSE(anthroadjust::isOscillation(100.0, 99.0, 98.0, 0.05));
  EXPECT_NEAR(anthroadjust::clipSittingHeight(1000.0, 1800.0, 0.484, 0.55), 988.2, 1e-9);
  EXPECT_NEAR(anthroadjust::clipSittingHeight(800.0, 1800.0, 0.484, 0.55), 0.485 * 1800.0, 1e-9);
  EXPECT_EQ(anthroadjust::clipSittingHeight(930.0, 1800.0, 0.484, 0.55), 930.0);
  // The kernel's y points to the manikin's left.  Unturned: no turn; the
  // right hand in -x of the left (turned by -90 degrees about z): -90; in +x:
  // +90; behind the left one: 180.
  EXPECT_NEAR(anthroadjust::turnAngle({0, -5, 0}, {0, 1, 0}), 0.0, 1e-12);
  EXPECT_NEAR(anthroadjust::turnAngle({-1, 0, 0}, {0, 0, 0}), -90.0, 1e-12);
  EXPECT_NEAR(anthroadjust::turnAngle({1, 0, 0}, {0, 0, 0}), 90.0, 1e-12);
  EXPECT_NEAR(std::fabs(anthroadjust::turnAngle({0, 1, 0}, {0, -1, 0})), 180.0, 1e-12);
}

// The standard bodies with the ten reference points of the trackers, each
// at the origin of its body part (the joint that starts it), so that it
// follows the segment lengths.
class Adjustment : public kvs_test::KvsSession {
 protected:
  Adjustment()
      : kfg_("ANTHROKFG", korvel_test::SourceDir() + "/runtime/anthrostat"),
        fehler_("FEHLER", temp_.path()),
        progfehl_("PROGFEHL", "errors.log") {}
  ~Adjustment() override {
    trackerSet().clear();
    anthroadjust::setDefaultsFile("");
    ANTHROADJUST_SetProgressBarFunction(nullptr);
    Free_Full_Mass_Info();
    Free_Korrel_Info();
    tModelDefaults* d = nullptr;
    KAE_ModellDataInit(&d);
  }

  static long German(const char* name, long gender = GENDER_MAN) {
    tManDefinition definition{gender, MODEL_M0597};
    tManCreationParams params{};
    params.mode = MDT_TYPOLOGY;
    params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
    params.typologyCorpulence = TC_MEDIUM_WAIST;
    params.typologyProportion = TP_MEDIUM_TORSO;
    params.ageGroup = AGE_ALL;
    params.nation = NATION_GERMANY;
    params.childAge = -1;
    params.accelerationYear = 2012;
    long id = -1;
    EXPECT_EQ(KVS_CreateManikin(name, &definition, &params, &id), KVSERR_OK);
    return id;
  }

  // The reference-point file of the ten trackers, written from a Man.
  std::string RefPointFile() {
    const long man = German("RefMan");
    const std::string zero = korvel_test::SourceDir() + "/runtime/anthropometryadjust/Null.posture";
    EXPECT_EQ(KVS_LoadDataSet(man, zero.c_str(), DST_POSTURE), KVSERR_OK);
    const std::map<std::string, std::string> elementOf = {
        {"BECKENMITTE", "BEC"},      {"KNIELINKS", "USL"},        {"KNIERECHTS", "USR"},
        {"FUSSLINKS", "FUL"},        {"FUSSRECHTS", "FUR"},       {"STIRN", "KO"},
        {"ELLENBOGENLINKS", "UAL"},  {"ELLENBOGENRECHTS", "UAR"}, {"HANDRUECKENLINKS", "HAL"},
        {"HANDRUECKENRECHTS", "HAR"}};
    // The joint that starts each body part.
    std::map<std::string, t3DPoint> origin;
    tListObject joints{};
    EXPECT_EQ(KVS_GetJointAngleList(man, &joints.joints), KVSERR_OK);
    for (int j = 0; j < joints.joints.count; ++j) {
      char* name = nullptr;
      if (KVS_MapId2Name(man, MPM_JOINT, joints.joints.ids[j], OF_GENERIC, &name) != KVSERR_OK)
        continue;
      char* element = nullptr;
      long type = 0;
      long point = -1;
      t3DPoint p{};
      if (KVS_MapElement2Type(man, name, &element, &type) == KVSERR_OK && element &&
          !origin.count(element) && KVS_MapName2Id(man, MPM_BODYPOINT, name, &point) == KVSERR_OK &&
          KVS_GetBodyPointCoords(man, point, &p) == KVSERR_OK)
        origin[element] = p;
      kvsFreeString(&element);
      kvsFreeString(&name);
    }
    DestroyListObjectCont(&joints, LT_JOINTS);
    long hip = -1;
    t3DPoint hipPoint{};
    EXPECT_EQ(KVS_MapHipCenter2Id(man, &hip), KVSERR_OK);
    EXPECT_EQ(KVS_GetBodyPointCoords(man, hip, &hipPoint), KVSERR_OK);
    origin["BEC"] = hipPoint;
    for (const auto& ref : elementOf) {
      long element = -1, id = -1, state = 0;
      EXPECT_EQ(KVS_MapName2Id(man, MPM_ELEMENT, ref.second.c_str(), &element), KVSERR_OK);
      EXPECT_TRUE(origin.count(ref.second)) << ref.second;
      t3DPoint p = origin[ref.second];
      std::string name = ref.first;
      EXPECT_EQ(
          KVS_CreateRefPoint(man, FM_FORCE, MPM_ELEMENT, element, &p, &name[0], 1, &id, &state),
          KVSERR_OK)
          << ref.first;
    }
    const std::string path = temp_.file("trackers.refpoints");
    EXPECT_EQ(KVS_SaveDataSet(man, path.c_str(), DST_REFPOINTS), KVSERR_OK);
    EXPECT_EQ(KVS_DeleteManikin(man), KVSERR_OK);
    return path;
  }

  long Measure(long man, const char* name) {
    long id = -1;
    EXPECT_EQ(KVS_MapName2Id(man, MPM_BODYMEAS, name, &id), KVSERR_OK) << name;
    tAnthroIDList all{};
    EXPECT_EQ(KVS_CalcBodyMeasures(man, BMD_ALL_MEASURES, &all), KVSERR_OK);
    double value = -1;
    for (int i = 0; i < all.count; ++i)
      if (all.ids[i] == id) value = all.values[i];
    tListObject object{};
    object.bodyMeasIds = all;
    DestroyListObjectCont(&object, LT_BODYMEAS_W_IDS);
    return std::lround(value * 1000.0);
  }
  double Value(long man, const char* name) { return Measure(man, name) / 1000.0; }

  // The person: a Man with sitting height, upper arms (with the shoulder
  // breadth, which the adjustment scales with them) and thighs changed and
  // the other measures completed by the statistics, carrying the reference
  // points; trackers (3 still frames) at them.
  void Person(const std::string& refs) {
    person_ = German("Person");
    ASSERT_EQ(anthroadjust::initAnthroStatistics(NATION_GERMANY, AGE_ALL, 2012), 0);
    const std::map<std::string, double> factors = {
        {"STL", 1.03}, {"LOAL", 1.05}, {"LSBD", 1.05}, {"LKNGSL", 0.96}};
    std::vector<long> ids;
    std::vector<double> values;
    for (const char* name : {"STL", "LUALHD", "LBEB", "LKNGSL", "LKNHS", "LOAL", "LSBD", "KPH"}) {
      long id = -1;
      ASSERT_EQ(KVS_MapName2Id(person_, MPM_BODYMEAS, name, &id), KVSERR_OK);
      ids.push_back(id);
      values.push_back(Value(person_, name) * (factors.count(name) ? factors.at(name) : 1.0));
    }
    tAnthroIDList list{static_cast<int>(ids.size()), ids.data(), values.data()};
    ASSERT_EQ(ANTHROADJUST_AdjustManikin(person_, NATION_GERMANY, AGE_ALL, 2012, GENDER_MAN, list),
              0);
    for (const auto& f : factors) wanted_[f.first] = Value(person_, f.first.c_str());
    ASSERT_EQ(ANTHROADJUST_InitManikin(person_, refs.c_str()), 0);
    for (const auto& label : kLabels) {
      t3DPoint p{};
      ASSERT_EQ(anthroadjust::getBodyPointPosition(label.second, person_, &p), 0) << label.second;
      positions_.push_back({p, p, p});
    }
    for (size_t i = 0; i < kLabels.size(); ++i)
      trajectories_.push_back({kLabels[i].second.c_str(), 0, positions_[i].data()});
    data_ = tTrackerData{10, 3, trajectories_.data()};
  }

  korvel_test::ScopedEnv kfg_;
  korvel_test::ScopedEnv fehler_;
  korvel_test::ScopedEnv progfehl_;
  long person_ = -1;
  std::map<std::string, double> wanted_;
  std::vector<std::vector<t3DPoint>> positions_;
  std::vector<tTrackerTrajectory> trajectories_;
  tTrackerData data_{};
};

TEST_F(Adjustment, AssignmentFlagsBodyParts) {
  const std::string refs = RefPointFile();
  Person(refs);
  ASSERT_EQ(ANTHROADJUST_ConvertInputData(&data_), 0);
  long flags[10];
  ASSERT_EQ(ANTHROADJUST_AssignRefpointsToTrackers(person_, flags, 1), 0);
  for (long f : flags) EXPECT_EQ(f, 0);
  EXPECT_EQ(anthroadjust::findTrackerByName("KNIELINKS")->getAssignedBodyPart(), AABP_LEFT_LEG);
  EXPECT_EQ(anthroadjust::findTrackerByName("HANDRUECKENRECHTS")->getAssignedBodyPart(),
            AABP_RIGHT_HAND);
  // Checking gives the same flags, every time.
  ASSERT_EQ(ANTHROADJUST_AssignRefpointsToTrackers(person_, flags, 0), 0);
  ASSERT_EQ(ANTHROADJUST_AssignRefpointsToTrackers(person_, flags, 0), 0);
  // Two trackers on the head, none on the pelvis.
  trajectories_[0].name = "STIRN";
  ASSERT_EQ(ANTHROADJUST_ConvertInputData(&data_), 0);
  EXPECT_EQ(ANTHROADJUST_AssignRefpointsToTrackers(person_, flags, 1), 19);
  EXPECT_EQ(flags[AABP_HEAD], 2);
  EXPECT_EQ(flags[AABP_PELVIS], 1);
  trajectories_[0].name = "NOSUCHPOINT";
  ASSERT_EQ(ANTHROADJUST_ConvertInputData(&data_), 0);
  EXPECT_EQ(ANTHROADJUST_AssignRefpointsToTrackers(person_, flags, 1), 18);
  trackerSet().clear();
  EXPECT_EQ(ANTHROADJUST_AssignRefpointsToTrackers(person_, flags, 1), 19);
  for (long f : flags) EXPECT_EQ(f, 1);
  EXPECT_EQ(ANTHROADJUST_AssignRefpointsToTrackers(person_, nullptr, 1), 5);
}

TEST_F(Adjustment, AveragingFindsTheWidestHandsAndTraces) {
  const std::string refs = RefPointFile();
  Person(refs);
  // Hands spread widest in frame 1 (the right hand lies in -y).
  positions_[9][1].y -= 300.0;
  ASSERT_EQ(ANTHROADJUST_ConvertInputData(&data_), 0);
  long flags[10];
  ASSERT_EQ(ANTHROADJUST_AssignRefpointsToTrackers(person_, flags, 1), 0);
  anthroadjust::setDefaultsFile(
      temp_.write("d.dat", Defaults("1 1 1\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n", 20, 1, 0)));
  testing::internal::CaptureStdout();
  ASSERT_EQ(ANTHROADJUST_CalcAverageAndDispersion(), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Gesamtstreuung Tracker 0: 0.000000\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Gesamtstreuung Tracker 9: "), std::string::npos) << out;
  // Half width 0: each tracker is averaged on frame 1 alone.
  EXPECT_EQ(anthroadjust::findTrackerByName("HANDRUECKENRECHTS")->getAverageValue().y,
            positions_[9][1].y);
  double h = 0, v = 0;
  ASSERT_EQ(ANTHROADJUST_CalcDistance(person_, "HANDRUECKENRECHTS", &h, &v), 0);
  EXPECT_NEAR(h, 300.0, 1e-9);
  EXPECT_NEAR(v, 0.0, 1e-9);
  EXPECT_EQ(ANTHROADJUST_CalcDistance(person_, "NOSUCH", &h, &v), 12);
  long count = 0;
  char** names = nullptr;
  double *d = nullptr, *hor = nullptr, *ver = nullptr;
  ASSERT_EQ(ANTHROADJUST_GetTrackerInfos(person_, &count, &names, &d, &hor, &ver), 0);
  ASSERT_EQ(count, 10);
  EXPECT_STREQ(names[9], "HANDRUECKENRECHTS");
  EXPECT_NEAR(hor[9], 300.0, 1e-9);
  for (long i = 0; i < count; ++i) StrFreeF2(&names[i], __FILE__, __LINE__);
  MemFreeF2(&names, __FILE__, __LINE__);
  MemFreeF2(&d, __FILE__, __LINE__);
  MemFreeF2(&hor, __FILE__, __LINE__);
  MemFreeF2(&ver, __FILE__, __LINE__);
  // Distances with their switches: head to pelvis in space and upright.
  const t3DPoint head = anthroadjust::findTrackerByBodyPart(AABP_HEAD)->getAverageValue();
  const t3DPoint pelvis = anthroadjust::findTrackerByBodyPart(AABP_PELVIS)->getAverageValue();
  double tracker[6], reference[6], ratio[6];
  anthroadjust::calcDistanceMeasure(person_, 0, {0, 0, 1}, tracker, reference, ratio);
  EXPECT_NEAR(tracker[0], std::fabs(head.z - pelvis.z), 1e-9);
  EXPECT_NEAR(ratio[0], 1.0, 1e-9);
  anthroadjust::calcDistanceMeasure(person_, 0, {1, 1, 1}, tracker, reference, ratio);
  EXPECT_NEAR(tracker[0],
              std::sqrt(std::pow(head.x - pelvis.x, 2) + std::pow(head.y - pelvis.y, 2) +
                        std::pow(head.z - pelvis.z, 2)),
              1e-9);
  // Knee to knee: level knees are 0 apart upright (no scale then), apart
  // across.
  anthroadjust::calcDistanceMeasure(person_, 5, {0, 0, 1}, tracker, reference, ratio);
  EXPECT_NEAR(tracker[5], 0.0, 1e-9);
  EXPECT_EQ(ratio[5], 1.0);
  anthroadjust::calcDistanceMeasure(person_, 5, {0, 1, 0}, tracker, reference, ratio);
  EXPECT_GT(tracker[5], 100.0);
  // Hand to elbow: the mean of the two sides; the right hand moved 300 mm.
  anthroadjust::calcDistanceMeasure(person_, 1, {1, 1, 1}, tracker, reference, ratio);
  EXPECT_GT(tracker[1], reference[1]);
  // Hands that never move apart: frame 0; hand trackers missing: 12.
  positions_[9][1] = positions_[9][0];
  ASSERT_EQ(ANTHROADJUST_ConvertInputData(&data_), 0);
  EXPECT_EQ(ANTHROADJUST_CalcAverageAndDispersion(), 12);  // parts not assigned yet
  ASSERT_EQ(ANTHROADJUST_AssignRefpointsToTrackers(person_, flags, 1), 0);
  EXPECT_EQ(ANTHROADJUST_CalcAverageAndDispersion(), 0);
}

TEST_F(Adjustment, InitManikinChecksTheFileFirst) {
  const long man = German("M");
  EXPECT_EQ(ANTHROADJUST_InitManikin(man, nullptr), 14);
  EXPECT_EQ(ANTHROADJUST_InitManikin(man, temp_.file("none").c_str()), 15);
  EXPECT_EQ(ANTHROADJUST_InitManikin(man, temp_.write("bad", "<x/>").c_str()), 16);
  long id = 0;
  EXPECT_EQ(ANTHROADJUST_GenerateManikin(GENDER_MAN, MODEL_M0597, NATION_GERMANY, AGE_ALL, 2012,
                                         TH_MEDIUM_BODY_HEIGHT, TC_MEDIUM_WAIST, TP_MEDIUM_TORSO,
                                         nullptr),
            5);
  EXPECT_EQ(
      ANTHROADJUST_GenerateManikin(GENDER_MAN, MODEL_M0597, NATION_GERMANY, AGE_ALL, 1800,
                                   TH_MEDIUM_BODY_HEIGHT, TC_MEDIUM_WAIST, TP_MEDIUM_TORSO, &id),
      2);
  EXPECT_EQ(anthroadjust::findBodyMeasureId(man, "NOSUCH"), -1);
  EXPECT_GT(anthroadjust::findBodyMeasureId(man, "KPH"), 0);
}

TEST_F(Adjustment, FitsAFreshManToThePersonsTrackers) {
  const std::string refs = RefPointFile();
  Person(refs);
  const double height = Value(person_, "KPH");
  const long man = German("Fresh");
  const long code = ANTHROADJUST_AdjustManikinToRealPerson(man, &data_, 1, height, refs.c_str());
  ASSERT_TRUE(code == 0 || code == 22) << code;
  // The six distances of the trackers are those of the manikin's points.
  const anthroadjust::tComponentFlags spatial{1, 1, 1};
  double tracker[6], reference[6], ratio[6];
  for (int k = 0; k < 6; ++k) {
    anthroadjust::calcDistanceMeasure(man, k, spatial, tracker, reference, ratio);
    EXPECT_NEAR(ratio[k], 1.0, 0.005) << k;
  }
  // The measures the distances stand for: the thigh of the kernel's body
  // follows the buttock-knee length only in part (the knee height and the
  // hip take their share), so that measure comes within 2.5 %.
  for (const auto& w : wanted_)
    EXPECT_NEAR(Value(man, w.first.c_str()), w.second,
                (w.first == "LKNGSL" ? 0.025 : 0.01) * w.second)
        << w.first;
  EXPECT_NEAR(Value(man, "KPH"), height, 0.01 * height);
  // The working manikin is gone.
  tListObject all{};
  ASSERT_EQ(KVS_GetAllManikins(&all.manikins), KVSERR_OK);
  EXPECT_EQ(all.manikins.count, 2);
  DestroyListObjectCont(&all, LT_MANIKINS);
}

TEST_F(Adjustment, APassLimitEndsTheRunWithTheTraceOfItsPasses) {
  const std::string refs = RefPointFile();
  Person(refs);
  const long man = German("Fresh");
  anthroadjust::setDefaultsFile(
      temp_.write("d.dat", Defaults("1 1 1\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n", 1, 1)));
  // The trace saves its body-measure data sets in the current directory.
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(temp_.path().c_str()), 0);
  testing::internal::CaptureStdout();
  const long code =
      ANTHROADJUST_AdjustManikinToRealPerson(man, &data_, 1, Value(person_, "KPH"), refs.c_str());
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(code, 22);
  for (const char* line :
       {"1. Korvel Maßanpassung erfolgreich (KPH)\n",
        "Distanz Tracker STL (Head-Pelvis)  : ", "Distanz RefPunkte BEB (Knee-Knee)    : ",
        "Skalierungsfaktor OASB: ", "Neues Körpermaß OLOAL : ", "Korvel Maßanpassung erfolgreich\n",
        "Die maximale Iterationsanzahl wurde erreicht.\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
  EXPECT_EQ(out.find("Alle Abstände"), std::string::npos);
  std::ifstream first(temp_.file("AnthroAdjust_0.rbm")), second(temp_.file("AnthroAdjust_1.rbm"));
  EXPECT_TRUE(first.good());
  EXPECT_TRUE(second.good());
  // One pass moved the measures towards the person's.
  EXPECT_GT(Value(man, "STL"), Value(German("Standard"), "STL"));
}

long g_calls = 0;
void CancelAtOnce(long, long* cancel) {
  ++g_calls;
  *cancel = 1;
}

TEST_F(Adjustment, CancellingLeavesThePersonAsItWas) {
  const std::string refs = RefPointFile();
  Person(refs);
  ASSERT_EQ(ANTHROADJUST_ConvertInputData(&data_), 0);
  long flags[10];
  ASSERT_EQ(ANTHROADJUST_AssignRefpointsToTrackers(person_, flags, 1), 0);
  ASSERT_EQ(ANTHROADJUST_CalcAverageAndDispersion(), 0);
  tDataRecord before{}, after{};
  ASSERT_EQ(KVS_SaveState2Memory(person_, 1, TAC_ALL, &before), KVSERR_OK);
  g_calls = 0;
  ANTHROADJUST_SetProgressBarFunction(CancelAtOnce);
  EXPECT_EQ(ANTHROADJUST_AdjustmentProcess(person_, 1750.0, GENDER_MAN, refs.c_str()), 3);
  EXPECT_EQ(g_calls, 1);
  ASSERT_EQ(KVS_SaveState2Memory(person_, 1, TAC_ALL, &after), KVSERR_OK);
  ASSERT_EQ(before.wordCount, after.wordCount);
  EXPECT_EQ(std::memcmp(before.words, after.words, sizeof(double) * before.wordCount), 0);
  DestroyDataRecordCont(&before);
  DestroyDataRecordCont(&after);
  tListObject all{};
  ASSERT_EQ(KVS_GetAllManikins(&all.manikins), KVSERR_OK);
  EXPECT_EQ(all.manikins.count, 1);
  DestroyListObjectCont(&all, LT_MANIKINS);
}

// The person of a review: a Man with sitting height, upper arms and thighs
// longer (the kernel completes the rest), trackers held still at its
// reference points, once in the zero posture of the adjustment (arms
// spread) and once standing with the arms hanging.  Standing, the elbows
// are some 420 mm apart where the zero posture spreads them 1,000 mm: no
// upper-arm length or shoulder breadth reaches that, and scaling them on
// drove them to the statistics' bounds (upper arm 323.8 mm against the
// person's 388.6, the wrong way) while the run reported success.  The
// figures: the person's measures as the kernel measures them, the
// statistics' values for the body height alone on a manikin of its own, and
// the elbow span from the body points.  The hip breadth is no length the
// trackers see: the knees keep their distance whatever it is.
TEST_F(Adjustment, MeasuresFollowThePersonOrKeepTheStatisticsWhenOutOfReach) {
  const std::string refs = RefPointFile();
  anthroadjust::setDefaultsFile(
      temp_.write("d.dat", Defaults("1 1 1\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n", 20, 1)));
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(temp_.path().c_str()), 0);
  auto span = [](long man) {
    t3DPoint l{}, r{};
    EXPECT_EQ(anthroadjust::getBodyPointPosition("ELLENBOGENLINKS", man, &l), 0);
    EXPECT_EQ(anthroadjust::getBodyPointPosition("ELLENBOGENRECHTS", man, &r), 0);
    return std::sqrt(std::pow(l.x - r.x, 2) + std::pow(l.y - r.y, 2) + std::pow(l.z - r.z, 2));
  };
  for (const bool zeroPosture : {true, false}) {
    SCOPED_TRACE(zeroPosture ? "arms spread" : "arms hanging");
    const long person = German("Person");
    const std::map<std::string, double> more = {{"STL", 40.0}, {"LOAL", 20.0}, {"LKNGSL", 30.0}};
    std::vector<long> ids;
    std::vector<double> values;
    for (const auto& m : more) {
      ids.push_back(-1);
      ASSERT_EQ(KVS_MapName2Id(person, MPM_BODYMEAS, m.first.c_str(), &ids.back()), KVSERR_OK);
      values.push_back(Value(person, m.first.c_str()) + m.second);
    }
    tAnthroIDList list{3, ids.data(), values.data()};
    ASSERT_EQ(KVS_SetMeasures(person, &list), KVSERR_OK);
    if (zeroPosture)
      ASSERT_EQ(ANTHROADJUST_InitManikin(person, refs.c_str()), 0);
    else
      ASSERT_EQ(KVS_LoadDataSet(person, refs.c_str(), DST_REFPOINTS), KVSERR_OK);
    std::vector<std::vector<t3DPoint>> at;
    std::vector<tTrackerTrajectory> trackers;
    for (const auto& label : kLabels) {
      t3DPoint p{};
      ASSERT_EQ(anthroadjust::getBodyPointPosition(label.second, person, &p), 0);
      at.push_back({p, p, p});
    }
    for (size_t i = 0; i < kLabels.size(); ++i)
      trackers.push_back({kLabels[i].second.c_str(), 0, at[i].data()});
    const tTrackerData data{10, 3, trackers.data()};
    const double height = Value(person, "KPH");
    // The statistics' values for the body height alone.
    const long statistics = German("Statistics");
    ASSERT_EQ(anthroadjust::initAnthroStatistics(NATION_GERMANY, AGE_ALL, 2012), 0);
    long kph = -1;
    ASSERT_EQ(KVS_MapName2Id(statistics, MPM_BODYMEAS, "KPH", &kph), KVSERR_OK);
    double h = height;
    ASSERT_EQ(ANTHROADJUST_AdjustManikin(statistics, NATION_GERMANY, AGE_ALL, 2012, GENDER_MAN,
                                         tAnthroIDList{1, &kph, &h}),
              0);

    const long man = German("Fresh");
    testing::internal::CaptureStdout();
    const long code = ANTHROADJUST_AdjustManikinToRealPerson(man, &data, 1, height, refs.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    // Hand to elbow, hip to knee, knee to foot and head to pelvis are
    // lengths of the body whatever its posture.
    for (const char* name : {"STL", "LKNGSL", "LUALHD", "LKNHS", "KPH"})
      EXPECT_NEAR(Value(man, name), Value(person, name), 10.0) << name;
    // The knees keep their distance whatever the hip breadth: that measure
    // keeps the statistics' value, and the protocol says why.
    EXPECT_NEAR(Value(man, "LBEB"), Value(statistics, "LBEB"), 0.5);
    EXPECT_NE(out.find("Abstand BEB (Knee-Knee)     folgt LBEB nicht"), std::string::npos) << out;
    // The hip-to-knee distance follows the buttock-knee length only in part.
    EXPECT_NE(out.find("Die Tracker bestimmen LKNGSL nur ungefähr"), std::string::npos) << out;
    if (zeroPosture) {
      EXPECT_EQ(code, ANTHROADJUST_OK);
      // The span of the elbows is met; upper arms and shoulders share it.
      EXPECT_NEAR(span(man), span(person), 0.01 * span(person));
      EXPECT_NE(out.find("Alle Abstände konnten erreicht werden.\n"), std::string::npos) << out;
      EXPECT_NE(out.find("LOAL und LSBD folgen gemeinsam dem Abstand OASB"), std::string::npos)
          << out;
      EXPECT_EQ(out.find("nicht erreicht"), std::string::npos) << out;
    } else {
      EXPECT_EQ(code, ANTHROADJUST_DISTANCE_NOT_REACHED);
      for (const char* name : {"LOAL", "LSBD"})
        EXPECT_NEAR(Value(man, name), Value(statistics, name), 0.5) << name;
      EXPECT_EQ(out.find("Alle Abstände konnten erreicht werden."), std::string::npos) << out;
      EXPECT_NE(out.find("Abstand OASB(Ellbow-Ellbow) nicht erreicht: Tracker "), std::string::npos)
          << out;
      EXPECT_NE(out.find("Die Tracker bestimmen LOAL und LSBD nicht"), std::string::npos) << out;
    }
    for (long id : {person, statistics, man}) EXPECT_EQ(KVS_DeleteManikin(id), KVSERR_OK);
  }
  ASSERT_EQ(chdir(old), 0);
}

}  // namespace KORVEL_UNITY_ID
