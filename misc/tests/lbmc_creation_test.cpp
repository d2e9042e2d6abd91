// The landmark-based creation on the kernel: the initial manikin, measures
// and skeleton scaling, the posture restrictions and their result protocol,
// the reference points and the whole construction with its error values.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>

#include "misc/tests/lbmc_test_support.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

// The names must match those of the kernel, since each is mapped to an identifier. An "M" in front
// and a number behind make the names of the segment's markers, such as MBEC1.
const char* kElements[] = {"BEC", "OSL", "OSR", "USL", "USR", "FUL", "FUR", "BRK",
                           "SBL", "SBR", "OAL", "OAR", "UAL", "UAR", "HAL", "HAR"};
const char* kPoints[] = {"GHZ",  "GHUL", "GHUR", "GKNL", "GKNR", "GSPL", "GSPR", "GFBL", "GFBR",
                         "POBE", "GSBL", "GSBR", "GSL",  "GSR",  "GELL", "GELR", "GHAL", "GHAR"};

// MakeSubject both sets these measures on its manikin and writes them into the measurement, and
// the full creation is later compared with the same numbers.
const std::map<std::string, double> kMeasures = {{"KPH", 1790.0}, {"TU", 900.0}, {"STL", 930.0}};

std::vector<long> Manikins() {
  tListObject list{};
  KVS_GetAllManikins(&list.manikins);
  // The identifiers are copied before the kernel's list is released in the next step.
  std::vector<long> ids(list.manikins.ids, list.manikins.ids + list.manikins.count);
  DestroyListObjectCont(&list, LT_MANIKINS);
  return ids;
}

// A name that the kernel does not know is reported with EXPECT and gives the point (0, 0, 0), so
// the calling test goes on and may show further mismatches that follow from it.
t3DPoint BodyPoint(long manikin, const char* name) {
  long id = -1;
  t3DPoint p{};
  EXPECT_EQ(KVS_MapName2Id(manikin, MPM_BODYPOINT, name, &id), KVSERR_OK) << name;
  EXPECT_EQ(KVS_GetBodyPointCoords(manikin, id, &p), KVSERR_OK) << name;
  return p;
}

double Distance(const t3DPoint& a, const t3DPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

// The measures are keyed by generic name, so two manikins can be compared whatever the order of
// their lists. Measures without a name share the key "?", where the last one wins.
std::map<std::string, double> SystemMeasures(long manikin) {
  std::map<std::string, double> by_name;
  tListObject list{};
  EXPECT_EQ(KVS_CalcBodyMeasures(manikin, BMD_SYSTEM, &list.bodyMeasIds), KVSERR_OK);
  for (int i = 0; i < list.bodyMeasIds.count; ++i) {
    char* name = nullptr;
    KVS_MapId2Name(manikin, MPM_BODYMEAS, list.bodyMeasIds.ids[i], OF_GENERIC, &name);
    by_name[name != nullptr ? name : "?"] = list.bodyMeasIds.values[i];
    kvsFreeString(&name);
  }
  DestroyListObjectCont(&list, LT_BODYMEAS_W_IDS);
  return by_name;
}

// The restrictions of a manikin as texts: "fix <body point>", "orient
// <element> <axis>", "joint <joint>".
std::multiset<std::string> Restrictions(long manikin) {
  // A multiset, because one restriction may be defined twice: the PST_JOINTS case below expects
  // "fix GHAL" and "fix GSBL" two times each, which a set would hide.
  std::multiset<std::string> result;
  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  tListObject joints{}, fixes{}, targets{}, limits{}, orient{};
  // The kernel fills all groups in one call. Pelvis, grip, target and limit restrictions are not
  // turned into texts, so a test comparing these texts says nothing about them.
  EXPECT_EQ(KVS_GetRestrictions(manikin, &pelvis, &joints.restrictions, &grips, &fixes.restrictions,
                                &targets.restrictions, &limits.restrictions),
            KVSERR_OK);
  EXPECT_EQ(KVS_GetObjOrientRestri(manikin, &orient.restrictions), KVSERR_OK);
  // The entries come without a type, so each cast has to match the output position that its list
  // was passed in.
  const auto* j = static_cast<const tJointFixRestri*>(joints.restrictions.entries);
  for (int i = 0; i < joints.restrictions.count; ++i)
    result.insert(std::string("joint ") + j[i].jointName);
  const auto* f = static_cast<const tFixRestri*>(fixes.restrictions.entries);
  for (int i = 0; i < fixes.restrictions.count; ++i)
    result.insert(std::string("fix ") + f[i].bodyPointName);
  const auto* o = static_cast<const tObjOrientRestri*>(orient.restrictions.entries);
  for (int i = 0; i < orient.restrictions.count; ++i) {
    result.insert(std::string("orient ") + o[i].elementName + " " + std::to_string(o[i].axis));
  }
  // Every list is released, including the two whose entries are not looked at.
  for (tListObject* list : {&joints, &fixes, &targets, &limits, &orient}) {
    DestroyListObjectCont(list, LT_RESTRICTIONS);
  }
  return result;
}

class LbmcKernel : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    // The synthetic measurement is made by a Python script that needs numpy. Skipping here keeps
    // the body of the test from running, so a machine without numpy reports a skip and not a
    // failure.
    if (!lbmc_test::HaveNumpy()) GTEST_SKIP() << "python3-numpy not installed";
  }

  // A subject made from the initial manikin of the creation with the
  // measures set, in its default posture: the dump of its frames and joints
  // goes through the generator.  The manikin is deleted again.
  void MakeSubject(std::vector<std::string> options = {}, const std::string& name = "m.csv") {
    // ASSERT inside this helper leaves only the helper. After a failure the test goes on without
    // its measurement file, and the first message is the one that counts.
    auto bare = LbmcTestAccess::Bare();
    const long id = LbmcTestAccess::CreateInitial(*bare, GENDER_MAN);
    ASSERT_GT(id, 0);
    LbmcTestAccess::SetMeasures(*bare, id, kMeasures);
    std::ofstream dump(temp_.file("frames.txt"));
    // With 17 significant digits a double reads back exactly, so the generator works on the very
    // frames that the kernel gave.
    dump.precision(17);
    for (const char* element : kElements) {
      long e = -1;
      t3DPoint o{};
      t3DVector x{}, y{}, z{};
      ASSERT_EQ(KVS_MapName2Id(id, MPM_ELEMENT, element, &e), KVSERR_OK);
      ASSERT_EQ(KVS_GetElementCoordSys(id, e, &o, &x, &y, &z), KVSERR_OK);
      dump << "E " << element;
      // A line holds the origin and then the three axes, twelve numbers in all; the generator
      // depends on this order.
      for (const t3DPoint& v : {o, x, y, z}) dump << ' ' << v.x << ' ' << v.y << ' ' << v.z;
      dump << '\n';
    }
    for (const char* point : kPoints) {
      const t3DPoint p = BodyPoint(id, point);
      dump << "P " << point << ' ' << p.x << ' ' << p.y << ' ' << p.z << '\n';
    }
    dump.close();
    // Once the frames are dumped the manikin is no longer needed, and it must not turn up in the
    // tests that count manikins.
    ASSERT_EQ(KVS_DeleteManikin(id), KVSERR_OK);
    std::vector<std::string> args = {"--frames",  temp_.file("frames.txt"),
                                     "--out",     temp_.file(name),
                                     "--expect",  temp_.file("e.txt"),
                                     "--posture", "UPRIGHT",
                                     "--offset2", "10",
                                     "--offset5", "20"};
    // to_string writes six decimals, so the first argument reads KPH=1790.000000.
    for (const auto& [measure, value] : kMeasures) {
      args.push_back("--measure");
      args.push_back(measure + "=" + std::to_string(value));
    }
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_TRUE(lbmc_test::MakeMeasurement(args));
  }

  // A bare object with the subject loaded and its systems computed.
  std::unique_ptr<LBMC> Loaded(const std::string& name = "m.csv") {
    auto l = LbmcTestAccess::Bare();
    // The order matters: the parameters are read first, then the measurement is loaded, and the
    // coordinate systems are computed last, from what was loaded.
    EXPECT_TRUE(LbmcTestAccess::ReadParameter(*l));
    LbmcTestAccess::Load(*l, temp_.file(name));
    LbmcTestAccess::Kinematics(*l);
    return l;
  }

  lbmc_test::ShippedRuntime runtime_;
};

// ---- initial manikin, measures and scaling

TEST_F(LbmcKernel, InitialManikinTakesTheNationsReferenceYear) {
  auto l = LbmcTestAccess::Bare();
  const long id = LbmcTestAccess::CreateInitial(*l, GENDER_WOMAN);
  ASSERT_GT(id, 0);
  tManState state{};
  ASSERT_EQ(KVS_GetManState(id, &state), KVSERR_OK);
  // The state carries a text that the caller owns. Only the numbers are used here, so it is
  // released at once.
  kvsFreeString(&state.shoeModel);
  EXPECT_EQ(state.gender, GENDER_WOMAN);
  EXPECT_EQ(state.nation, NATION_GERMANY);
  long start = 0, end = 0, reference = 0;
  ASSERT_EQ(KVS_GetAccelerationRangeForNation(NATION_GERMANY, &start, &end, &reference), KVSERR_OK);
  // The year 2009 is taken when it lies in the nation's range, otherwise the reference year. With
  // a range that ended in 2000 the reference year would be expected.
  EXPECT_EQ(state.accelerationYear, (2009 < start || 2009 > end) ? reference : 2009);
  // An unknown gender is answered with 0, which is not a valid manikin, and not with an exception.
  EXPECT_EQ(LbmcTestAccess::CreateInitial(*l, GENDER_UNKNOWN), 0);
}

TEST_F(LbmcKernel, MeasuresTheKernelDoesNotKnowAreLeftOut) {
  auto l = LbmcTestAccess::Bare();
  const long id = LbmcTestAccess::CreateInitial(*l, GENDER_MAN);
  TempDir dir;
  // The step writes its table into the protocol, so the stream has to be open during the call and
  // closed before the file is read, or the last lines could still sit in its buffer.
  LbmcTestAccess::Protocol(*l).open(dir.file("p.txt"));
  // The unknown name stands beside a good one, to show that it does not keep KPH from being set.
  LbmcTestAccess::SetMeasures(*l, id, {{"KPH", 1850.0}, {"NOT_A_MEASURE", 5.0}});
  LbmcTestAccess::Protocol(*l).close();
  EXPECT_NEAR(SystemMeasures(id)["KPH"], 1850.0, 0.5);
  const std::string protocol = TempDir::read(dir.file("p.txt"));
  // rfind with position 0 looks only at the beginning, so nothing may come before this heading.
  EXPECT_EQ(protocol.rfind("\nKORVEL Body Dimensions of initial Manikin [mm]:\n"
                           "-----------------------------------------------\n\n",
                           0),
            0u);
  EXPECT_TRUE(std::regex_search(protocol, std::regex("\n[^\n]{25}: *1850\\.0\n")) ||
              protocol.find("1850.0\n") != std::string::npos)
      << protocol;
}

TEST_F(LbmcKernel, ScaledLengthsReadBackThroughTheDofMap) {
  MakeSubject();
  auto l = Loaded();
  const long id = LbmcTestAccess::CreateInitial(*l, GENDER_MAN);
  // MakeSubject dumped its frames after the measures were set, so this manikin needs its measures
  // before the scaling as well.
  LbmcTestAccess::SetMeasures(*l, id);
  TempDir dir;
  LbmcTestAccess::Protocol(*l).open(dir.file("p.txt"));
  LbmcTestAccess::ScaleSkeleton(*l, id);
  LbmcTestAccess::Protocol(*l).close();
  const std::string protocol = TempDir::read(dir.file("p.txt"));
  // Every length line: manikin -> target, difference.  The subject was made
  // from this manikin, so every target is met.
  const std::regex line(
      "  ([A-Za-z ]+):  +(-?[0-9]+\\.[0-9]) ->  *(-|-?[0-9]+\\.[0-9]), difference = "
      "+(-|[0-9]+\\.[0-9])\n");
  int lines = 0;
  for (auto it = std::sregex_iterator(protocol.begin(), protocol.end(), line);
       it != std::sregex_iterator(); ++it) {
    ++lines;
    // A "-" stands for a target that the measurement does not give; this subject has all segments,
    // so none may appear.
    EXPECT_NE((*it)[3], "-") << (*it)[0];
    EXPECT_LE(std::stod((*it)[4]), 0.2) << (*it)[0];
    // The columns are fixed: indent 2, name with colon 33, value 7, arrow 4, target 7, ",
    // difference = " 15, difference 6 and the line break 1, together 75.
    EXPECT_EQ((*it)[0].length(), 2 + 33 + 7 + 4 + 7 + 15 + 6 + 1u) << (*it)[0];
  }
  EXPECT_EQ(lines, 21) << protocol;
  // The applied values read back through the mapped degrees of freedom.
  std::ifstream map(lbmc_test::Runtime() + "/landmarksbasedmanikincreation/dofmap.csv");
  std::string row;
  // The first row is read and dropped before the loop starts.
  std::getline(map, row);
  const double thigh = LbmcTestAccess::SegmentDistance(*l, "LeftThigh", "LeftShank");
  while (std::getline(map, row)) {
    std::stringstream cells(row);
    std::string name, dof, man;
    std::getline(cells, name, ',');
    std::getline(cells, dof, ',');
    std::getline(cells, man, ',');
    if (name != "LOSLL" && name != "LOSLR") continue;
    double factor = 0.0;
    ASSERT_EQ(KVS_GetAnthroDOFData(id, dof.c_str(), &factor, nullptr, nullptr), KVSERR_OK);
    const double right = LbmcTestAccess::SegmentDistance(*l, "RightThigh", "RightShank");
    // The degree of freedom is a factor on the length given in the map. With 400 in the map and a
    // factor of 1.05 the segment is 420 long. Both legs get the mean of the two sides, so 420 on
    // the left and 430 on the right would give 425 for each.
    EXPECT_NEAR(factor * std::stod(man), (thigh + right) / 2, 1e-6) << name;
  }
}

TEST_F(LbmcKernel, OnlyTheLeftLegSetsBothLegs) {
  // The measurement holds the pelvis and the left leg only, so whatever the right leg of the
  // manikin becomes has to come from the left one.
  MakeSubject({"--segments", "Pelvis,LeftThigh,LeftShank,LeftFoot"});
  auto l = Loaded();
  const long id = LbmcTestAccess::CreateInitial(*l, GENDER_MAN);
  // A shorter leg than the manikin's: both thighs and shanks take it.
  const double leftThigh = LbmcTestAccess::SegmentDistance(*l, "LeftThigh", "LeftShank");
  const double leftShank = LbmcTestAccess::SegmentDistance(*l, "LeftShank", "LeftFoot");
  TempDir dir;
  LbmcTestAccess::Protocol(*l).open(dir.file("p.txt"));
  LbmcTestAccess::ScaleSkeleton(*l, id);
  LbmcTestAccess::Protocol(*l).close();
  // Measured on the right side of the manikin but compared with the left side of the subject. The
  // leg is followed from hip to knee and from knee to ankle.
  EXPECT_NEAR(Distance(BodyPoint(id, "GHUR"), BodyPoint(id, "GKNR")), leftThigh, 1e-6);
  EXPECT_NEAR(Distance(BodyPoint(id, "GKNR"), BodyPoint(id, "GSPR")), leftShank, 1e-6);
  const std::string protocol = TempDir::read(dir.file("p.txt"));
  // No thorax and no clavicle: thorax width -2 and the spine -1, shown as "-".
  for (const char* name : {"Thorax Width", "Pelvis Height", "Upper Thoracic Vertebra Length",
                           "Left Scapula Depth", "Left Upper Arm Length"}) {
    // A missing target keeps the column widths: the "-" is set to the right in the 7 characters of
    // the target and in the 6 of the difference.
    EXPECT_TRUE(std::regex_search(protocol, std::regex(std::string("  ") + name +
                                                       ":  +-?[0-9]+\\.[0-9] ->       -, "
                                                       "difference =      -\n")))
        << name << "\n"
        << protocol;
  }
  EXPECT_NE(protocol.find("  Torso Length:  "), std::string::npos);
}

TEST_F(LbmcKernel, BodyDimensionsAreSavedOnlyBesideAProtocol) {
  auto l = LbmcTestAccess::Bare();
  const long id = LbmcTestAccess::CreateInitial(*l, GENDER_MAN);
  TempDir dir;
  LbmcTestAccess::DoSaveBodyDimensions(*l) = true;
  // The switch alone is not enough: the protocol directory is not set yet, so nothing may be
  // written.
  LbmcTestAccess::SaveBodyDimensions(*l, id, "LBMC_Init.dim");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  LbmcTestAccess::ProtocolDirectory(*l) = dir.path() + "/";
  LbmcTestAccess::SaveBodyDimensions(*l, id, "LBMC_Init.dim");
  EXPECT_TRUE(std::filesystem::exists(dir.file("LBMC_Init.dim")));
  LbmcTestAccess::DoSaveBodyDimensions(*l) = false;
  // A second file name is used because LBMC_Init.dim already exists and would hide a wrong result.
  LbmcTestAccess::SaveBodyDimensions(*l, id, "LBMC_Measures.dim");
  EXPECT_FALSE(std::filesystem::exists(dir.file("LBMC_Measures.dim")));
}

// ---- posture

// Runs the posture step of `l` on `manikin` while another computation is
// running, so that the kernel refuses it: the error leaves the step with
// the restrictions it defined.
struct Refusal {
  // The abort callback takes no arguments, so its input and its results pass through static
  // members. They have to be set before every run.
  static LBMC* l;
  static long manikin;
  static LBMC::PostureSimulationType type;
  static int code;
  static int calls;
  static int abort() {
    // Only the first call runs the posture step. The kernel may ask again while the outer
    // computation is still active, and a second run would add its restrictions to those of the
    // first.
    if (calls++ == 0) {
      try {
        LbmcTestAccess::CalculatePosture(*l, manikin, type);
      } catch (LBMC::ExceptionCode e) {
        // A step that ends without an exception leaves the code at 0, which the test tells apart
        // from the expected 9.
        code = e;
      }
    }
    return 1;
  }
};
LBMC* Refusal::l = nullptr;
long Refusal::manikin = -1;
LBMC::PostureSimulationType Refusal::type = LBMC::PST_BCS;
int Refusal::code = 0;
int Refusal::calls = 0;

// The standard bodies' thorax joint "GBRK" has no degree of freedom: the
// kernel refuses its stiff-joint restriction, which the step leaves out
// silently like every refused restriction.
TEST_F(LbmcKernel, RestrictionSetsOfTheSimulationTypes) {
  MakeSubject({"--joint-center", "LeftHand=MHAL1", "--joint-center", "LeftClavicle=MSBL1"});
  // The set holds five fixed points and two axes for each of 14 elements, so 28 orientations and
  // 33 entries in all. The clavicles SBL and SBR have no orientation.
  const std::multiset<std::string> type0 = [] {
    std::multiset<std::string> s = {"fix GSR", "fix GSL", "fix GHZ", "fix POBE", "fix GSBL"};
    for (const char* e : {"BEC", "OSL", "OSR", "USL", "USR", "FUL", "FUR", "BRK", "OAL", "OAR",
                          "UAL", "UAR", "HAL", "HAR"}) {
      s.insert(std::string("orient ") + e + " " + std::to_string(EA_TANGENT));
      s.insert(std::string("orient ") + e + " " + std::to_string(EA_NORMAL));
    }
    return s;
  }();
  // GHAL and GSBL appear twice, and the comparison needs both entries of each. These 16 different
  // points are also the 16 distances that the full creation finds in its protocol.
  const std::multiset<std::string> type1 = {"fix GHZ",
                                            "fix POBE",
                                            "fix GHUL",
                                            "fix GHUR",
                                            "fix GKNL",
                                            "fix GKNR",
                                            "fix GSPL",
                                            "fix GSPR",
                                            "fix GSBL",
                                            "fix GSBR",
                                            "fix GSL",
                                            "fix GSR",
                                            "fix GELL",
                                            "fix GELR",
                                            "fix GHAL",
                                            "fix GHAR",
                                            "fix GHAL",
                                            "fix GSBL",
                                            "orient BEC " + std::to_string(EA_BINORMAL)};
  const std::multiset<std::string> type2 = {"fix GHZ", "fix POBE", "fix GHAL", "fix GSBL"};
  const std::pair<LBMC::PostureSimulationType, std::multiset<std::string>> cases[] = {
      {LBMC::PST_BCS, type0}, {LBMC::PST_JOINTS, type1}, {LBMC::PST_MINIMAL, type2}};
  for (const auto& [type, expected] : cases) {
    // Every type starts with a new object and a new manikin, so restrictions left behind by the
    // type before cannot count.
    auto l = Loaded();
    const long id = LbmcTestAccess::CreateInitial(*l, GENDER_MAN);
    const long other = Create("Other");
    long fix = -1;
    // The second manikin only provides the running computation, and this restriction gives it a
    // target to move to. The posture step works on the first one.
    ASSERT_EQ(KVS_DefineFixRestri(other, "GHAR", 400, -300, 900, 0, nullptr, 0, &fix), KVSERR_OK);
    Refusal::l = l.get();
    Refusal::manikin = id;
    Refusal::type = type;
    Refusal::code = 0;
    Refusal::calls = 0;
    ASSERT_EQ(KVS_SetAnimateCheckAbortFunc(&Refusal::abort), KVSERR_OK);
    tAnimParam param{AT_LINK_CHAIN, AS_START, COMFORT_OPT_OFF,    RESTR_INACTIVE,
                     FB_ENABLED,    LOG_OFF,  PS_PREPOSITION_OFF, SPF_GRID_SEARCH};
    long diag = 0;
    KVS_Animate(other, &param, &diag);
    // The callback is taken back before l goes out of scope; otherwise a later animation would
    // call into a destroyed object.
    KVS_SetAnimateCheckAbortFunc(nullptr);
    // If the callback had never run, code would still be 0 and the restriction set empty, which
    // would look like a fault of the posture step.
    ASSERT_GT(Refusal::calls, 0);
    EXPECT_EQ(Refusal::code, 9) << type;
    // The exception leaves the step before it removes its restrictions, so they can be read here.
    // After a normal run they are gone, as the next test shows.
    EXPECT_EQ(Restrictions(id), expected) << type;
  }
}

TEST_F(LbmcKernel, PostureResultTableAndRestrictionsRemoved) {
  MakeSubject();
  auto l = Loaded();
  const long id = LbmcTestAccess::CreateInitial(*l, GENDER_MAN);
  TempDir dir;
  LbmcTestAccess::Protocol(*l).open(dir.file("p.txt"));
  LbmcTestAccess::DoSaveRestrictions(*l) = true;
  LbmcTestAccess::ProtocolDirectory(*l) = dir.path() + "/";
  LbmcTestAccess::CalculatePosture(*l, id, LBMC::PST_BCS);
  LbmcTestAccess::Protocol(*l).close();
  // After a successful run the manikin keeps its posture but none of the restrictions that led to
  // it. The saved task file is the only place where they remain.
  EXPECT_TRUE(Restrictions(id).empty());
  EXPECT_TRUE(std::filesystem::exists(dir.file("LBMC_Restri.tsk")));
  const std::string protocol = TempDir::read(dir.file("p.txt"));
  EXPECT_EQ(protocol.rfind("\nResult of AutoMove:\n-------------------\n\n"
                           "  fixation restrictions (Manikin -> Measurement)  [mm]\n",
                           0),
            0u)
      << protocol;
  const std::string n = "(-?[0-9]+\\.[0-9])";
  // The name is matched as briefly as possible, so it ends at the first colon that three numbers
  // follow.
  const std::regex fixLine("    ([^\n]+?):  +" + n + ", *" + n + ", *" + n + " ->  *" + n + ", *" +
                           n + ", *" + n + ", distance = +" + n + "\n");
  int fixes = 0;
  for (auto it = std::sregex_iterator(protocol.begin(), protocol.end(), fixLine);
       it != std::sregex_iterator(); ++it) {
    ++fixes;
    // Indent 4, name 23, two groups of 26 and the arrow of 4 put the distance text at column 83.
    // With 13 characters of text, 6 for the number and the line break the line is 103 long.
    EXPECT_EQ((*it)[0].str().find(", distance = "), 4 + 23 + 3 * 8 + 2 + 4 + 3 * 8 + 2u)
        << (*it)[0];
    EXPECT_EQ((*it)[0].length(), 4 + 23 + 3 * 8 + 2 + 4 + 3 * 8 + 2 + 13 + 6 + 1u) << (*it)[0];
  }
  // The PST_BCS set above also fixes GSBL, but there the measurement was made with a joint centre
  // for the left clavicle, which this one lacks.
  EXPECT_EQ(fixes, 4);  // GSR, GSL, the pelvis joint and POBE
  const std::string a = "(-?[0-9]+\\.[0-9]{3})";
  // The degree sign is the single byte 0xB0 and not the two bytes of UTF-8, so the lengths below
  // count it as one character.
  const std::regex orientLine("    [^\n]+-(xaxis|yaxis|zaxis):  +" + a + ", *" + a + ", *" + a +
                              " -> +" + a + ", *" + a + ", *" + a +
                              ", angle = +[0-9]+\\.[0-9]\xB0\n");
  int orients = 0;
  for (auto it = std::sregex_iterator(protocol.begin(), protocol.end(), orientLine);
       it != std::sregex_iterator(); ++it) {
    ++orients;
    // The angle takes at least four characters.
    EXPECT_EQ((*it)[0].str().find(", angle = "), 4 + 27 + 3 * 7 + 2 + 4 + 3 * 7 + 2u) << (*it)[0];
    // The shortest line has 97 characters. An angle such as 100.0 takes five characters instead of
    // four and makes it 98, hence a lower bound.
    EXPECT_GE((*it)[0].length(), 4 + 27 + 3 * 7 + 2 + 4 + 3 * 7 + 2 + 10 + 4 + 1 + 1u) << (*it)[0];
  }
  // Fourteen elements with two axes each.
  EXPECT_EQ(orients, 28);
}

// ---- reference points

std::map<std::string, t3DPoint> RefPoints(long manikin) {
  // Points are keyed by name, so size() counts different names; two points of the same name would
  // show as one.
  std::map<std::string, t3DPoint> result;
  tListObject list{};
  EXPECT_EQ(KVS_GetRefPoints(manikin, &list.ids), KVSERR_OK);
  for (int i = 0; i < list.ids.count; ++i) {
    char* name = nullptr;
    KVS_MapId2Name(manikin, MPM_BODYPOINT, list.ids.ids[i], OF_GENERIC, &name);
    t3DPoint p{};
    KVS_GetBodyPointCoords(manikin, list.ids.ids[i], &p);
    result[name != nullptr ? name : "?"] = p;
    kvsFreeString(&name);
  }
  DestroyListObjectCont(&list, LT_IDS);
  return result;
}

TEST_F(LbmcKernel, ReferencePointsBothWays) {
  MakeSubject({"--segment-motion", "0"});
  // A marker named like a body point of the manikin is refused.
  std::string text = TempDir::read(temp_.file("m.csv"));
  // The marker is renamed in the measurement file itself, so the new name goes through the same
  // loading as any other.
  text = std::regex_replace(text, std::regex("MBEC4"), "PTN");
  temp_.write("m.csv", text);
  auto l = Loaded();
  const auto markers = l->getMarkerPositions();
  {
    const long id = LbmcTestAccess::CreateInitial(*l, GENDER_MAN);
    // Here the measured positions are taken as they are: every point has to lie where its marker
    // was measured.
    l->createReferencePointsBasedOnManikin(id, "UPRIGHT");
    const auto points = RefPoints(id);
    // Four markers on each of the 16 segments, less the one refused for its name: 63.
    EXPECT_EQ(points.size(), 16u * 4 - 1);
    EXPECT_EQ(points.count("PTN"), 0u);
    for (const auto& [name, point] : points) {
      EXPECT_LT(Distance(point, markers.at(name)), 1e-6) << name;
    }
  }
  {
    // A new manikin, so the points created in the block before are not counted again.
    const long id = LbmcTestAccess::CreateInitial(*l, GENDER_MAN);
    l->createReferencePointsBasedOnMeasurement(id, "UPRIGHT");
    const auto points = RefPoints(id);
    EXPECT_EQ(points.size(), 16u * 4 - 1);
    // Clavicle markers at their measured positions; the markers of a
    // segment keep their distances (one rigid transfer per segment).
    for (const char* name : {"MSBL1", "MSBR3"}) {
      EXPECT_LT(Distance(points.at(name), markers.at(name)), 1e-6) << name;
    }
    // The forearm's BCS is not orthonormal (its axes are made from vectors
    // that are not normalised), so its markers are carried with a distortion.
    for (const char* element : kElements) {
      if (std::string(element) == "UAL" || std::string(element) == "UAR") continue;
      const std::string m = std::string("M") + element;
      // Markers 1 to 3 give three pairs. Marker 4 is left out; for BEC it has the name PTN here,
      // and at() would throw on MBEC4.
      for (int a = 1; a <= 3; ++a) {
        for (int b = a + 1; b <= 3; ++b) {
          const std::string p = m + std::to_string(a), q = m + std::to_string(b);
          EXPECT_NEAR(Distance(points.at(p), points.at(q)), Distance(markers.at(p), markers.at(q)),
                      1e-6)
              << p << " " << q;
        }
      }
    }
    // A thorax marker: its position in the thorax BCS, moved along x by the
    // distance POBE - GBRK, placed in the thorax element's frame.
    const LBMC::tCoordSys bcs = l->getBodyCoordinateSystems().at("Thorax");
    t3DPoint local = globalToLocal(bcs, markers.at("MBRK2"));
    // The shift is taken from the manikin and not from the measurement. A local point (10, 5, 0)
    // with a distance of 30 becomes (40, 5, 0).
    local.x += Distance(BodyPoint(id, "POBE"), BodyPoint(id, "GBRK"));
    long e = -1;
    LBMC::tCoordSys element{};
    KVS_MapName2Id(id, MPM_ELEMENT, "BRK", &e);
    KVS_GetElementCoordSys(id, e, &element.origin, &element.xAxis, &element.yAxis, &element.zAxis);
    // Back to global coordinates: the origin plus each local coordinate times its axis, now with
    // the frame of the manikin's element instead of the measured one.
    const t3DPoint expected{element.origin.x + local.x * element.xAxis.x +
                                local.y * element.yAxis.x + local.z * element.zAxis.x,
                            element.origin.y + local.x * element.xAxis.y +
                                local.y * element.yAxis.y + local.z * element.zAxis.y,
                            element.origin.z + local.x * element.xAxis.z +
                                local.y * element.yAxis.z + local.z * element.zAxis.z};
    EXPECT_LT(Distance(points.at("MBRK2"), expected), 1e-6);
  }
}

// ---- the whole construction

TEST_F(LbmcKernel, FullCreationOnTheSyntheticSubject) {
  MakeSubject();
  // Taken after the subject was made, so the only difference found later is the manikin of the
  // creation.
  const std::vector<long> before = Manikins();
  long id = -1;
  // An older file stands at the place of the protocol, to show that it is replaced and not added
  // to.
  const std::string protocolFile = temp_.write("protocol.txt", "an earlier protocol\n");
  {
    LBMC creation(temp_.file("m.csv"), 0, LBMC::PST_JOINTS, LBMC::CRP_MANIKIN, LBMC::CFP_USER,
                  LBMC::CFF_LANDMARKS, LBMC::CFT_NONE, protocolFile);
    // The identifier is taken out because the object ends with this block, while the manikin stays
    // in the kernel.
    id = creation.getManikinId();
    EXPECT_EQ(creation.getAnatomicalLandmarkPositions().size(), 46u);
    EXPECT_EQ(creation.getBodyCoordinateSystems().size(), 16u);
    EXPECT_EQ(creation.getLocalCoordinateSystems().size(), 16u);
    // One more than the 64 reference points that the manikin gets below.
    EXPECT_EQ(creation.getMarkerPositions().size(), 65u);
  }
  const std::vector<long> after = Manikins();
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.back(), id);
  tManState state{};
  ASSERT_EQ(KVS_GetManState(id, &state), KVSERR_OK);
  kvsFreeString(&state.shoeModel);
  EXPECT_EQ(state.gender, GENDER_MAN);
  const auto measures = SystemMeasures(id);
  for (const auto& [name, value] : kMeasures) EXPECT_NEAR(measures.at(name), value, 1.0) << name;
  EXPECT_EQ(RefPoints(id).size(), 64u);
  EXPECT_TRUE(Restrictions(id).empty());

  const std::string protocol = TempDir::read(protocolFile);
  // Replaced, and nothing left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(temp_.path())) {
    EXPECT_EQ(entry.path().filename().string().rfind("protocol.txt.", 0), std::string::npos)
        << entry.path();
  }
  EXPECT_EQ(protocol.rfind("Protocol of Landmark Based Manikin Creation\n", 0), 0u);
  // Each search starts just behind the hit before it, so the sections have to be there and also in
  // this order.
  std::size_t at = 0;
  for (const char* section :
       {"Protocol of Landmark Based Manikin "
        "Creation\n===========================================\n\nKorvel V3.9.17\nAuthor: ",
        "\nCreation Date: ", "\nSystem: ", "Invalid imported Marker Positions:\n",
        "Valid Markers for anatomical Landmarks:\n", "Transformation of AL LCS to Korvel BCS:\n",
        "KORVEL Body Dimensions of initial Manikin [mm]:\n",
        "Bone Lengths (Manikin -> Measurement) [mm]:\n", "Result of AutoMove:\n",
        "\n------ End of Protocol File ------\n"}) {
    const std::size_t found = protocol.find(section, at);
    ASSERT_NE(found, std::string::npos) << section << "\n" << protocol.substr(at, 400);
    at = found + 1;
  }
  EXPECT_EQ(protocol.find("------ End of Protocol File ------"),
            protocol.rfind("------ End of Protocol File ------"));
  // at - 1 is where the closing line begins, so the file has to end right after it.
  EXPECT_EQ(protocol.size(), at - 1 + std::string("\n------ End of Protocol File ------\n").size());
  // The subject stands in the manikin's own default posture: the joints come
  // back to it, the shoulders within what the comfort optimisation leaves.
  const std::regex distance(", distance = +([0-9]+\\.[0-9])\n");
  int fixes = 0;
  for (auto it = std::sregex_iterator(protocol.begin(), protocol.end(), distance);
       it != std::sregex_iterator(); ++it, ++fixes) {
    EXPECT_LT(std::stod((*it)[1]), 20.0) << (*it)[0];
  }
  // One for each point that PST_JOINTS fixes; without extra joint centres none is fixed twice.
  EXPECT_EQ(fixes, 16);
}

TEST_F(LbmcKernel, AllStepsOffLeaveTheInitialManikin) {
  MakeSubject();
  lbmc_test::PrivateRuntime runtime;
  std::ifstream in(lbmc_test::Runtime() + "/landmarksbasedmanikincreation/lbmcParameter.txt");
  std::stringstream text;
  text << in.rdbuf();
  std::string parameters = text.str();
  for (const char* step : {"Set Measures", "Scale Skeleton", "Calculate Posture"}) {
    // A text that is not found is left unchanged without an error. If the parameter file were
    // spaced differently, the step would stay on and only the checks at the end would tell.
    parameters = std::regex_replace(parameters, std::regex(std::string(step) + " = 1"),
                                    std::string(step) + " = 0");
  }
  parameters = std::regex_replace(parameters, std::regex("Save Body Dimensions = 0"),
                                  "Save Body Dimensions = 1");
  // The unnamed stream is closed at the end of the statement, so the file is complete before the
  // first creation reads it.
  std::ofstream(runtime.lbmc("lbmcParameter.txt")) << parameters;
  auto bare = LbmcTestAccess::Bare();
  const long reference = LbmcTestAccess::CreateInitial(*bare, GENDER_MAN);
  // The measures of an untouched initial manikin serve as the reference; with all steps off they
  // have to come out the same.
  const auto initial = SystemMeasures(reference);
  // Reference points are made apart from the three steps that are off, so the first choice still
  // gives all 64. The value 7 is cast to the choice and gives none.
  for (const auto& [choice, points] :
       {std::pair<int, std::size_t>{LBMC::CRP_MEASUREMENT, 64u}, {7, 0u}}) {
    TempDir dir;
    long id = -1;
    {
      LBMC creation(temp_.file("m.csv"), 0, LBMC::PST_JOINTS, LBMC::CreateRefPoints(choice),
                    LBMC::CFP_USER, LBMC::CFF_LANDMARKS, LBMC::CFT_NONE, dir.file("p.txt"));
      id = creation.getManikinId();
    }
    // Compared exactly, without a tolerance: any step that touched the manikin would show here.
    EXPECT_EQ(SystemMeasures(id), initial);
    EXPECT_EQ(RefPoints(id).size(), points) << choice;
    // Only the initial data set is saved, beside the protocol.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      files.insert(entry.path().filename().string());
    }
    EXPECT_EQ(files, (std::set<std::string>{"LBMC_Init.dim", "p.txt"}));
    const std::string protocol = TempDir::read(dir.file("p.txt"));
    // A step that is off leaves no heading in the protocol either.
    EXPECT_EQ(protocol.find("Bone Lengths"), std::string::npos);
    EXPECT_EQ(protocol.find("Result of AutoMove"), std::string::npos);
  }
}

TEST_F(LbmcKernel, ShippedSubjectMapNamesEveryBodyMeasure) {
  const long id = Create("Names");
  std::set<std::string> canonical;
  std::ifstream map(lbmc_test::Runtime() +
                    "/landmarksbasedmanikincreation/subjectParameterMap.csv");
  std::string row;
  while (std::getline(map, row)) {
    // The canonical name is what follows the last semicolon. In a row without one, rfind gives
    // npos and npos + 1 is 0, so the whole row is taken.
    if (!row.empty() && row[0] != '#') canonical.insert(row.substr(row.rfind(';') + 1));
  }
  tListObject list{};
  ASSERT_EQ(KVS_CalcBodyMeasures(id, BMD_ALL_MEASURES, &list.bodyMeasIds), KVSERR_OK);
  // An empty list would let the loop pass without checking a name.
  ASSERT_GT(list.bodyMeasIds.count, 0);
  for (int i = 0; i < list.bodyMeasIds.count; ++i) {
    char* name = nullptr;
    KVS_MapId2Name(id, MPM_BODYMEAS, list.bodyMeasIds.ids[i], OF_GENERIC, &name);
    EXPECT_EQ(canonical.count(name), 1u) << name;
    kvsFreeString(&name);
  }
  DestroyListObjectCont(&list, LT_BODYMEAS_W_IDS);
  // These names are checked directly, whether or not the kernel's list of measures contains them.
  for (const char* name : {"GENDER", "WEIGHT", "AGE", "SHANK_TORSION", "OFFSET_METACARPALE_5"}) {
    EXPECT_EQ(canonical.count(name), 1u) << name;
  }
}

TEST_F(LbmcKernel, ErrorValuesOfTheConstruction) {
  MakeSubject({}, "good.csv");
  MakeSubject({"--segments", "LeftThigh,LeftShank,LeftFoot"}, "nopelvis.csv");
  const std::string good = TempDir::read(temp_.file("good.csv"));
  temp_.write("male.csv", std::regex_replace(good, std::regex("GENDER;MALE"), "GENDER;male"));
  // The pattern begins with the line break before the row, so the row goes as a whole and leaves
  // no empty line behind.
  temp_.write("norias.csv", std::regex_replace(good, std::regex("\nPelvis;RIAS;[^\n]*"), ""));
  // The only posture has no second coordinate for its marker, so no posture is complete.
  temp_.write("noposture.csv", "SUBJECT_PARAMETER\nGENDER;MALE\n\nPOSTURE\n;M1\nsit;1;;3\n");
  struct Case {
    const char* what;
    std::string file;
    std::string protocol;
    bool brokenParameters;
    int code;
    // Tells whether a manikin is left in the kernel. Only the last case fails after the initial
    // manikin was created, and that one is not deleted by the exception.
    bool manikin;
  } cases[] = {
      {"missing measurement", temp_.file("none.csv"), temp_.file("p1.txt"), false, 1, false},
      {"protocol in a missing folder", temp_.file("good.csv"), temp_.file("no/such/p.txt"), false,
       3, false},
      {"broken parameter file", temp_.file("good.csv"), temp_.file("p4.txt"), true, 4, false},
      {"lower-case gender", temp_.file("male.csv"), temp_.file("p5.txt"), false, 5, false},
      {"missing landmark", temp_.file("norias.csv"), temp_.file("p6.txt"), false, 6, false},
      {"no complete posture", temp_.file("noposture.csv"), temp_.file("p8.txt"), false, 8, false},
      {"thigh without pelvis", temp_.file("nopelvis.csv"), temp_.file("p9.txt"), false, 9, true},
  };
  for (const Case& c : cases) {
    // A runtime for each case, so the broken parameter file does not reach the cases after it.
    lbmc_test::PrivateRuntime runtime;
    if (c.brokenParameters) {
      std::ofstream(runtime.lbmc("lbmcParameter.txt")) << "Hip Joint Regression Method = 1\n";
    }
    const std::size_t before = Manikins().size();
    int code = 0;
    try {
      LBMC creation(c.file, 0, LBMC::PST_JOINTS, LBMC::CRP_NONE, LBMC::CFP_USER,
                    LBMC::CFF_LANDMARKS, LBMC::CFT_NONE, c.protocol);
    } catch (LBMC::ExceptionCode e) {
      // The constructor reports errors by throwing, so a code of 0 means that it went through.
      code = e;
    }
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(Manikins().size(), before + (c.manikin ? 1 : 0)) << c.what;
    const std::string protocol = TempDir::read(c.protocol);
    if (c.code == 3) {
      // The protocol could not be opened in a folder that does not exist, and reading the absent
      // file gives an empty text.
      EXPECT_TRUE(protocol.empty());
    } else {
      // The protocol ends once, after the sections written so far.
      const std::string end = "\n------ End of Protocol File ------\n";
      // Checked first, because the sizes are unsigned: with a shorter protocol the subtraction
      // below would wrap to a huge position.
      ASSERT_GE(protocol.size(), end.size()) << c.what;
      EXPECT_EQ(protocol.substr(protocol.size() - end.size()), end) << c.what;
      // find gives the first hit; when it is also the end of the file, the closing text occurs
      // once.
      EXPECT_EQ(protocol.find(end), protocol.size() - end.size()) << c.what;
    }
  }
  // Without the scaling the measurement without pelvis passes.
  lbmc_test::PrivateRuntime runtime;
  std::ifstream in(lbmc_test::Runtime() + "/landmarksbasedmanikincreation/lbmcParameter.txt");
  std::stringstream text;
  text << in.rdbuf();
  std::ofstream(runtime.lbmc("lbmcParameter.txt"))
      << std::regex_replace(text.str(), std::regex("Scale Skeleton = 1"), "Scale Skeleton = 0");
  // With the scaling off, the same measurement that gave 9 above goes through, so the missing
  // pelvis matters to that step and not to loading or to the posture.
  EXPECT_NO_THROW(LBMC(temp_.file("nopelvis.csv"), 0, LBMC::PST_JOINTS, LBMC::CRP_NONE,
                       LBMC::CFP_USER, LBMC::CFF_LANDMARKS, LBMC::CFT_NONE, ""));
}

}  // namespace KORVEL_UNITY_ID
