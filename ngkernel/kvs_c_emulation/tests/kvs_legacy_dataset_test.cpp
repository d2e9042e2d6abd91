// The data-set functions of the flat interface for the 3.8 release: the
// fallback from the model file, the legacy directories, the per-kind
// loaders and savers and the VORDAX import, on the standard bodies (whose
// body model the 3.8 data sets do not fit).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/if_util.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/kvs_c_emulation/tests/legacy_fixture.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using legacy_test::MakeFixture;
using NSKorvel::NSInterface::Manikin;

// Fixture with one standard man for the data-set functions. The two image helpers turn measures
// and posture into strings, which the tests take before a call and compare afterwards to prove
// that a refused load changed nothing. An id of 0 means the man from SetUp.
class KvsLegacyDataSetTest : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    man_ = Create("Man");
    ASSERT_GT(man_, 0);
  }
  Manikin manikin(long id = 0) {
    return KvsInterf::getInstance().getKvsManikin(id ? id : man_).getManikin();
  }
  // The manikin's body measures and posture as model-file images: equal
  // images are equal values (17 significant digits).
  std::string Measures(long id = 0) {
    // Compares the whole set at once, so a change in a single measure shows without the test
    // knowing its name.
    std::string image;
    manikin(id).saveMemoryBodyMeasure(image);
    return image;
  }
  std::string Posture(long id = 0) {
    std::string image;
    manikin(id).saveMemoryPosture(image);
    return image;
  }
  long man_ = 0;
};

// ------------------------------------------------------------- directories

TEST_F(KvsLegacyDataSetTest, MapDirType2PathForEveryKind) {
  korvel_test::ScopedEnv a("MSSPDAT", std::string("/g/ms")), b("MSSPDATP", std::string("/p/ms")),
      c("RESTRI", std::string("/g/re")), d("RESTRIP", std::string("/p/re")),
      e("RFDATEN", std::string("/g/rf")), f("RFDATENP", std::string("/p/rf"));
  // Takes the description by value so that the calls below can pass a braced list. The path is
  // copied before it is released, because the function hands over a string that the caller must
  // free. When no path comes back, the output keeps its old content.
  auto map = [](tDirTypeDescription description, std::string* out) {
    char* path = nullptr;
    const long code = KVS_MapDirType2Path(&description, &path);
    if (path) *out = path;
    StrFreeF2(&path, __FILE__, __LINE__);
    return code;
  };
  const long kinds[] = {DST_BODYMEAS, DST_POSTURE, DST_TASK, DST_SKINPOINTS, DST_REFPOINTS};
  const struct {
    long gender;
    const char* letter;
  } genders[] = {{GENDER_MAN, "m"}, {GENDER_WOMAN, "f"}, {GENDER_CHILD, "k"}};
  for (long kind : kinds) {
    for (long dir : {DT_GLOBAL, DT_PRIVATE}) {
      const std::string g = dir == DT_GLOBAL ? "/g/" : "/p/";
      // Private and global trees differ only in the first path element here, so a mix-up of the
      // two variables of a kind would show.
      const std::string base = kind == DST_TASK        ? g + "re"
                               : kind == DST_REFPOINTS ? g + "rf"
                                                       : g + "ms";
      // Tasks and reference points have no subdirectory for the model code; the other three kinds
      // do.
      const bool coded = kind != DST_TASK && kind != DST_REFPOINTS;
      std::string path;
      // With MS_CURRENT the last two fields are 0 and the code still comes out as m0597m5u, so
      // gender and model are not taken from the description.
      ASSERT_EQ(map({MS_CURRENT, kind, dir, 0, 0}, &path), KVSERR_OK);
      EXPECT_EQ(path, coded ? base + "/m0597m5u" : base) << kind;
      for (const auto& gender : genders) {
        ASSERT_EQ(map({MS_SPECIFIED, kind, dir, gender.gender, MODEL_M0597}, &path), KVSERR_OK);
        EXPECT_EQ(path, coded ? base + "/m0597" + gender.letter + "5u" : base);
      }
    }
    // The start value shows that the function really returned a string. An absolute directory
    // gives an empty path, not a null pointer, since the lambda would have left the x alone.
    std::string path = "x";
    ASSERT_EQ(map({MS_SPECIFIED, kind, DT_ABSOLUTE, GENDER_MAN, MODEL_M0597}, &path), KVSERR_OK);
    EXPECT_EQ(path, "");
  }
  std::string path;
  // From here each call spoils a single field, which shows that every one has its own check and
  // code.
  EXPECT_EQ(map({20803, DST_POSTURE, DT_GLOBAL, GENDER_MAN, MODEL_M0597}, &path),
            KVSERR_INVALID_MODELSEL_FLAG);
  // Geometry is unknown to this function, although Kvs38DataSet itself can map it together with
  // DT_POSIT.
  EXPECT_EQ(map({MS_CURRENT, DST_GEOMETRY, DT_GLOBAL, 0, 0}, &path), KVSERR_UNKNOWN_DATASET_TYPE);
  EXPECT_EQ(map({MS_CURRENT, DST_POSTURE, DT_POSIT, 0, 0}, &path), KVSERR_UNKNOWN_DIR_TYPE);
  EXPECT_EQ(map({MS_SPECIFIED, DST_POSTURE, DT_GLOBAL, GENDER_MAN, MODEL_M1292}, &path),
            KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(map({MS_SPECIFIED, DST_POSTURE, DT_GLOBAL, GENDER_UNISEX, MODEL_M0597}, &path),
            KVSERR_INVALID_PARAMETER);
  // Hides the value set at the top of the test; being declared later, it is also undone earlier.
  korvel_test::ScopedEnv unset("MSSPDAT", std::nullopt);
  EXPECT_EQ(map({MS_CURRENT, DST_POSTURE, DT_GLOBAL, 0, 0}, &path), KVSERR_ENVIRONMENT_NOT_FOUND);
  char* out = nullptr;
  EXPECT_EQ(KVS_MapDirType2Path(nullptr, &out), KVSERR_NULL_POINTER);
}

TEST_F(KvsLegacyDataSetTest, TheSaversWriteNothing) {
  // All three variables point to the empty temporary directory, so a file written by a saver would
  // turn up in the last check.
  korvel_test::ScopedEnv a("MSSPDAT", temp_.path()), b("RESTRI", temp_.path()),
      c("RFDATEN", temp_.path());
  using Saver = long (*)(long, const char*, long);
  // The five savers share one signature, so one loop covers them. They check directory type, name
  // and null pointer first, and only a call with valid arguments learns that the function is
  // obsolete.
  for (Saver save : {KVS_SaveBodyDimDataSet, KVS_SavePostureDataSet, KVS_SaveRefPointDataSet,
                     KVS_SaveRestrictionDataSet, KVS_SaveSkinPointDataSet}) {
    EXPECT_EQ(save(man_, "SAVED", DT_GLOBAL), KVSERR_OBSOLETE_FUNCTION);
    EXPECT_EQ(save(man_, "SAVED", DT_POSIT), KVSERR_UNKNOWN_DIR_TYPE);
    EXPECT_EQ(save(man_, "../SAVED", DT_PRIVATE), KVSERR_INVALID_PARAMETER);
    EXPECT_EQ(save(man_, nullptr, DT_GLOBAL), KVSERR_NULL_POINTER);
  }
  EXPECT_TRUE(std::filesystem::is_empty(temp_.path()));
}

// --------------------------------------------------------- body dimensions

TEST_F(KvsLegacyDataSetTest, LoadBodyDimDataSetModesAndChecks) {
  tBodyDimDescription typology{};
  typology.source = MDT_TYPOLOGY;
  typology.data.typology = {
      TH_TALL_BODY_HEIGHT, TC_LARGE_WAIST, TP_LONG_TORSO, AGE_ALL, NATION_USA, 0, 2012};
  const std::string before = Measures();
  // The status is reset before every call, so MDCS_UNKNOWN must have been written by that call and
  // cannot be left from the one before.
  long status = 0;
  for (long mode :
       {MDC_CHECK_BASE_MODEL_CONV, MDC_CHECK_EXT_MODEL_CONV, MDC_CHECK_FULL_MODEL_CONV}) {
    status = 0;
    EXPECT_EQ(KVS_LoadBodyDimDataSet(man_, &typology, mode, &status), KVSERR_OK);
    EXPECT_EQ(status, MDCS_UNKNOWN);
    // The check modes report success and leave the body as it was, so a caller may try a
    // description before loading it.
    EXPECT_EQ(Measures(), before);
  }
  EXPECT_EQ(KVS_LoadBodyDimDataSet(man_, &typology, MDC_CONV_BASE_MODEL, &status),
            KVSERR_NOT_YET_IMPLEMENTED);
  EXPECT_EQ(status, MDCS_UNKNOWN);

  // The typology is the one setTypology gives for the same classes.
  ASSERT_EQ(KVS_LoadBodyDimDataSet(man_, &typology, MDC_DONT_CONV, &status), KVSERR_OK);
  // A second man serves as the reference: he gets the same classes through setTypology directly,
  // and both images must then agree.
  const long other = Create("Other");
  ASSERT_GT(other, 0);
  Manikin::tLeadingMeasures classes{};
  const int wanted[3] = {Manikin::TALL_BODY_HEIGHT, Manikin::LARGE_WAIST, Manikin::LONG_TORSO};
  // The first half of the comma expression clears the whole entry, the second sets its class. The
  // order matters, as clearing afterwards would wipe the class.
  for (int i = 0; i < 3; ++i)
    classes.measures[i] = {0, {}}, classes.measures[i].typeClass = wanted[i];
  using NSKorvel::NSInterface::IfUtil;
  // The flat interface has its own numbers for nation and age group, so they are mapped before
  // they go to the manikin interface.
  manikin(other).setTypology(classes, IfUtil::mapNation(NATION_USA),
                             IfUtil::mapAgeGroup(AGE_ALL, NATION_USA, GENDER_MAN), 2012, nullptr);
  EXPECT_EQ(Measures(), Measures(other));
  // Equality alone would also hold if neither man had changed, so this shows that the load had an
  // effect.
  EXPECT_NE(Measures(), before);

  tBodyDimDescription child_typology = typology;
  // A grown man refuses the child age group, and the child further down refuses AGE_ALL. The group
  // has to fit the manikin that exists, because loading does not turn one into the other.
  child_typology.data.typology.ageGroup = AGE_CHILD;
  EXPECT_EQ(KVS_LoadBodyDimDataSet(man_, &child_typology, MDC_DONT_CONV, &status),
            KVSERR_INVALID_AGEGROUP);
  long code = 0;
  const long child = Create("Kind", GENDER_CHILD, TH_MEDIUM_BODY_HEIGHT, AGE_CHILD, 2012, &code);
  ASSERT_GT(child, 0) << code;
  // The age is given in months, so 96 stands for a child of eight years.
  child_typology.data.typology.childAge = 96;
  EXPECT_EQ(KVS_LoadBodyDimDataSet(child, &child_typology, MDC_DONT_CONV, &status), KVSERR_OK);
  EXPECT_EQ(manikin(child).getChildAgeInMonth(), 96);
  EXPECT_EQ(KVS_LoadBodyDimDataSet(child, &typology, MDC_DONT_CONV, &status),
            KVSERR_INVALID_AGEGROUP);

  tBodyDimDescription file{};
  file.source = MDT_FILE;
  // Each of the following calls has one flaw: a directory type that does not apply, a missing
  // name, a name that leaves the directory. No file is needed, because the arguments are refused
  // first.
  file.data.file = {"MASSE", DT_POSIT};
  EXPECT_EQ(KVS_LoadBodyDimDataSet(man_, &file, MDC_DONT_CONV, &status), KVSERR_UNKNOWN_DIR_TYPE);
  file.data.file = {nullptr, DT_GLOBAL};
  EXPECT_EQ(KVS_LoadBodyDimDataSet(man_, &file, MDC_DONT_CONV, &status), KVSERR_NULL_POINTER);
  file.data.file = {"../MASSE", DT_GLOBAL};
  EXPECT_EQ(KVS_LoadBodyDimDataSet(man_, &file, MDC_DONT_CONV, &status), KVSERR_INVALID_PARAMETER);
  tBodyDimDescription neither{};
  // This number is neither of the two sources used above, and the description is rejected instead
  // of being read as one of them.
  neither.source = 4711;
  EXPECT_EQ(KVS_LoadBodyDimDataSet(man_, &neither, MDC_DONT_CONV, &status),
            KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(KVS_LoadBodyDimDataSet(man_, nullptr, MDC_DONT_CONV, &status), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_LoadBodyDimDataSet(man_, &typology, MDC_DONT_CONV, nullptr), KVSERR_NULL_POINTER);
}

// The 3.8 body model names the standard bodies' parts but not their
// parameters: a legacy data set is refused and the measures stay.
TEST_F(KvsLegacyDataSetTest, ALegacyBodyMeasureSetDoesNotFitTheStandardMan) {
  // The subdirectory carries the model code of the standard man, so the files are found both by
  // their full path and by name through MSSPDAT.
  const std::string dir = temp_.path() + "/m0597m5u";
  std::filesystem::create_directories(dir);
  // A body-measure set is made of several files with one base name. The load below names just the
  // .LNG file.
  ASSERT_TRUE(MakeFixture("summary", dir + "/MASSE.GES"));
  ASSERT_TRUE(MakeFixture("length", dir + "/MASSE.LNG"));
  ASSERT_TRUE(MakeFixture("circumference", dir + "/MASSE.UMF"));
  const std::string before = Measures();
  const std::string posture = Posture();
  // Stays open over both loads, since either may print.
  testing::internal::CaptureStdout();
  EXPECT_EQ(KVS_LoadDataSet(man_, (dir + "/MASSE.LNG").c_str(), DST_BODYMEAS),
            KVSERR_UNSPECIFIED_ERROR);
  korvel_test::ScopedEnv global("MSSPDAT", temp_.path());
  tBodyDimDescription file{};
  file.source = MDT_FILE;
  file.data.file = {"MASSE", DT_GLOBAL};
  long status = 0;
  EXPECT_EQ(KVS_LoadBodyDimDataSet(man_, &file, MDC_DONT_CONV, &status), KVSERR_UNSPECIFIED_ERROR);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Measures(), before);
  // The posture is compared too, as it belongs to the same body and must not move when new
  // measures are refused.
  EXPECT_EQ(Posture(), posture);

  // A woman's data set into a man: refused before anything is set.
  ASSERT_TRUE(MakeFixture("summary", dir + "/FRAU.GES", "{\"gender\": \"woman\"}"));
  ASSERT_TRUE(MakeFixture("length", dir + "/FRAU.LNG"));
  // The code differs from the one above, so the gender is compared before the parameters are found
  // not to fit.
  EXPECT_EQ(KVS_LoadDataSet(man_, (dir + "/FRAU.GES").c_str(), DST_BODYMEAS),
            KVSERR_GENDER_IS_DIFFERENT);
  EXPECT_EQ(Measures(), before);
}

// ---------------------------------------------------------------- fallback

TEST_F(KvsLegacyDataSetTest, TheFallbackMatrix) {
  // A file the model-file reader rejects.
  const std::string garbage = "not a model file";
  auto write = [&](const std::string& name) { return temp_.write(name, garbage); };
  // Returns the code and discards what the readers print while they reject the file.
  auto load = [&](const std::string& path, long type) {
    testing::internal::CaptureStdout();
    const long code = KVS_LoadDataSet(man_, path.c_str(), type);
    testing::internal::GetCapturedStdout();
    return code;
  };
  // Determines the model-file reader's own error with an extension that no legacy reader claims.
  // The two assertions keep it apart from success and from the legacy format error, otherwise the
  // table could not tell which reader had answered.
  const long model_error = load(write("plain.txt"), DST_POSTURE);
  ASSERT_NE(model_error, KVSERR_OK);
  ASSERT_NE(model_error, KVSERR_NOT_KVS_38_FORMAT);
  const std::string before = Measures();
  const std::string posture = Posture();
  // Each kind reacts to its own extensions only, in exact upper case. Where no legacy reader takes
  // over, the first error must come through unchanged.
  const struct {
    const char* file;
    long type;
    long code;  // 0: the model file's error
  } rows[] = {
      {"p.MAN", DST_POSTURE, KVSERR_NOT_KVS_38_FORMAT},  // the legacy reader's error
      {"p.man", DST_POSTURE, 0},                         // extensions compare exactly
      {"p.RES", DST_POSTURE, 0},                         // another kind's extension
      {"t.RES", DST_TASK, KVSERR_NOT_KVS_38_FORMAT},
      {"b.GES", DST_BODYMEAS, KVSERR_READ_FILE_FAILED},  // one line without line end
      {"b.ADF", DST_BODYMEAS, KVSERR_OPEN_FILE_FAILED},  // b2.GES does not exist
      {"b.ges", DST_BODYMEAS, 0},
      {"s.HPA", DST_SKINPOINTS, 0},  // obsolete: the model file's error
      {"r.HPU", DST_REFPOINTS, 0},
  };
  for (const auto& row : rows) {
    std::string path = write(row.file);
    // An earlier row has left a b.GES behind, which the reader would find beside b.ADF. The other
    // base name makes sure that the summary file is missing.
    if (std::string(row.file) == "b.ADF") path = write("b2.ADF");
    // The expected error is measured with the same data-set type, so the table does not assume
    // that it is equal for all kinds.
    const long expected = row.code ? row.code : load(write("plain.txt"), row.type);
    EXPECT_EQ(load(path, row.type), expected) << row.file;
    EXPECT_EQ(Measures(), before) << row.file;
    EXPECT_EQ(Posture(), posture) << row.file;
  }
  // A missing legacy posture: the legacy reader's error replaces the first.
  EXPECT_EQ(load(temp_.file("missing.MAN"), DST_POSTURE), KVSERR_OPEN_FILE_FAILED);
  // A name without directory is looked for in the working directory.
  const std::string cwd = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is put back directly after the load
  // and before the result is looked at.
  std::filesystem::current_path(temp_.path());
  ASSERT_TRUE(
      MakeFixture("task", temp_.file("HERE.RES"),
                  "{\"entries\": [{\"type\": 6, \"point\": \"PHPT\", \"position\": [1, 2, 3]}]}"));
  EXPECT_EQ(load("HERE.RES", DST_TASK), KVSERR_OK);
  std::filesystem::current_path(cwd);
  EXPECT_EQ(manikin().getTask().getNumOfRestrictions(), 1);
}

TEST_F(KvsLegacyDataSetTest, ALegacyPostureDoesNotFitTheStandardMan) {
  // Written straight into the temporary directory and not below the model code. The load by full
  // path finds it there, the load by name further down does not.
  ASSERT_TRUE(MakeFixture("posture", temp_.file("HALTUNG.MAN")));
  const std::string posture = Posture();
  const long code = KVS_LoadDataSet(man_, temp_.file("HALTUNG.MAN").c_str(), DST_POSTURE);
  // Two codes are accepted, depending on what the reader meets first: a name it does not know or a
  // parameter that does not fit. What counts is the unchanged posture below.
  EXPECT_TRUE(code == KVSERR_UNSPECIFIED_ERROR || code == KVSERR_UNKNOWN_NAME) << code;
  EXPECT_EQ(Posture(), posture);

  // The woman's model code for a man.
  ASSERT_TRUE(MakeFixture("posture", temp_.file("FRAU.MAN"), "{\"gender\": \"woman\"}"));
  EXPECT_EQ(KVS_LoadDataSet(man_, temp_.file("FRAU.MAN").c_str(), DST_POSTURE),
            KVSERR_GENDER_IS_DIFFERENT);
  EXPECT_EQ(Posture(), posture);

  korvel_test::ScopedEnv global("MSSPDAT", temp_.path());
  t3DVector move{0, 0, 0};
  long status = 0;
  EXPECT_EQ(KVS_LoadPostureDataSet(man_, "HALTUNG", DT_GLOBAL, AM_INCREMENTAL, &move, MDC_DONT_CONV,
                                   &status),
            KVSERR_OPEN_FILE_FAILED);  // it lies in m0597m5u
  EXPECT_EQ(status, MDCS_UNKNOWN);
  // This loader reports DT_POSIT as an invalid parameter, whereas the body-dimension loader and
  // the savers answer with the unknown directory type.
  EXPECT_EQ(KVS_LoadPostureDataSet(man_, "HALTUNG", DT_POSIT, AM_INCREMENTAL, &move, MDC_DONT_CONV,
                                   &status),
            KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(KVS_LoadPostureDataSet(man_, "../HALTUNG", DT_GLOBAL, AM_INCREMENTAL, &move,
                                   MDC_DONT_CONV, &status),
            KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(
      KVS_LoadPostureDataSet(man_, "HALTUNG", DT_GLOBAL, 20165, &move, MDC_DONT_CONV, &status),
      KVSERR_INVALID_APPL_MODE);
  EXPECT_EQ(KVS_LoadPostureDataSet(man_, "HALTUNG", DT_GLOBAL, AM_INCREMENTAL, nullptr,
                                   MDC_DONT_CONV, &status),
            KVSERR_NULL_POINTER);
  // Reset so that the check after the next call proves that even a call refused for its null name
  // has written the status.
  status = 0;
  EXPECT_EQ(KVS_LoadPostureDataSet(man_, nullptr, DT_GLOBAL, AM_INCREMENTAL, &move, MDC_DONT_CONV,
                                   &status),
            KVSERR_NULL_POINTER);
  EXPECT_EQ(status, MDCS_UNKNOWN);  // set before anything else
  EXPECT_EQ(Posture(), posture);
}

TEST_F(KvsLegacyDataSetTest, ObsoleteRefAndSkinPointLoaders) {
  // Only the global directories are set, which is why the private load below ends with the missing
  // environment variable.
  korvel_test::ScopedEnv a("MSSPDAT", temp_.path()), b("RFDATEN", temp_.path());
  long status = 0;
  EXPECT_EQ(KVS_LoadRefPointDataSet(man_, DT_GLOBAL, "PUNKTE", MDC_DONT_CONV, &status),
            KVSERR_OBSOLETE_FUNCTION);
  EXPECT_EQ(status, MDCS_UNKNOWN);
  // A lower-case first letter is enough to fail the name check, which comes before the answer that
  // the function is obsolete.
  EXPECT_EQ(KVS_LoadRefPointDataSet(man_, DT_GLOBAL, "pUNKTE", MDC_DONT_CONV, &status),
            KVSERR_INVALID_PARAMETER);
  tPointNameList names{};
  // Any count but 0 will do: the loader has to empty the caller's list even when it fails, so that
  // nobody walks through entries that were never filled.
  names.count = 7;
  EXPECT_EQ(KVS_LoadSkinPointDataSet(man_, "PUNKTE", DT_PRIVATE, MDC_DONT_CONV, &names, &status),
            KVSERR_ENVIRONMENT_NOT_FOUND);
  EXPECT_EQ(names.count, 0);
  EXPECT_EQ(KVS_LoadSkinPointDataSet(man_, "PUNKTE", DT_GLOBAL, MDC_DONT_CONV, &names, &status),
            KVSERR_OBSOLETE_FUNCTION);
  EXPECT_EQ(names.count, 0);
  EXPECT_EQ(KVS_LoadSkinPointDataSet(man_, "PUNKTE", DT_GLOBAL, MDC_DONT_CONV, nullptr, &status),
            KVSERR_NULL_POINTER);
}

// ------------------------------------------------------------------ VORDAX

class KvsVordaxImportTest : public KvsLegacyDataSetTest {
 protected:
  // The base class goes first because it creates the man that Import loads into. The hand
  // reference files are written here with usable content, so a test that does not replace them
  // sees errors from its own data set only.
  void SetUp() override {
    KvsLegacyDataSetTest::SetUp();
    std::filesystem::create_directories(reference_);
    ASSERT_TRUE(MakeFixture("reference", reference_));
  }
  long Import(const std::string& options) {
    // Every import gets a fresh directory, set1, set2 and so on. Files of an earlier call, perhaps
    // with other spellings, can therefore not slip into the next one.
    const std::string dir = temp_.path() + "/set" + std::to_string(++sets_);
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(MakeFixture("vordax", dir, options));
    return KVS_LoadVordaxAnthroData(man_, 7, dir.c_str());
  }
  // Lies in the vordax directory below the path that KORVEL_RT is set to, and that is where the
  // import looks for the reference files. The initialiser may use temp_ because the base class is
  // constructed before its members.
  std::string reference_ = temp_.path() + "/rt/vordax";
  korvel_test::ScopedEnv rt_{"KORVEL_RT", temp_.path() + "/rt"};
  int sets_ = 0;
};

TEST_F(KvsVordaxImportTest, FilesAreCheckedBeforeAnythingChanges) {
  const std::string before = Measures();
  // A whole data set's lengths reach the check pass, which the standard
  // Man's parameters refuse: upper-case files, mixed spellings and the
  // format's own foot names are read.
  EXPECT_EQ(Import("{\"upper\": true}"), KVSERR_BODYDIM_OUT_OF_RANGE);
  EXPECT_EQ(Import("{\"upper_files\": [\"ibe\", \"hwi\"]}"), KVSERR_BODYDIM_OUT_OF_RANGE);
  // GNR and DBL are accepted in place of FUR and FBL, while the unknown XYZ in the table below is
  // reported as a mismatch of the lengths.
  EXPECT_EQ(Import("{\"names\": {\"FUR\": \"GNR\", \"FBL\": \"DBL\"}}"),
            KVSERR_BODYDIM_OUT_OF_RANGE);
  // Each row damages one spot of an otherwise complete set, and the code tells which stage noticed
  // it: gender, part names, a length that is no number, the information file, or the end mark.
  // Text after the end mark is refused just like a missing mark.
  const struct {
    const char* options;
    long code;
  } rows[] = {
      {"{\"info\": {\"GSL\": \"Frau\"}}", KVSERR_VORDAX_GENDER_DIFFER},
      {"{\"names\": {\"FUR\": \"XYZ\"}}", KVSERR_VORDAX_MODEL_LENGTH_DIFFER},
      {"{\"lengths\": {\"OLW/0\": \"zehn\"}}", KVSERR_READ_VORDAX_LENGTH_FILE_FAILED},
      {"{\"info\": {\"BZJ\": \"later\"}}", KVSERR_READ_VORDAX_INFO_FILE_FAILED},
      {"{\"end\": \"END\\nmore\\n\"}", KVSERR_NOT_VORDAX_FORMAT},
      {"{\"end\": \"\"}", KVSERR_NOT_VORDAX_FORMAT},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Import(row.options), row.code) << row.options;
    // Compared in every row, so a failure names the options that changed the man.
    EXPECT_EQ(Measures(), before) << row.options;
  }
  EXPECT_EQ(KVS_LoadVordaxAnthroData(man_, 7, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(Measures(), before);
}

TEST_F(KvsVordaxImportTest, HandReferenceFilesAreInstallationData) {
  const std::string before = Measures();
  // A reference number that gives no factor.
  for (const char* r : {"0", "-200", "nan"}) {
    // Replaces the reference files written by SetUp. The data set itself stays complete, so the
    // error can only come from the reference number.
    ASSERT_TRUE(MakeFixture("reference", reference_, std::string("{\"r\": \"") + r + "\"}"));
    // "nan" is no number for the stream: a read failure.
    const long expected = r == std::string("nan") ? long{KVSERR_READ_VORDAX_LENGTH_FILE_FAILED}
                                                  : long{KVSERR_UNSPECIFIED_ERROR};
    EXPECT_EQ(Import("{}"), expected) << r;
  }
  // None ship with the installation: the import fails.
  std::filesystem::remove_all(reference_);
  EXPECT_EQ(Import("{}"), KVSERR_UNSPECIFIED_ERROR);
  // Hides the fixture's value until the end of the test body. The fixture's own guard is a member
  // and is destroyed later, so the two unwind in order.
  korvel_test::ScopedEnv unset("KORVEL_RT", std::nullopt);
  EXPECT_EQ(Import("{}"), KVSERR_ENVIRONMENT_NOT_FOUND);
  // Covers all the imports above at once: none of them, whatever its error, may have touched the
  // measures.
  EXPECT_EQ(Measures(), before);
}

}  // namespace KORVEL_UNITY_ID
