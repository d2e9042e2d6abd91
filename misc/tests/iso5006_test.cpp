// The ISO 5006 configuration classes and files: optional values, plane
// vectors, sector and vehicle parameters with their merges, the
// configuration and simulation files (read back by Python's own tokenizer),
// and the function interface in processes of its own.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "misc/iso5006/Iso5006ConfigParam.h"
#include "misc/iso5006/Iso5006Error.h"
#include "misc/iso5006/Iso5006SimulParams.h"
#include "misc/iso5006/Iso5006Utils.h"
#include "misc/iso5006/Iso5006Values.h"
#include "misc/tests/misc_test_support.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;
typedef Iso5006SectorParam SP;
typedef Iso5006ConfigParam CP;

// The code an operation raises, 0 when it raises none.
template <class F>
int CodeOf(F&& f) {
  // Only Iso5006Error is turned into a code. An exception of another type leaves this helper and
  // fails the test, so a result of 0 means the operation ran to its end.
  try {
    f();
  } catch (const Iso5006Error& e) {
    return e.getErrorCode();
  }
  return 0;
}

std::string ReadAll(const std::string& path) { return TempDir::read(path); }

// Counts the directory entries of /proc/self/fd, which include "." and ".." and the descriptor
// that opendir itself holds. The figure is therefore a few too high each time and serves only for
// comparing one call with another.
int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// The three lines every accepted configuration text here begins with. The tests append an optional
// DESCRIPTION and then the standard section. The numbers are read as such and come back from the
// writer as 3.000000 and 9.000000.
const char kHeader[] = "KORVEL_ISO_5006_CONFIGURATION_FILE\nVERSION = 3\nREVISION = 9\n";

// ------------------------------------------------------------ values, utils

TEST(Iso5006Values, OptionalNumbersAndTheSpecialWidth) {
  EXPECT_FALSE(Iso5006ValueM().isSet());
  // An unset value still reads as 0.0, so a caller has to ask isSet() to tell it from a real zero.
  EXPECT_EQ(Iso5006ValueDeg().getValueDeg(), 0.0);
  EXPECT_FALSE(Iso5006ValueMMSpec().isSet());
  EXPECT_EQ(Iso5006ValueM(12000).getValueMM(), 12000.0);  // no scaling

  // A special width counts as set although its number is 0.0. Code that looks at getValueMM()
  // alone would take the vehicle width for a width of zero.
  Iso5006ValueMMSpec width(0.0, Iso5006ValueMMSpec::SV_VEHICLE_WIDTH);
  EXPECT_TRUE(width.isSet());
  EXPECT_TRUE(width.isSpecial());
  EXPECT_EQ(width.getValueMM(), 0.0);
  // The setter is called through a reference to the base type on purpose: were it not virtual, the
  // number would become 450 while the value still passed for the vehicle width.
  Iso5006ValueMM& base = width;
  base.setValueMM(450);  // virtual: drops the special meaning
  EXPECT_FALSE(width.isSpecial());
  EXPECT_EQ(width.getValueMM(), 450.0);

  // The error carries two numbers: getErrorNumber() gives the code, 305 for a syntax error,
  // through the class itself and through its base, while getNumber() gives back the 7 passed as
  // third argument.
  Iso5006Error e(ISO5006_ERR_FILE_SYNTAX, "x.cpp", 7);
  EXPECT_EQ(e.getErrorNumber(), 305);
  EXPECT_EQ(e.getErrorClass(), "Iso5006Error");
  const BaseError& b = e;
  EXPECT_EQ(b.getErrorNumber(), 305);
  EXPECT_EQ(b.getNumber(), 7);
}

TEST(Iso5006Utils, PlaneVectors) {
  using namespace ISO_5006;
  t2DVector v = calculateLongitudinalVector(NEG_Y_AXIS);
  EXPECT_EQ(v.x, 0.0);
  EXPECT_EQ(v.y, -1.0);
  // A value outside the enumeration gives the zero vector instead of an error, so callers cannot
  // rely on a result of length 1.
  v = calculateLongitudinalVector(static_cast<VehicleLongitudinalAxis>(7));
  EXPECT_EQ(v.x, 0.0);
  EXPECT_EQ(v.y, 0.0);

  EXPECT_DOUBLE_EQ(angle({1, 0}, {-1, 0}), M_PI);
  // A cosine that rounds below -1 is clamped, not NaN.
  EXPECT_FALSE(std::isnan(angle({0.1, 0.3}, {-0.1 * 3, -0.3 * 3})));
  // The second vector has length 2: lengths must cancel out, leaving the right angle.
  EXPECT_DOUBLE_EQ(angle({1, 0}, {0, 2}), M_PI / 2);
  // A zero vector has no direction. The expected result is 0, not the NaN that dividing by its
  // length would give.
  EXPECT_EQ(angle({0, 0}, {1, 0}), 0.0);

  // Angles in radians, with both ends belonging to the range. A start above the end means the
  // range runs through 0: from 6.0 to 0.5 it holds 0.1 but not 3.0. Equal ends leave the single
  // angle 0.5, not the full circle.
  struct Case {
    double a, start, end;
    bool in;
  } cases[] = {{0.1, 6.0, 0.5, true}, {3.0, 6.0, 0.5, false}, {0.5, 0.5, 0.5, true},
               {1.0, 0.5, 2.0, true}, {2.5, 0.5, 2.0, false}, {6.0, 6.0, 0.5, true}};
  for (const Case& c : cases)
    EXPECT_EQ(angleInRange(c.a, c.start, c.end), c.in) << c.a << " " << c.start << " " << c.end;

  // A positive angle turns counter-clockwise: (1, 0) goes to (0, 1). The comparison has a
  // tolerance because the cosine of the double nearest to a right angle is about 6e-17, not 0.
  const t2DVector r = rotate({1, 0}, M_PI / 2);
  EXPECT_NEAR(r.x, 0.0, 1e-15);
  EXPECT_NEAR(r.y, 1.0, 1e-15);
  const t2DVector s = 2.5 * t2DVector{1, -2};
  EXPECT_EQ(s.x, 2.5);
  EXPECT_EQ(s.y, -5.0);
  EXPECT_DOUBLE_EQ(norm({3, 4}), 5.0);
  EXPECT_DOUBLE_EQ(scalarProduct({1, 2}, {3, 4}), 11.0);
}

TEST(Iso5006Utils, DataFilesLieUnderStandardsOfTheRuntime) {
  korvel_test::ScopedEnv rt("KORVEL_RT", std::string("/x/rt"));
  const std::string name = Iso5006Utils::getRuntimeFileName("F.cfg");
  // The run-time directory is kept once found; only the tail is ours.
  EXPECT_NE(name.find("/standards/iso5006/F.cfg"), std::string::npos) << name;
  // Finding the tail is not enough, it must also end the name: the distance from its last
  // occurrence to the end has to equal its own length.
  EXPECT_EQ(name.size() - name.rfind("/standards/iso5006/F.cfg"),
            std::string("/standards/iso5006/F.cfg").size());
}

// ------------------------------------------------------------ sector and vehicle

TEST(Iso5006Sectors, LookupSharingAndPositions) {
  Iso5006VehicleParam v;
  // Looking up a sector the vehicle lacks is no error: the index is -1, and sectorParam() answers
  // with a parameter that has no sectors and no alternatives. The lookups add nothing either, as
  // the count of 1 at the end of this block shows.
  EXPECT_EQ(v.sectorIndex(SP::SEC_C), -1);
  EXPECT_EQ(v.sectorIndex(static_cast<SP::Sector>(3)), -1);
  EXPECT_EQ(v.sectorParam(SP::SEC_C).sectors(), 0);
  EXPECT_TRUE(v.sectorParam(SP::SEC_C).shadows().empty());

  v.addSectorParam(SP::SEC_A);
  v.identicalSectorParam(SP::SEC_B, SP::SEC_A);
  // The addresses are compared, not the contents: A and B refer to one and the same object, so a
  // change made through either sector shows in both.
  EXPECT_EQ(&v.sectorParam(SP::SEC_A), &v.sectorParam(SP::SEC_B));
  // sectors() is a bit mask of the sectors that share the parameter; A and B together give 3.
  EXPECT_EQ(v.sectorParam(SP::SEC_A).sectors(), 3);
  EXPECT_EQ(CodeOf([&] { v.identicalSectorParam(SP::SEC_B, SP::SEC_D); }), 306);
  EXPECT_EQ(CodeOf([&] { v.addSectorParam(static_cast<SP::Sector>(5)); }), 306);
  // Still one entry after five lookups, one sharing and two refused calls, so a call that raises
  // 306 leaves no half-made parameter behind.
  EXPECT_EQ(v.allSectorParams().size(), 1u);

  SP p;
  // With no alternative present even index 0 is out of range, and the access raises 310 instead of
  // giving an unset width.
  EXPECT_EQ(CodeOf([&] { p.maxShadowWidth(0, 0); }), 310);
  SP::Alternative& a = p.addAlternative();
  a.emplace_back(300, Iso5006ValueMMSpec::SV_NONE);
  a.emplace_back(400, Iso5006ValueMMSpec::SV_NONE);
  // The first index picks the alternative, the second the shadow within it, both from 0: (0, 1) is
  // the second width of the first alternative, 400. The calls below step past either end and also
  // try a negative index.
  EXPECT_EQ(p.maxShadowWidth(0, 1).getValueMM(), 400.0);
  EXPECT_EQ(CodeOf([&] { p.maxShadowWidth(0, 2); }), 310);
  EXPECT_EQ(CodeOf([&] { p.maxShadowWidth(1, 0); }), 310);
  EXPECT_EQ(CodeOf([&] { p.maxShadowWidth(-1, 0); }), 310);
}

// Builds a sector parameter from plain numbers, one inner list per alternative. A negative number
// stands for the vehicle width, so {{350}, {450, -1}} gives one alternative of one width and one
// of two. Sectors and lamp distance are left as constructed.
SP Sector(std::vector<std::vector<double>> alternatives) {
  SP p;
  for (const auto& widths : alternatives) {
    // The reference is used only until the next alternative is added, so it does not matter if the
    // list moves its elements when it grows.
    SP::Alternative& a = p.addAlternative();
    for (double w : widths) {
      if (w < 0)
        a.emplace_back(0.0, Iso5006ValueMMSpec::SV_VEHICLE_WIDTH);
      else
        a.emplace_back(w, Iso5006ValueMMSpec::SV_NONE);
    }
  }
  return p;
}

// Widths as numbers, -1 for the vehicle width, -2 for an unset value.
std::vector<std::vector<double>> Widths(const SP& p) {
  // The inverse of Sector() for comparing whole parameters at once. The unset case is tested first
  // and the special one before the number, since both of them also read as a number.
  std::vector<std::vector<double>> out;
  for (const auto& a : p.shadows()) {
    out.emplace_back();
    for (const auto& w : a)
      out.back().push_back(!w.isSet() ? -2 : w.isSpecial() ? -1 : w.getValueMM());
  }
  return out;
}

TEST(Iso5006Sectors, SectorMerges) {
  SP mine = Sector({{300}, {400, 500}});
  // Overwriting pairs alternatives by their number of widths: {350} replaces {300}, and {450,
  // vehicle width} replaces {400, 500}.
  mine.overwriteParameters(Sector({{350}, {450, -1}}));
  EXPECT_EQ(Widths(mine), (std::vector<std::vector<double>>{{350}, {450, -1}}));

  // An alternative of a length the other lacks stays; lamp distance taken.
  SP other = Sector({{1, 2, 3}});
  other.maxLampDist().setValueMM(120);
  mine.overwriteParameters(other);
  // The other side's alternative of three widths finds no partner of that length here and is
  // dropped, not appended, while the lamp distance is taken over independently of the widths.
  EXPECT_EQ(Widths(mine), (std::vector<std::vector<double>>{{350}, {450, -1}}));
  EXPECT_EQ(mine.maxLampDist().getValueMM(), 120.0);

  // Filling works position by position, so both sides need the same shape. Three alternatives
  // against two raise 307, and so does an equal count where the second alternative has one width
  // here and two there.
  SP three = Sector({{1}, {2}, {3}});
  EXPECT_EQ(CodeOf([&] { three.addUnsetParameters(Sector({{1}, {2}})); }), 307);
  SP lengths = Sector({{1}, {2}});
  EXPECT_EQ(CodeOf([&] { lengths.addUnsetParameters(Sector({{1}, {2, 3}})); }), 307);

  // A parameter without alternatives has no shape to disagree with and takes the whole list,
  // special widths included.
  SP empty;
  empty.addUnsetParameters(Sector({{7}, {8, -1}}));
  EXPECT_EQ(Widths(empty), (std::vector<std::vector<double>>{{7}, {8, -1}}));

  SP holes;
  // One gap and one set width. The filler {vehicle width, 20} closes the gap with its special
  // width, while the 10 and the lamp distance of 5 stay against the 20 and the 9.
  SP::Alternative& a = holes.addAlternative();
  a.emplace_back();  // unset
  a.emplace_back(10, Iso5006ValueMMSpec::SV_NONE);
  holes.maxLampDist().setValueMM(5);
  SP filler = Sector({{-1, 20}});
  filler.maxLampDist().setValueMM(9);
  holes.addUnsetParameters(filler);
  EXPECT_EQ(Widths(holes), (std::vector<std::vector<double>>{{-1, 10}}));
  EXPECT_EQ(holes.maxLampDist().getValueMM(), 5.0);
}

TEST(Iso5006Sectors, VehicleMerges) {
  // Here A and B share one parameter, while the vehicle below has one for each. Overwriting one
  // shared object from two different ones has no single answer, so it raises 307.
  Iso5006VehicleParam shared;
  shared.addSectorParam(SP::SEC_A);
  shared.identicalSectorParam(SP::SEC_B, SP::SEC_A);
  Iso5006VehicleParam separate;
  separate.addSectorParam(SP::SEC_A);
  separate.addSectorParam(SP::SEC_B);
  EXPECT_EQ(CodeOf([&] { shared.overwriteParameters(separate); }), 307);

  // A sector only the other side has is not added by overwriting.
  Iso5006VehicleParam withE;
  // addSectorParam() returns the new parameter, so its lamp distance can be set in the same
  // statement.
  withE.addSectorParam(SP::SEC_E).maxLampDist().setValueMM(3);
  withE.distRBLeft().setValueMM(800);
  Iso5006VehicleParam plain;
  plain.overwriteParameters(withE);
  // Overwriting changes what is already there: the distance to the left arrives because every
  // vehicle has that value, but sector E stays unknown.
  EXPECT_EQ(plain.sectorIndex(SP::SEC_E), -1);
  EXPECT_EQ(plain.distRBLeft().getValueMM(), 800.0);

  // Adding unset keeps the sharing.
  Iso5006VehicleParam fresh;
  fresh.addUnsetParameters(shared);
  // One entry, not two: the group is copied as a group with its mask of 3. Copying sector by
  // sector would give A and B separate parameters that could then drift apart.
  ASSERT_EQ(fresh.allSectorParams().size(), 1u);
  EXPECT_EQ(fresh.sectorParam(SP::SEC_B).sectors(), 3);

  // The other side's group covers a sector that has its own parameter here.
  Iso5006VehicleParam ownB;
  // B alone exists here, while the other side ties B to A. Taking over the group would have to
  // replace or split the parameter of B, so 307 is raised.
  ownB.addSectorParam(SP::SEC_B);
  EXPECT_EQ(CodeOf([&] { ownB.addUnsetParameters(shared); }), 307);

  // Values: overwrite takes what is set, add-unset only fills.
  Iso5006VehicleParam x, y;
  // Front is 1 here and 2 in the other vehicle. Filling leaves the 1 and brings in only the
  // missing 4; the overwrite after it then turns the 1 into 2.
  x.distRBFront().setValueMM(1);
  y.distRBFront().setValueMM(2);
  y.upperLimitDistRR().setValueMM(4);
  x.addUnsetParameters(y);
  EXPECT_EQ(x.distRBFront().getValueMM(), 1.0);
  EXPECT_EQ(x.upperLimitDistRR().getValueMM(), 4.0);
  x.overwriteParameters(y);
  EXPECT_EQ(x.distRBFront().getValueMM(), 2.0);
}

// ------------------------------------------------------------ configuration file

const char kFullConfig[] =
    "KORVEL_ISO_5006_CONFIGURATION_FILE\nVERSION = 3\nREVISION = 9\n"
    "DESCRIPTION = \"Site values, line one\nline two\"\n"
    "SECTION \"ISO_5006_STANDARD\"\n"
    "MINIMAL_DISTANCE_OF_LAMP_TO_CENTER_FPCP = 32.5\n"
    "MAXIMAL_DISTANCE_OF_LAMP_TO_CENTER_FPCP = 202.5\n"
    "HEIGHT_OF_LAMP_CENTER_FPCP_ABOVE_SEAT_INDEX_POINT_SIP = 680\n"
    "HORIZONTAL_DISTANCE_OF_LAMP_CENTER_FPCP_TO_SEAT_INDEX_POINT_SIP = 20\n"
    "RADIUS_OF_TEST_CIRCLE_VTC = 12000\n"
    "CHORD_LENGTH_OF_SECTOR_A = 9500\n"
    "ANGLE_FOR_THE_SECTORS_D_AND_E = 45\n"
    "DISTANCE_OF_LIMIT_RB_TO_VEHICLE = 1000\n"
    "HEIGHT_OF_VERTICAL_TESTOBJECT = 1500\n"
    "MINIMAL_SHADOW_WIDTH_OF_TEST_CIRCLE_VTC = 11\n"
    "MINIMAL_VERTICAL_HEIGHT_OF_VISUAL_FIELD_ON_VERTICAL_TESTOBJECT = 12\n"
    "MAXIMAL_SHADOW_WIDTH_ON_LIMIT_RB = 13\n"
    "MINIMAL_SHADOW_WIDTH_ON_LIMIT_RB = 14\n"
    "MINIMAL_WIDTH_BETWEEN_SHADOWS_ON_TEST_CIRCLE_VTC = 15\n"
    "MINIMAL_CURVATURE_RADIUS_OF_MIRRORS_FOR_TEST_CIRCLE_VTC = 16\n"
    "MINIMAL_CURVATURE_RADIUS_OF_MIRRORS_FOR_LIMIT_RB_A = 17\n"
    "MAXIMAL_DISTANCE_OF_MIRRORS_FROM_LAMP_CENTER_FPCP_FOR_LIMIT_RB_A = 18\n"
    "MINIMAL_CURVATURE_RADIUS_OF_MIRRORS_FOR_LIMIT_RB_B = 19\n"
    "MAXIMAL_DISTANCE_OF_MIRRORS_FROM_LAMP_CENTER_FPCP_FOR_LIMIT_RB_B = 20.25\n"
    "MINIMAL_CURVATURE_RADIUS_OF_MIRRORS_FOR_LIMIT_RB_C = -21\n"
    "MAXIMAL_DISTANCE_OF_MIRRORS_FROM_LAMP_CENTER_FPCP_FOR_LIMIT_RB_C = 1e6\n"
    "ENDSECTION\n"
    "SECTION \"SKID_STEER_LOADER\"\n"
    "SECTOR \"C\"\nMAX_LAMP_DISTANCE = 100\nBEGINALTERNATIVE\nMAX_SHADOW_WIDTH = 700\n"
    "ENDALTERNATIVE\nENDSECTOR\n"
    "SECTOR \"A\"\nIDENTICAL_SECTOR \"B\"\nBEGINALTERNATIVE\nMAX_SHADOW_WIDTH = 300\n"
    "MAX_SHADOW_WIDTH = VEHICLE_WIDTH\nENDALTERNATIVE\nBEGINALTERNATIVE\n"
    "MAX_SHADOW_WIDTH = 250\nENDALTERNATIVE\nENDSECTOR\n"
    "DISTANCE_RB_FRONT = 1200\n"
    "ENDSECTION\n"
    "SECTION \"WHEEL_LOADER_WEIGHT_LESS_THAN_10T\"\n"
    "LIMIT_RB_MAX_LAMP_DISTANCE = 1\nLIMIT_RB_MAX_SHADOW_WIDTH = 2\nDISTANCE_RB_FRONT = 3\n"
    "DISTANCE_RB_BACK = 4\nDISTANCE_RB_LEFT = 5\nDISTANCE_RB_RIGHT = 6\n"
    "LOWER_LIMIT_DISTANCE_HH = 7\nUPPER_LIMIT_DISTANCE_HH = 8\nLOWER_LIMIT_DISTANCE_RR = 9\n"
    "UPPER_LIMIT_DISTANCE_RR = 10\n"
    "ENDSECTION\n"
    "SECTION \"GRADER_WEIGHT_LESS_THAN_15T\"\n"
    "SECTOR \"D\"\nBEGINALTERNATIVE\nMAX_SHADOW_WIDTH = VEHICLE_WIDTH\nENDALTERNATIVE\nENDSECTOR\n"
    "ENDSECTION\n";

// Python's tokenizer over a written configuration: one line per number line
// ("WORD NUMBER-TEXT"), per opening line ("WORD NAME") and per bare word.
std::string PythonTokens(const std::string& path) {
  // Writes a small script, runs it on the file and returns what it prints. Its pattern takes a
  // quoted text as one token even across a line end, and recognises a number only with a decimal
  // point, the form in which the configuration writer puts every number.
  TempDir dir;
  const std::string script =
      dir.write("tok.py",
                "import re, sys\n"
                "text = open(sys.argv[1]).read()\n"
                "toks = re.findall(r'\"[^\"]*\"|[A-Za-z_][A-Za-z0-9_]*|"
                "-?[0-9]+\\.[0-9]+|=', text)\n"
                "i = 0\n"
                "while i < len(toks):\n"
                "    t = toks[i]\n"
                "    if i + 2 < len(toks) and toks[i + 1] == '=':\n"
                "        print(t, toks[i + 2].strip('\"')); i += 3\n"
                "    elif i + 1 < len(toks) and toks[i + 1].startswith('\"'):\n"
                "        print(t, toks[i + 1].strip('\"')); i += 2\n"
                "    else:\n"
                "        print(t); i += 1\n");
  // The list must end with a null pointer, and the strings behind c_str() have to outlive the
  // call, which is why the script path is kept in a variable.
  const char* argv[] = {"/usr/bin/python3", script.c_str(), path.c_str(), nullptr};
  // The capture has to be in place before the process starts, since the result of this function is
  // what the script prints.
  korvel_test::CapturedOutput capture;
  // Starts at a value that is not success, so a spawn that never fills it in cannot pass for a
  // clean exit.
  int code = -1;
  // EXPECT and not ASSERT: the fatal form returns without a value and so does not compile in a
  // function that returns a string.
  EXPECT_EQ(PrcSpawn(argv, PRC_WAIT, &code), 0);
  EXPECT_EQ(code, 0);
  return capture.Out();
}

TEST(Iso5006Config, RoundTripIsByteIdenticalAndReadsInPython) {
  TempDir dir;
  CP config;
  // The input is deliberately not in the writer's form: its numbers lack the six decimals and its
  // vehicle types are out of order.
  config.readParameters(dir.write("in.cfg", kFullConfig));
  EXPECT_EQ(config.description(), "Site values, line one\nline two");
  EXPECT_EQ(config.radiusVTC().getValueMM(), 12000.0);
  // The file says 1e6, so the reader has to accept exponents, although the writer never uses them
  // for this value.
  EXPECT_EQ(config.maxDistMirrFPCPForRBC().getValueMM(), 1e6);
  ASSERT_EQ(config.allVehicleParams().size(), 3u);
  const Iso5006VehicleParam& skid = config.vehicleParam(CP::SKID_STEER_LOADER);
  EXPECT_EQ(&skid.sectorParam(SP::SEC_A), &skid.sectorParam(SP::SEC_B));
  EXPECT_EQ(skid.sectorParam(SP::SEC_A).sectors(), 3);
  // Read through B, although the file lists the widths under A with B as IDENTICAL_SECTOR. The
  // word VEHICLE_WIDTH in place of a number arrives as the special width, shown as -1.
  EXPECT_EQ(Widths(skid.sectorParam(SP::SEC_B)),
            (std::vector<std::vector<double>>{{300, -1}, {250}}));
  EXPECT_EQ(skid.sectorParam(SP::SEC_C).maxLampDist().getValueMM(), 100.0);
  EXPECT_EQ(
      config.vehicleParam(CP::WHEEL_LOADER_WEIGHT_LESS_THAN_10T).upperLimitDistRR().getValueMM(),
      10.0);

  // The first output is compared with the second and not with the input, which differs in number
  // format and order. From the first writing on, reading and writing again must not change a byte.
  const std::string first = dir.file("first.cfg");
  config.writeParameters(first);
  CP again;
  again.readParameters(first);
  const std::string second = dir.file("second.cfg");
  again.writeParameters(second);
  EXPECT_EQ(ReadAll(first), ReadAll(second));

  const std::string tokens = PythonTokens(first);
  // Header, description, every standard value with its "%.6f" text in id
  // order, then the types in ascending order with their blocks.
  const std::string expected_start =
      "KORVEL_ISO_5006_CONFIGURATION_FILE\nVERSION 3.000000\nREVISION 9.000000\n"
      "DESCRIPTION Site values, line one\nline two\n"
      "SECTION ISO_5006_STANDARD\n"
      "MINIMAL_DISTANCE_OF_LAMP_TO_CENTER_FPCP 32.500000\n"
      "MAXIMAL_DISTANCE_OF_LAMP_TO_CENTER_FPCP 202.500000\n"
      "HEIGHT_OF_LAMP_CENTER_FPCP_ABOVE_SEAT_INDEX_POINT_SIP 680.000000\n"
      "HORIZONTAL_DISTANCE_OF_LAMP_CENTER_FPCP_TO_SEAT_INDEX_POINT_SIP 20.000000\n"
      "RADIUS_OF_TEST_CIRCLE_VTC 12000.000000\n";
  EXPECT_EQ(tokens.compare(0, expected_start.size(), expected_start), 0) << tokens;
  // The loader below 10 t comes second in the input but first here, since types are written by
  // ascending id. The lines also show that a negative value is kept, that 1e6 is written out in
  // full and that the shared parameter appears once, under A.
  const std::string expected_tail =
      "MINIMAL_CURVATURE_RADIUS_OF_MIRRORS_FOR_LIMIT_RB_C -21.000000\n"
      "MAXIMAL_DISTANCE_OF_MIRRORS_FROM_LAMP_CENTER_FPCP_FOR_LIMIT_RB_C 1000000.000000\n"
      "ENDSECTION\n"
      "SECTION WHEEL_LOADER_WEIGHT_LESS_THAN_10T\n"
      "LIMIT_RB_MAX_LAMP_DISTANCE 1.000000\nLIMIT_RB_MAX_SHADOW_WIDTH 2.000000\n"
      "DISTANCE_RB_FRONT 3.000000\nDISTANCE_RB_BACK 4.000000\nDISTANCE_RB_LEFT 5.000000\n"
      "DISTANCE_RB_RIGHT 6.000000\nLOWER_LIMIT_DISTANCE_HH 7.000000\n"
      "UPPER_LIMIT_DISTANCE_HH 8.000000\nLOWER_LIMIT_DISTANCE_RR 9.000000\n"
      "UPPER_LIMIT_DISTANCE_RR 10.000000\nENDSECTION\n"
      "SECTION SKID_STEER_LOADER\n"
      "SECTOR C\nMAX_LAMP_DISTANCE 100.000000\nBEGINALTERNATIVE\nMAX_SHADOW_WIDTH 700.000000\n"
      "ENDALTERNATIVE\nENDSECTOR\n"
      "SECTOR A\nIDENTICAL_SECTOR B\nBEGINALTERNATIVE\nMAX_SHADOW_WIDTH 300.000000\n"
      "MAX_SHADOW_WIDTH VEHICLE_WIDTH\nENDALTERNATIVE\nBEGINALTERNATIVE\n"
      "MAX_SHADOW_WIDTH 250.000000\nENDALTERNATIVE\nENDSECTOR\n"
      "DISTANCE_RB_FRONT 1200.000000\nENDSECTION\n"
      "SECTION GRADER_WEIGHT_LESS_THAN_15T\n"
      "SECTOR D\nBEGINALTERNATIVE\nMAX_SHADOW_WIDTH VEHICLE_WIDTH\nENDALTERNATIVE\nENDSECTOR\n"
      "ENDSECTION\n";
  // If the output were shorter than the expected tail, the unsigned subtraction in the next line
  // would wrap around and substr would throw; stopping here gives a readable failure instead.
  ASSERT_GE(tokens.size(), expected_tail.size());
  EXPECT_EQ(tokens.substr(tokens.size() - expected_tail.size()), expected_tail) << tokens;
  // 21 standard values in all.
  const std::size_t std_begin = tokens.find("SECTION ISO_5006_STANDARD\n");
  // The search starts at the standard section, so it finds the ENDSECTION that closes that section
  // and not one of a vehicle type.
  const std::size_t std_end = tokens.find("ENDSECTION\n", std_begin);
  const std::string standard = tokens.substr(std_begin, std_end - std_begin);
  // 22 line ends: the SECTION line itself and the 21 values. The ENDSECTION line lies outside the
  // piece. A new standard value needs a line in the full configuration text and a higher count
  // here.
  EXPECT_EQ(std::count(standard.begin(), standard.end(), '\n'), 22);
}

TEST(Iso5006Config, TheShippedTemplateReadsAndWritesBackUnchanged) {
  // The test needs the source or installation root in the environment. It must stop when the
  // variable is absent, because building a std::string from a null pointer is undefined.
  const char* root = std::getenv("KORVEL_ROOT");
  ASSERT_NE(root, nullptr);
  const std::string path =
      std::string(root) + "/runtime/standards/iso5006/ISO5006_Template_Defaults.cfg_iso5006";
  CP config;
  config.readParameters(path);
  EXPECT_EQ(config.radiusVTC().getValueMM(), 12000.0);
  EXPECT_EQ(config.heightFPCPaboveSIP().getValueMM(), 680.0);
  // A value the template does not name stays unset, and the byte comparison below then also
  // demands that the writer leaves it out again.
  EXPECT_FALSE(config.minShadowWidthVTC().isSet());
  // The template has a section for each vehicle type in the map, so adding a type to the map means
  // adding a section to the template too.
  EXPECT_EQ(config.allVehicleParams().size(), CP::getVehicleTypeMap().size());
  TempDir dir;
  config.writeParameters(dir.file("t.cfg"));
  // This holds only while the shipped file is in the writer's own form, with six decimals and its
  // order of values and types. An edit by hand in another layout fails here even if it reads
  // correctly.
  EXPECT_EQ(ReadAll(dir.file("t.cfg")), ReadAll(path));
}

TEST(Iso5006Config, ReadingCases) {
  // The standard section is left open, so each case built on it has to close it with ENDSECTION,
  // unless the open end is what it tests.
  const std::string std_open = std::string(kHeader) + "SECTION \"ISO_5006_STANDARD\"\n";
  struct Case {
    const char* name;
    std::string text;
    // The expected result: 0 for a text that reads, 305 for a syntax error.
    int code;
  } cases[] = {
      {"only the radius", std_open + "RADIUS_OF_TEST_CIRCLE_VTC = 12000\nENDSECTION\n", 0},
      {"unknown keys skipped",
       std_open + "NO_SUCH = 4\nSECTOR = 3\nENDSECTION\n"
                  "SECTION \"SKID_STEER_LOADER\"\nOTHER = 2\nENDSECTION\n",
       0},
      {"ends in the standard section", std_open + "RADIUS_OF_TEST_CIRCLE_VTC = 1\n", 305},
      {"ends in a vehicle section", std_open + "ENDSECTION\nSECTION \"SKID_STEER_LOADER\"\n", 305},
      {"width outside an alternative",
       std_open + "ENDSECTION\nSECTION \"SKID_STEER_LOADER\"\nSECTOR \"A\"\nMAX_SHADOW_WIDTH = 3\n"
                  "ENDSECTOR\nENDSECTION\n",
       305},
      {"width of another word",
       std_open + "ENDSECTION\nSECTION \"SKID_STEER_LOADER\"\nSECTOR \"A\"\nBEGINALTERNATIVE\n"
                  "MAX_SHADOW_WIDTH = WIDE\nENDALTERNATIVE\nENDSECTOR\nENDSECTION\n",
       305},
      {"vehicle value inside a sector",
       std_open + "ENDSECTION\nSECTION \"SKID_STEER_LOADER\"\nSECTOR \"A\"\nDISTANCE_RB_FRONT = 4\n"
                  "ENDSECTOR\nENDSECTION\n",
       305},
      {"vehicle value after the sector",
       std_open + "ENDSECTION\nSECTION \"SKID_STEER_LOADER\"\nSECTOR \"A\"\nENDSECTOR\n"
                  "DISTANCE_RB_FRONT = 4\nENDSECTION\n",
       0},
      {"unknown vehicle type", std_open + "ENDSECTION\nSECTION \"TRACTOR\"\nENDSECTION\n", 305},
      {"wrong standard name", std::string(kHeader) + "SECTION \"STANDARD\"\nENDSECTION\n", 305},
      {"no header", "VERSION = 3\nREVISION = 9\nSECTION \"ISO_5006_STANDARD\"\nENDSECTION\n", 305},
      {"version not a number",
       "KORVEL_ISO_5006_CONFIGURATION_FILE\nVERSION = \"3\"\nREVISION = 9\n"
       "SECTION \"ISO_5006_STANDARD\"\nENDSECTION\n",
       305},
      {"a second sector while one is open",
       std_open + "ENDSECTION\nSECTION \"SKID_STEER_LOADER\"\nSECTOR \"A\"\nSECTOR \"B\"\n"
                  "ENDSECTION\n",
       305},
      {"identical without sector",
       std_open + "ENDSECTION\nSECTION \"SKID_STEER_LOADER\"\nIDENTICAL_SECTOR \"B\"\nENDSECTION\n",
       305},
      {"a standard token in a vehicle section",
       std_open + "ENDSECTION\nSECTION \"SKID_STEER_LOADER\"\nRADIUS_OF_TEST_CIRCLE_VTC = 3\n"
                  "ENDSECTION\n",
       305},
      {"empty file", "", 305},
  };
  TempDir dir;
  // A fresh configuration for each text, since reading keeps earlier values; the file itself is
  // simply written over.
  for (const Case& c : cases) {
    CP config;
    EXPECT_EQ(CodeOf([&] { config.readParameters(dir.write("c.cfg", c.text)); }), c.code) << c.name;
  }
  CP missing;
  // A file that cannot be opened has a code of its own, 300, so callers can tell it from one with
  // wrong contents.
  EXPECT_EQ(CodeOf([&] { missing.readParameters(dir.file("none.cfg")); }), 300);
}

TEST(Iso5006Config, WhatReadingKeepsAndWhatItWritesBack) {
  TempDir dir;
  // Only the radius: one number line back.
  CP radius;
  radius.readParameters(dir.write("r.cfg", std::string(kHeader) +
                                               "SECTION \"ISO_5006_STANDARD\"\n"
                                               "RADIUS_OF_TEST_CIRCLE_VTC = 12000\nENDSECTION\n"));
  EXPECT_FALSE(radius.chordLenSectorA().isSet());
  radius.writeParameters(dir.file("r2.cfg"));
  // The whole text is compared, so anything extra would show: no DESCRIPTION line for an empty
  // description, no line for an unset value and no section for a vehicle type that was never read.
  EXPECT_EQ(
      ReadAll(dir.file("r2.cfg")),
      "KORVEL_ISO_5006_CONFIGURATION_FILE\nVERSION = 3.000000\nREVISION = 9.000000\n\n"
      "SECTION \"ISO_5006_STANDARD\"\nRADIUS_OF_TEST_CIRCLE_VTC = 12000.000000\nENDSECTION\n");

  // The old word is the horizontal distance, written with today's word.
  CP old;
  old.readParameters(
      dir.write("o.cfg", std::string(kHeader) +
                             "SECTION \"ISO_5006_STANDARD\"\n"
                             "VERTICAL_DISTANCE_OF_LAMP_CENTER_FPCP_TO_SEAT_INDEX_POINT_SIP = 25\n"
                             "ENDSECTION\n"));
  EXPECT_EQ(old.horizDistFPCPtoSIP().getValueMM(), 25.0);
  // The old word says vertical, but its value must not end up in the height above the seat index
  // point.
  EXPECT_FALSE(old.heightFPCPaboveSIP().isSet());
  old.writeParameters(dir.file("o2.cfg"));
  EXPECT_NE(
      ReadAll(dir.file("o2.cfg"))
          .find("HORIZONTAL_DISTANCE_OF_LAMP_CENTER_FPCP_TO_SEAT_INDEX_POINT_SIP = 25.000000"),
      std::string::npos);

  // A second read keeps values the file does not name and replaces the
  // description; a type with a section is replaced whole.
  CP layered;
  layered.readParameters(dir.write("l1.cfg", kFullConfig));
  layered.readParameters(
      dir.write("l2.cfg", std::string(kHeader) +
                              "SECTION \"ISO_5006_STANDARD\"\nCHORD_LENGTH_OF_SECTOR_A = 1\n"
                              "ENDSECTION\nSECTION \"SKID_STEER_LOADER\"\nENDSECTION\n"));
  // The second file has no DESCRIPTION, and that clears the text of the first one; unlike the
  // numbers, the description does not survive a read that leaves it out.
  EXPECT_EQ(layered.description(), "");
  EXPECT_EQ(layered.radiusVTC().getValueMM(), 12000.0);
  EXPECT_EQ(layered.chordLenSectorA().getValueMM(), 1.0);
  // The section in the second file is empty, so the sectors from the first are gone. The two types
  // it does not mention are kept, which leaves the count at three.
  EXPECT_TRUE(layered.vehicleParam(CP::SKID_STEER_LOADER).allSectorParams().empty());
  EXPECT_EQ(layered.allVehicleParams().size(), 3u);

  // A sector parameter without sectors is not written.
  CP empty_sector;
  // Naming a type that is not there yet adds it, so the configuration does have a vehicle to
  // write. The sector mask is then cleared to 0.
  empty_sector.vehicleParam(CP::SKID_STEER_LOADER)
      .addSectorParam(SP::SEC_A)
      .initSectors(static_cast<SP::Sector>(0));
  empty_sector.writeParameters(dir.file("e.cfg"));
  // Searching for the bare word works only because no standard value is set here; a line such as
  // CHORD_LENGTH_OF_SECTOR_A would contain it as well.
  EXPECT_EQ(ReadAll(dir.file("e.cfg")).find("SECTOR"), std::string::npos);
}

TEST(Iso5006Config, SelectionAndPreparedCopies) {
  TempDir dir;
  CP config;
  config.readParameters(dir.write("in.cfg", kFullConfig));
  // Without an argument, vehicleParam() refers to the selected type. A configuration just read has
  // no selection and raises 308.
  EXPECT_EQ(CodeOf([&] { config.vehicleParam(); }), 308);
  // The prepared copy keeps the standard values and the description but only the one chosen type,
  // which is also its selection; that is why vehicleParam() works without an argument from here
  // on.
  const CP prepared = config.prepareForSimulation(CP::SKID_STEER_LOADER);
  EXPECT_EQ(prepared.allVehicleParams().size(), 1u);
  EXPECT_EQ(prepared.vehicleParam().distRBFront().getValueMM(), 1200.0);
  EXPECT_EQ(prepared.radiusVTC().getValueMM(), 12000.0);
  EXPECT_EQ(prepared.description(), config.description());
  // A type the configuration lacks is no error: the copy gets an empty vehicle for it, with no
  // sectors and unset distances. With VT_NONE there is no vehicle at all.
  const CP lacking = config.prepareForSimulation(CP::ROLLER_WEIGHT_GREATER_EQUAL_5T_LESS_THAN_10T);
  EXPECT_TRUE(lacking.vehicleParam().allSectorParams().empty());
  EXPECT_FALSE(lacking.vehicleParam().distRBFront().isSet());
  EXPECT_TRUE(config.prepareForSimulation(CP::VT_NONE).allVehicleParams().empty());
}

TEST(Iso5006Config, MergesOfConfigurations) {
  TempDir dir;
  // The two texts overlap in part. Both have the radius and the front distance of one type; the
  // chord length is only in this one, while the angle, the rear distance, the description and a
  // second type are only in the other.
  const std::string only10 =
      std::string(kHeader) +
      "SECTION \"ISO_5006_STANDARD\"\nRADIUS_OF_TEST_CIRCLE_VTC = 100\n"
      "CHORD_LENGTH_OF_SECTOR_A = 5\nENDSECTION\n"
      "SECTION \"WHEEL_LOADER_WEIGHT_LESS_THAN_10T\"\nDISTANCE_RB_FRONT = 1\n"
      "ENDSECTION\n";
  const std::string both = std::string(kHeader) +
                           "DESCRIPTION = \"other\"\n"
                           "SECTION \"ISO_5006_STANDARD\"\nRADIUS_OF_TEST_CIRCLE_VTC = 200\n"
                           "ANGLE_FOR_THE_SECTORS_D_AND_E = 40\nENDSECTION\n"
                           "SECTION \"WHEEL_LOADER_WEIGHT_LESS_THAN_10T\"\nDISTANCE_RB_FRONT = 2\n"
                           "DISTANCE_RB_BACK = 3\nENDSECTION\n"
                           "SECTION \"SKID_STEER_LOADER\"\nDISTANCE_RB_FRONT = 4\nENDSECTION\n";
  CP other;
  other.readParameters(dir.write("b.cfg", both));

  CP over;
  over.readParameters(dir.write("a.cfg", only10));
  // Overwriting takes each value the other side has set: radius 100 becomes 200, the angle 40
  // arrives, and the chord length 5 stays because the other side leaves it unset. The second
  // vehicle type is not added, so the count remains 1.
  over.overwriteParameters(other);
  EXPECT_EQ(over.description(), "other");
  EXPECT_EQ(over.radiusVTC().getValueMM(), 200.0);
  EXPECT_EQ(over.chordLenSectorA().getValueMM(), 5.0);
  EXPECT_EQ(over.angleSectorsDandE().getValueDeg(), 40.0);
  EXPECT_EQ(over.allVehicleParams().size(), 1u);
  EXPECT_EQ(over.vehicleParam(CP::WHEEL_LOADER_WEIGHT_LESS_THAN_10T).distRBFront().getValueMM(),
            2.0);

  CP add;
  // Reads the file written for the first merge again, so both merges start from the same values.
  add.readParameters(dir.file("a.cfg"));
  add.addUnsetParameters(other);
  // Filling leaves the description alone, even though it is empty here and the other side has one.
  EXPECT_EQ(add.description(), "");
  EXPECT_EQ(add.radiusVTC().getValueMM(), 100.0);
  EXPECT_EQ(add.angleSectorsDandE().getValueDeg(), 40.0);
  // In contrast to overwriting, filling also adds vehicle types that are absent here. Within the
  // common type the front distance stays 1 and only the rear one is filled, with 3.
  ASSERT_EQ(add.allVehicleParams().size(), 2u);
  const Iso5006VehicleParam& wheel = add.vehicleParam(CP::WHEEL_LOADER_WEIGHT_LESS_THAN_10T);
  EXPECT_EQ(wheel.distRBFront().getValueMM(), 1.0);
  EXPECT_EQ(wheel.distRBBack().getValueMM(), 3.0);
  EXPECT_EQ(add.vehicleParam(CP::SKID_STEER_LOADER).distRBFront().getValueMM(), 4.0);
}

TEST(Iso5006Config, WritingReplacesTheFileOnlyWhenItSucceeds) {
  TempDir dir;
  const std::string path = dir.write("kept.cfg", "previous contents\n");
  // A folder that does not exist: 300, and nothing else is touched.
  EXPECT_EQ(CodeOf([&] { CP().writeParameters(dir.file("no/such/dir/x.cfg")); }), 300);
  EXPECT_EQ(ReadAll(path), "previous contents\n");
  // The longest description the tokenizer keeps whole comes back whole.
  const std::string longest(1023, 'x');
  CP with;
  with.readParameters(dir.write("d.cfg", std::string(kHeader) + "DESCRIPTION = \"" + longest +
                                             "\"\nSECTION \"ISO_5006_STANDARD\"\nENDSECTION\n"));
  EXPECT_EQ(with.description(), longest);
  // The same path still holds the earlier contents, so this also shows an existing file being
  // replaced.
  EXPECT_EQ(CodeOf([&] { with.writeParameters(path); }), 0);
  CP back;
  back.readParameters(path);
  EXPECT_EQ(back.description(), longest);
}

TEST(Iso5006Config, EveryPrefixReadsOrIsASyntaxErrorAndTheFileIsClosed) {
  TempDir dir;
  const std::string text = kFullConfig;
  // Token boundaries: every position after a blank or line end.
  std::vector<std::size_t> cuts = {0};
  // A blank inside the description or a line end within it also makes a cut, so some prefixes stop
  // in the middle of a quoted text. The final line end adds the complete file as the last one.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == ' ' || text[i] == '\n') cuts.push_back(i + 1);
  // Taken before the first read and compared after the last. Nearly all the reads fail, so a
  // single error path that leaves its file open would raise the count by one for each prefix that
  // takes it.
  const int before = OpenDescriptors();
  int read = 0;
  for (std::size_t cut : cuts) {
    CP config;
    // A prefix can be read only when no section is open at its end and nothing has been begun
    // after it; a cut right after the word SECTION, for instance, is already a syntax error.
    const int code =
        CodeOf([&] { config.readParameters(dir.write("p.cfg", text.substr(0, cut))); });
    EXPECT_TRUE(code == 0 || code == 305) << cut << ": " << code;
    if (code == 0) ++read;
  }
  EXPECT_EQ(OpenDescriptors(), before);
  // The cuts after each of the four ENDSECTION lines (the last is the file).
  EXPECT_EQ(read, 4);
}

// ------------------------------------------------------------ simulation file

void FillSimulation(Iso5006SimulParams& s) {
  // Gives the members recognisable values, so that the round trip shows a lost or swapped one. The
  // tests for reading and for refused writing start from the same set and change one thing at a
  // time.
  s.vehicleType = CP::GRADER_WEIGHT_LESS_THAN_15T;
  s.longitudinalAxis = ISO_5006::NEG_X_AXIS;
  s.vehicleGeometry = {"cab", "boom arm"};
  s.vehicleNoShowGeometry = {"ladder"};
  s.ignoreHiddenObjects = true;
  s.hhReferenceExists = true;
  s.hhReferenceName = "HH point";
  // One reference exists and has a name, the other does not, so both states of the flag pass
  // through the file.
  s.rrReferenceExists = false;
  s.seatIndexPointName = "SIP";
  s.vehicleEdgeFrontName = "front";
  s.vehicleEdgeBackName = "back";
  s.vehicleEdgeLeftName = "left";
  s.vehicleEdgeRightName = "right";
  s.vehicleWidth = 2450.5;
  s.groundLevelName = "ground";
  s.mirrors.emplace_back();
  s.mirrors.back().name = "mirror left";
  s.mirrors.back().baseName = "cab";
  s.mirrors.back().status = Iso5006SimulParams::HIDDEN;
  s.cameras.emplace_back();
  s.cameras.back().name = "rear camera";
  s.cameras.back().baseName = "frame";
  s.cameras.back().status = Iso5006SimulParams::INACTIVE;
  s.mirrorSamplingAccuracy = 0.5;
  s.accuracyVTC = 2;
  s.accuracyRB = 0.00001;
  // The sectors are entered in an order that is not the circle's, so the order expected in the
  // file cannot come from the order of entry.
  for (ISO_5006::VTCSector sector : {ISO_5006::SECTOR_E, ISO_5006::SECTOR_A, ISO_5006::SECTOR_C,
                                     ISO_5006::SECTOR_F, ISO_5006::SECTOR_B, ISO_5006::SECTOR_D}) {
    Iso5006SimulParams::TSectorDist& d = s.sectorDistances[sector];
    // F is the one inactive sector and D the one without a right lamp distance, the exceptions the
    // round trip looks for. The left distance differs from sector to sector, which would expose
    // two sectors that change places.
    d.active = sector != ISO_5006::SECTOR_F;
    d.distLeftLamp.setValueMM(30 + sector);
    if (sector != ISO_5006::SECTOR_D) d.distRightLamp.setValueMM(35);
  }
  s.limitRBDistances.active = true;
  // Only the right distance is set for the boundary; the left one stays unset, which matters for
  // the eye spacing tested below.
  s.limitRBDistances.distRightLamp.setValueMM(100);
  s.combineShadows = true;
  s.maxShadowWidth.setValueMM(300);
  s.ignoreDirectView = true;
  s.vehicleManufacturer = "Maker";
  s.operationMass = "14 t";
  s.productIdentification = "PIN 1";
  s.vehicleYearOfManufacture = "2024";
  s.operationStationType = "ROPS cab";
  s.operationStationYearOfManufacture = "2023";
  s.vehicleEquipment = "blade";
  s.additionalRemarks = "none";
  s.inspectorName = "Inspector";
  s.logoFileName = "logo.png";
}

TEST(Iso5006Simulation, RoundTripOfEveryNamedMember) {
  TempDir dir;
  Iso5006SimulParams s;
  FillSimulation(s);
  ASSERT_TRUE(s.writeParameters(dir.file("a.sim")));
  const std::string text = ReadAll(dir.file("a.sim"));
  // Sectors in the circle's order.
  std::vector<std::size_t> at;
  // The quotes belong to the search, so only the sector name as a complete text matches and not a
  // longer word containing it.
  for (const char* w : {"SECTOR_C", "SECTOR_A", "SECTOR_B", "SECTOR_D", "SECTOR_F", "SECTOR_E"})
    at.push_back(text.find(std::string("\"") + w + "\""));
  for (std::size_t i = 1; i < at.size(); ++i) EXPECT_LT(at[i - 1], at[i]);
  // The simulation file does not use the fixed six decimals of the configuration file: 0.00001 is
  // written as 1E-5 and a whole number without a decimal point.
  EXPECT_NE(text.find("GENAUIGKEIT_RB = 1E-5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("KORVEL_PATCHLEVEL = 17\n"), std::string::npos);

  Iso5006SimulParams r;
  // If reading appended to the list instead, the count of cameras checked below would be 2.
  r.cameras.emplace_back();  // replaced by reading
  // Starts with a text in it, because a successful read has to clear the message and not just
  // leave it alone.
  std::string error = "x";
  ASSERT_TRUE(r.readParameters(dir.file("a.sim"), error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(r.vehicleType, s.vehicleType);
  EXPECT_EQ(r.longitudinalAxis, s.longitudinalAxis);
  EXPECT_EQ(r.vehicleGeometry, s.vehicleGeometry);
  EXPECT_EQ(r.vehicleNoShowGeometry, s.vehicleNoShowGeometry);
  EXPECT_TRUE(r.ignoreHiddenObjects);
  EXPECT_EQ(r.hhReferenceName, "HH point");
  EXPECT_EQ(r.vehicleWidth, 2450.5);
  ASSERT_EQ(r.mirrors.size(), 1u);
  EXPECT_EQ(r.mirrors[0].status, Iso5006SimulParams::HIDDEN);
  ASSERT_EQ(r.cameras.size(), 1u);
  EXPECT_EQ(r.cameras[0].baseName, "frame");
  EXPECT_EQ(r.cameras[0].status, Iso5006SimulParams::INACTIVE);
  EXPECT_EQ(r.accuracyRB, 0.00001);
  // Checked before the lookups that follow, since the index operator would add an entry for an
  // absent sector and hide the loss.
  EXPECT_EQ(r.sectorDistances.size(), 6u);
  EXPECT_FALSE(r.sectorDistances[ISO_5006::SECTOR_F].active);
  EXPECT_FALSE(r.sectorDistances[ISO_5006::SECTOR_D].distRightLamp.isSet());
  // The spacing is the sum of both lamp distances: for A the left one is 30 plus the sector's
  // value 1, so 31, and the right one is 35, which makes 66.
  EXPECT_DOUBLE_EQ(r.getVTCEyeSpacing(ISO_5006::SECTOR_A), 66.0);
  // The left distance was never set and counts as 0, so the right one alone gives the 100.
  EXPECT_DOUBLE_EQ(r.getRBEyeSpacing(), 100.0);
  EXPECT_TRUE(r.limitRBDistances.active);
  EXPECT_EQ(r.maxShadowWidth.getValueMM(), 300.0);
  EXPECT_EQ(r.logoFileName, "logo.png");
  EXPECT_EQ(r.operationStationType, "ROPS cab");
  ASSERT_TRUE(r.writeParameters(dir.file("b.sim")));
  // Covers the written members that have no check of their own above: a value lost or altered in
  // reading would change the second file.
  EXPECT_EQ(ReadAll(dir.file("b.sim")), text);

  // Python's reading: every string line is word = "text".
  const std::string tokens = PythonTokens(dir.file("a.sim"));
  EXPECT_NE(tokens.find("FAHRZEUGHERSTELLER Maker\n"), std::string::npos);
  EXPECT_NE(tokens.find("GEHAEUSE \n"), std::string::npos);
}

TEST(Iso5006Simulation, ReadingCases) {
  TempDir dir;
  Iso5006SimulParams s;
  FillSimulation(s);
  ASSERT_TRUE(s.writeParameters(dir.file("a.sim")));
  const std::string text = ReadAll(dir.file("a.sim"));
  // Derives a case from the valid file by changing the first occurrence of a piece of text. The
  // piece must be there; otherwise a change in the writer's wording would leave the text untouched
  // and the case would test nothing.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  } cases[] = {
      {"without the hidden-objects line",
       replace("VEHICLE_GEOMETRY_IGNORE_HIDDEN_OBJECTS = \"1\"\n", ""), true},
      {"an unknown status", replace("STATUS = \"HIDDEN\"", "STATUS = \"BROKEN\""), false},
      {"no vehicle type", replace("VEHICLETYPE = \"GRADER_WEIGHT_LESS_THAN_15T\"\n", ""), false},
      {"an unknown axis", replace("\"NEG_X_AXIS\"", "\"SIDEWAYS\""), false},
      {"a flag of any other text is true",
       replace("ZUSAMMENFASSUNGSCHATTEN = \"1\"", "ZUSAMMENFASSUNGSCHATTEN = \"yes\""), true},
      {"a foreign key in the no-show section",
       replace("VEHICLE_GEOMETRY = \"ladder\"", "MIRROROBJECT = \"ladder\""), false},
      {"cut before the descriptive data", text.substr(0, text.find("FAHRZEUGHERSTELLER")), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    Iso5006SimulParams r;
    std::string error;
    EXPECT_EQ(r.readParameters(dir.write("c.sim", c.text), error), c.ok) << c.name;
    // Wrong contents give the same message whatever the reason, so only the case name printed on
    // failure tells which text was misjudged.
    EXPECT_EQ(error, c.ok ? "" : "Parameter file is corrupted.") << c.name;
    // The case is picked by its name, so renaming it in the table would silently drop this check.
    // The source had the flag set; without its line the reader falls back to false and still
    // succeeds.
    if (std::string(c.name) == "without the hidden-objects line") {
      EXPECT_FALSE(r.ignoreHiddenObjects);
    }
    if (std::string(c.name) == "a flag of any other text is true") {
      EXPECT_TRUE(r.combineShadows);
    }
  }
  Iso5006SimulParams r;
  std::string error;
  EXPECT_FALSE(r.readParameters(dir.file("none.sim"), error));
  // A file that cannot be opened gives its own message, different from the one for corrupted
  // contents.
  EXPECT_EQ(error, "Opening file failed");
  // Nothing has been read, so there is no entry for the sector. The call throws a plain text, not
  // an Iso5006Error, and a handler for the latter would miss it.
  EXPECT_THROW(r.getVTCEyeSpacing(ISO_5006::SECTOR_A), const char*);
}

TEST(Iso5006Simulation, WritingRefusesWhatCannotBeReadBack) {
  TempDir dir;
  const std::string path = dir.write("kept.sim", "previous\n");
  // The changes are plain function pointers, which works only because the lambdas capture nothing.
  // The long remark has 1024 characters, one more than the longest text the tokenizer keeps whole.
  struct Case {
    const char* name;
    void (*spoil)(Iso5006SimulParams&);
  } cases[] = {
      {"a quote in a name", [](Iso5006SimulParams& s) { s.vehicleGeometry.push_back("a \"b\""); }},
      {"a long remark", [](Iso5006SimulParams& s) { s.additionalRemarks.assign(1024, 'r'); }},
      {"a width that is no number", [](Iso5006SimulParams& s) { s.vehicleWidth = NAN; }},
      {"no vehicle-type name",
       [](Iso5006SimulParams& s) {
         // The nameless type alone would not stop the writing, as the end of this test shows. It
         // is the quote in the remark that must still be noticed when the type has no name.
         s.vehicleType = static_cast<CP::VehicleType>(5);
         s.additionalRemarks = "\"";
       }},
  };
  for (const Case& c : cases) {
    Iso5006SimulParams s;
    FillSimulation(s);
    c.spoil(s);
    EXPECT_FALSE(s.writeParameters(path)) << c.name;
    // A refusal must leave the old file byte for byte as it was, so the target may not be emptied
    // or partly written before the values have proved writable.
    EXPECT_EQ(ReadAll(path), "previous\n") << c.name;
  }
  // A type without name is written without its line; that file does not read.
  Iso5006SimulParams s;
  s.vehicleType = static_cast<CP::VehicleType>(5);
  ASSERT_TRUE(s.writeParameters(dir.file("t.sim")));
  EXPECT_EQ(ReadAll(dir.file("t.sim")).find("VEHICLETYPE"), std::string::npos);
  std::string error;
  // Fits the reading case without a vehicle type: the VEHICLETYPE line is required, so the file
  // just written is rejected as corrupted.
  EXPECT_FALSE(Iso5006SimulParams().readParameters(dir.file("t.sim"), error));
}

TEST(Iso5006Simulation, TheObjectFreesTheMeshesItOwns) {
  // Run under the sanitizer build, a leak or double free here fails.
  Iso5006SimulParams s;
  // Makes a mesh of three separate allocations: points, triangles and texture name. Returning the
  // structure copies only the pointers, so whoever stores it becomes the owner. The contents stay
  // unfilled, since only the ownership is tested.
  auto mesh = [] {
    t3DTriangleList t = {};
    t.numOfPoints = 3;
    t.listOfPoints = static_cast<t3DPoint*>(MemAlloc0F2(3 * sizeof(t3DPoint), __FILE__, __LINE__));
    t.numOfTriangles = 1;
    t.listOfTriangles =
        static_cast<t3DTriangle*>(MemAlloc0F2(sizeof(t3DTriangle), __FILE__, __LINE__));
    t.textureFile = static_cast<char*>(MemAlloc0F2(4, __FILE__, __LINE__));
    return t;
  };
  s.parts["cab"].push_back(mesh());
  for (int i = 0; i < 10; ++i) {  // the vector grows: entries move, never copy
    s.mirrors.emplace_back();
    s.mirrors.back().triangles = mesh();
  }
  // Erasing the first of ten shifts the other nine down by move assignment. The mesh of the erased
  // entry has to be freed once and the rest handed over; a plain copy of the pointers would free
  // some blocks twice and lose others.
  s.mirrors.erase(s.mirrors.begin());
  EXPECT_EQ(s.mirrors.size(), 9u);
  // The new first entry must have received the mesh of the old second one, not been left empty by
  // the shift.
  EXPECT_NE(s.mirrors.front().triangles.listOfPoints, nullptr);
}

// ------------------------------------------------------------ function interface

struct Installation {
  // The directory the child processes are given as KORVEL_RT, filled per test with the files it
  // needs. Each test that makes its own Installation therefore starts without files from another.
  TempDir rt;
  std::string ini;
  Installation() {
    // A configuration of the environment that does not name KORVEL_RT.
    ini = rt.write("env.ini", "SOME_SETTING \"1\"\n");
  }
  void templ(const std::string& text) {
    // The folders are made one level at a time, as mkdir does not create parents. Its result is
    // not looked at, so calling this again with the folders present just replaces the template.
    std::string dir = rt.path() + "/standards";
    mkdir(dir.c_str(), 0755);
    dir += "/iso5006";
    mkdir(dir.c_str(), 0755);
    rt.write("standards/iso5006/ISO5006_Template_Defaults.cfg_iso5006", text);
  }
  // The name belongs to application 1, which is why the tests that use this file begin their steps
  // with "appid:1".
  void global(const std::string& text) { rt.write("korvel.cfg_iso5006", text); }
  // Runs the steps in a process of its own, because defaults and the run-time directory are kept
  // once found and would carry over between tests. The first word selects this interface in the
  // child, and each step prints its answer on a line of its own.
  korvel_test::ChildResult run(std::vector<std::string> steps, bool withRt = true) const {
    steps.insert(steps.begin(), "iso5006");
    std::vector<std::string> env = {"KORVEL_INI_FILE=" + ini};
    // Left out on request, so that a child without a run-time directory can be tested; the ini
    // file does not supply one either.
    if (withRt) env.push_back("KORVEL_RT=" + rt.path());
    return korvel_test::RunChild(steps, env);
  }
};

// Puts a configuration text together. An empty description or radius leaves out its line
// altogether, so the value is unset and not empty or zero; the vehicle sections follow as given.
std::string Config(const std::string& description, const std::string& radius,
                   const std::string& sections) {
  std::string t = kHeader;
  if (!description.empty()) t += "DESCRIPTION = \"" + description + "\"\n";
  t += "SECTION \"ISO_5006_STANDARD\"\n";
  if (!radius.empty()) t += "RADIUS_OF_TEST_CIRCLE_VTC = " + radius + "\n";
  return t + "ENDSECTION\n" + sections;
}

// In the children's output a configuration reads description|radius|type:front distance. This
// section shows up there as 10:7.0 and the next one as 20:9.0, with "-" standing for an unset
// radius.
const char kSection10[] =
    "SECTION \"WHEEL_LOADER_WEIGHT_LESS_THAN_10T\"\nDISTANCE_RB_FRONT = 7\nENDSECTION\n";
const char kSection20[] = "SECTION \"SKID_STEER_LOADER\"\nDISTANCE_RB_FRONT = 9\nENDSECTION\n";

TEST(Iso5006Interface, DefaultsFromTheTemplateAndTheGlobalFile) {
  {
    Installation none;
    // With neither a template nor a global file, init still succeeds and both configurations are
    // simply empty.
    auto r = none.run({"init", "active", "simulation"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "0\n|-|\n|-|\n");
  }
  {
    Installation t;
    t.templ(Config("template", "12000", kSection10));
    // After init the active configuration and the one for the simulation are equal; they part only
    // when the user reads a file.
    auto r = t.run({"appid:1", "init", "active", "simulation"});
    EXPECT_EQ(r.out, "ok\n0\ntemplate|12000.0|10:7.0\ntemplate|12000.0|10:7.0\n");
  }
  {
    Installation tg;
    tg.templ(Config("template", "12000", kSection10));
    // The global description and values win; its own types are not added.
    tg.global(Config("global", "11000",
                     "SECTION \"WHEEL_LOADER_WEIGHT_LESS_THAN_10T\"\nDISTANCE_RB_FRONT = 8\n"
                     "ENDSECTION\n" +
                         std::string(kSection20)));
    // The global file overwrites the template: radius 12000 becomes 11000 and the front distance
    // of type 10 goes from 7 to 8. Type 20 does not appear, since overwriting adds no types.
    auto r = tg.run({"appid:1", "init", "active"});
    EXPECT_EQ(r.out, "ok\n0\nglobal|11000.0|10:8.0\n");
  }
}

TEST(Iso5006Interface, FailuresOfTheDefaults) {
  Installation broken;
  broken.templ(Config("template", "12000", ""));
  broken.global("KORVEL_ISO_5006_CONFIGURATION_FILE\nVERSION = x\n");
  // Mended between the calls, the file is not read again.
  auto r = broken.run({"appid:1", "init", "active", "init"});
  // The template alone would have read, yet nothing of it becomes active once the global file
  // fails. The second init reports the same 305 again.
  EXPECT_EQ(r.out, "ok\n305\n|-|\n305\n");

  Installation unset;
  // Without KORVEL_RT the place of the files is unknown. That gives 1, not one of the codes from
  // 300 upwards, and repeating the call does not change it.
  r = unset.run({"init", "init"}, false);
  EXPECT_EQ(r.out, "1\n1\n");
}

TEST(Iso5006Interface, ReadingWritingAndTheSimulationSnapshot) {
  Installation inst;
  inst.templ(Config("template", "12000", kSection10));
  const std::string only20 = inst.rt.write("only20.cfg", Config("", "", kSection20));
  const std::string user = inst.rt.write("user.cfg", Config("user", "9000", kSection10));
  // Its description, radius and standard section are in order and only the vehicle type is
  // unknown. The error comes after values have been read, so the test would notice if they reached
  // the active configuration.
  const std::string bad = inst.rt.write("bad.cfg", Config("bad", "1", "SECTION \"NONE\"\n"));
  const std::string out = inst.rt.file("out.cfg");
  // One process runs all the steps, since the test is about state that lasts between calls. The
  // active configuration and the simulation snapshot are printed again after the steps that may or
  // may not change them.
  auto r = inst.run({"appid:1", "init", "readnull", "read:" + inst.rt.file("missing.cfg"),
                     "read:" + only20, "active", "read:" + bad, "active", "read:" + user, "active",
                     "simulation", "use", "simulation", "write:" + out, "defaults", "active",
                     "simulation"});
  EXPECT_EQ(r.out,
            "ok\n0\n1\n300\n"
            "0\ntemplate|12000.0|10:7.0\n"    // type 20 not added
            "305\ntemplate|12000.0|10:7.0\n"  // a failed read changes nothing
            "0\nuser|9000.0|10:7.0\n"         // merged
            "template|12000.0|10:7.0\n"       // the snapshot waits for "use"
            "0\nuser|9000.0|10:7.0\n"
            "0\n"                           // written
            "0\ntemplate|12000.0|10:7.0\n"  // defaults again
            "user|9000.0|10:7.0\n");        // the snapshot keeps its values
  // Read back in this process to show what the child wrote: the user's values, which were active
  // at "write", before "defaults" put the template back.
  CP written;
  written.readParameters(out);
  EXPECT_EQ(written.description(), "user");
}

TEST(Iso5006Interface, TheGlobalFileNameFollowsTheApplication) {
  Installation inst;
  // Pairs of application number and expected file name. The 7 stands for a number without a name
  // of its own, for which the file name begins with "unknown".
  for (const auto& c : std::vector<std::pair<std::string, std::string>>{
           {"1", "korvel"}, {"3", "qexv5"}, {"7", "unknown"}}) {
    auto r = inst.run({"appid:" + c.first, "globname"});
    EXPECT_EQ(r.out, "ok\n" + inst.rt.path() + "/" + c.second + ".cfg_iso5006\n");
  }
}

}  // namespace KORVEL_UNITY_ID
