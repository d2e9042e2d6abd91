// The landmark-based creation on a synthetic subject (the standard Man's
// initial manikin of the creation in its default posture, markers and
// landmarks written by testsupport/lbmc/make_measurement.py): the whole
// construction with the posture computed from joint fixations, beside its
// peer, the same fixed-point and direction restrictions defined directly on
// a new manikin and one KVS_Animate.  The difference is the creation's own
// cost (reading, landmarks, frames, measures, scaling).  Run with
// KORVEL_ROOT set to the repository; needs /usr/bin/python3 with numpy.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "misc/anthro/lbmc/landmarks_based_manikin_creation.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace {

using LBMC = LandmarksBasedManikinCreation;

// Elements whose coordinate systems Setup writes to the frames file, one "E" line each.
const char* kElements[] = {"BEC", "OSL", "OSR", "USL", "USR", "FUL", "FUR", "BRK",
                           "SBL", "SBR", "OAL", "OAR", "UAL", "UAR", "HAL", "HAR"};
// Body points written to the same file as "P" lines, with their coordinates only.
const char* kPoints[] = {"GHZ",  "GHUL", "GHUR", "GKNL", "GKNR", "GSPL", "GSPR", "GFBL", "GFBR",
                         "POBE", "GSBL", "GSBR", "GSL",  "GSR",  "GELL", "GELR", "GHAL", "GHAR"};
// The joint (or body point) fixed at each segment's origin.
const std::map<std::string, std::string> kJoints = {
    {"Pelvis", "GHZ"},         {"Thorax", "POBE"},       {"LeftThigh", "GHUL"},
    {"RightThigh", "GHUR"},    {"LeftShank", "GKNL"},    {"RightShank", "GKNR"},
    {"LeftFoot", "GSPL"},      {"RightFoot", "GSPR"},    {"LeftClavicle", "GSBL"},
    {"RightClavicle", "GSBR"}, {"LeftHumerus", "GSL"},   {"RightHumerus", "GSR"},
    {"LeftForearm", "GELL"},   {"RightForearm", "GELR"}, {"LeftHand", "GHAL"},
    {"RightHand", "GHAR"}};

// Returns 0 when the creation fails, which Setup takes as the sign to stop.
long CreateMan() {
  tManDefinition definition{GENDER_MAN, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = AGE_ALL;
  params.nation = NATION_GERMANY;
  params.childAge = -1;
  // The reference year starts at 2012, so that value stands if the query does not write one.
  long start = 0, end = 0, reference = 2012;
  KVS_GetAccelerationRangeForNation(NATION_GERMANY, &start, &end, &reference);
  params.accelerationYear = reference;
  long id = 0;
  return KVS_CreateManikin("Bench", &definition, &params, &id) == KVSERR_OK ? id : 0;
}

// Prepares the measurement both benchmarks read: it creates a manikin, dumps its frames and points
// to a text file and lets the Python script turn them into m.csv. An early return leaves ok false,
// and the benchmarks then skip themselves instead of running without input.
struct Setup {
  Setup() : rt("KORVEL_RT", korvel_test::SourceDir() + "/runtime"), local("LOCAL_DIR", dir.path()) {
    if (KVS_Init() != KVSERR_OK) return;
    const long id = CreateMan();
    if (id == 0) return;
    std::ofstream dump(dir.file("frames.txt"));
    // With 17 significant digits a double survives the trip through text unchanged.
    dump.precision(17);
    for (const char* element : kElements) {
      long e = -1;
      t3DPoint o{};
      t3DVector x{}, y{}, z{};
      KVS_MapName2Id(id, MPM_ELEMENT, element, &e);
      KVS_GetElementCoordSys(id, e, &o, &x, &y, &z);
      dump << "E " << element;
      // Writes twelve numbers after the name: the origin, then the three axes. The braced list
      // compiles only because points and vectors are the same type.
      for (const t3DPoint& v : {o, x, y, z}) dump << ' ' << v.x << ' ' << v.y << ' ' << v.z;
      dump << '\n';
    }
    for (const char* point : kPoints) {
      long p = -1;
      t3DPoint c{};
      KVS_MapName2Id(id, MPM_BODYPOINT, point, &p);
      KVS_GetBodyPointCoords(id, p, &c);
      dump << "P " << point << ' ' << c.x << ' ' << c.y << ' ' << c.z << '\n';
    }
    // Closed explicitly so that the whole text is on disk before the script, a separate process,
    // opens it.
    dump.close();
    KVS_DeleteManikin(id);
    ok =
        korvel_test::RunTool(
            {"/usr/bin/python3", korvel_test::SourceDir() + "/testsupport/lbmc/make_measurement.py",
             "--frames", dir.file("frames.txt"), "--out", measurement(), "--expect",
             dir.file("e.txt"), "--posture", "UPRIGHT", "--offset2", "10", "--offset5", "20"}) == 0;
  }
  std::string measurement() const { return dir.file("m.csv"); }
  // Members are initialised in this order, not in that of the initialiser list: dir must precede
  // local, whose value is the folder's path. Both variables are set before the constructor body
  // calls KVS_Init.
  korvel_test::StandardBodyInstallation installation;
  korvel_test::TempDir dir;
  korvel_test::ScopedEnv rt;
  korvel_test::ScopedEnv local;
  bool ok = false;
};

// Created on first use and never deleted, so the folder and the environment settings stay in force
// for the whole process. Both benchmarks make that first call ahead of their timed loop.
Setup& S() {
  static Setup* setup = new Setup;
  return *setup;
}

void BM_LandmarkCreation(benchmark::State& state) {
  if (!S().ok) {
    state.SkipWithError("no synthetic subject");
    return;
  }
  for (auto _ : state) {
    long id = 0;
    {
      // The inner scope ends the creation object within the timed part, so its destruction counts
      // too. The identifier is taken out first because the manikin is still needed afterwards.
      LBMC creation(S().measurement(), 0, LBMC::PST_JOINTS, LBMC::CRP_NONE, LBMC::CFP_USER,
                    LBMC::CFF_LANDMARKS, LBMC::CFT_NONE, "");
      id = creation.getManikinId();
    }
    // Deleting the manikin is not part of a creation, so the clock stands still meanwhile.
    state.PauseTiming();
    KVS_DeleteManikin(id);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LandmarkCreation)->Unit(benchmark::kMillisecond);

// Everything ahead of the loop is untimed preparation. Each iteration then puts the manikin back
// to the same starting posture, defines the restrictions from the body coordinate systems and
// solves them with one KVS_Animate.
void BM_DirectRestrictionsAndAnimate(benchmark::State& state) {
  if (!S().ok) {
    state.SkipWithError("no synthetic subject");
    return;
  }
  // The creation's manikin, measured and scaled, with its posture before
  // the computation: made once by a creation with the posture step off
  // (a parameter file of its own in the local folder).
  std::ifstream in(korvel_test::SourceDir() +
                   "/runtime/landmarksbasedmanikincreation/lbmcParameter.txt");
  std::stringstream text;
  text << in.rdbuf();
  std::string parameters = text.str();
  // The shipped file must contain exactly this 21-character text; if it is not found, replace
  // throws std::out_of_range.
  parameters.replace(parameters.find("Calculate Posture = 1"), 21, "Calculate Posture = 0");
  // The unnamed stream is destroyed at the end of the statement, which closes the file before the
  // creation below reads it.
  std::ofstream(S().dir.file("lbmcParameter.txt")) << parameters;
  std::map<std::string, LBMC::tCoordSys> systems;
  long id = 0;
  {
    LBMC creation(S().measurement(), 0, LBMC::PST_JOINTS, LBMC::CRP_NONE, LBMC::CFP_USER,
                  LBMC::CFF_LANDMARKS, LBMC::CFT_NONE, "");
    systems = creation.getBodyCoordinateSystems();
    id = creation.getManikinId();
  }
  // Removed at once, since LOCAL_DIR stays set and a later creation in this process would
  // otherwise also run with the posture step off.
  std::remove(S().dir.file("lbmcParameter.txt").c_str());
  tDataRecord start{};
  if (KVS_SaveState2Memory(id, 1, TAC_POSTURE, &start) != KVSERR_OK) {
    state.SkipWithError("no posture record");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Without the reload every iteration after the first would start from a posture that is
    // already solved, and so measure a different problem.
    KVS_LoadStateFromMemory(id, &start);
    state.ResumeTiming();
    KVS_SetPostureModel(id, PM_STANDING_SYMMETR);
    KVS_SetPreAdjustmentPoint(id, "GHZ");
    for (const auto& [segment, bcs] : systems) {
      long fix = -1;
      // Fixes the segment's joint at the segment's measured origin, for example GKNL at the origin
      // of "LeftShank". A segment without an entry in kJoints makes at() throw.
      KVS_DefineFixRestri(id, kJoints.at(segment).c_str(), bcs.origin.x, bcs.origin.y, bcs.origin.z,
                          0.0, nullptr, 0.0, &fix);
    }
    // A local string gives the record a writable name; it has to live until the call below has
    // returned.
    std::string element = "BEC";
    tObjOrientRestri orient{};
    orient.elementName = &element[0];
    orient.axis = EA_BINORMAL;
    orient.direction = systems.at("Pelvis").zAxis;
    orient.id = -1;
    KVS_DefineObjOrientRestri(id, &orient);
    tAnimParam param{AT_LINK_CHAIN, AS_START, COMFORT_OPT_ON,    RESTR_INACTIVE,
                     FB_ENABLED,    LOG_OFF,  PS_PREPOSITION_ON, SPF_GRID_SEARCH};
    long diag = 0;
    if (KVS_Animate(id, &param, &diag) != KVSERR_OK) state.SkipWithError("KVS_Animate failed");
    // Clears this round's restrictions so that the next one does not add a second set on top; this
    // is inside the timed part.
    KVS_DelAllRestrictions(id);
  }
  DestroyDataRecordCont(&start);
  KVS_DeleteManikin(id);
}
BENCHMARK(BM_DirectRestrictionsAndAnimate)->Unit(benchmark::kMillisecond);

}  // namespace
