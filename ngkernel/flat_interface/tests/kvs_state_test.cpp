// A manikin's state in memory records on the standard Man, Woman and
// Child: the record layout, records the kernel must refuse without reading
// past their words, saving and restoring each part, a manikin made from a
// complete state, the state record, and the manikin turned and moved as a
// whole, each point checked against a rotation or translation applied
// here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "ngkernel/flat_interface/kvs_body_meas.h"
#include "ngkernel/flat_interface/kvs_datarec.h"
#include "ngkernel/flat_interface/kvs_func_names.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/interface_exception.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using kvs_test::KvsSession;
using namespace NSKorvel::NSInterface;

// A record the test owns: released at the end of the scope.
struct Record {
  // Must start zeroed: a save refuses a record that still holds data, and the destructor runs even
  // when nothing was filled in.
  tDataRecord r{};
  // Releases the buffers inside `r`, so they have to come from the tracked allocator. Pass a
  // Record by reference, since a copy would release the same buffers a second time.
  ~Record() { DestroyDataRecordCont(&r); }
};

// A record over `text` laid out as the caller states it, in words of the
// tracked allocator (exactly `words` of them, so that a read past them is
// seen by the address sanitizer).
void Build(tDataRecord& r, long type, long length, int words, long tail, const std::string& text) {
  // Overwrites the record without releasing it, so `r` must hold no buffers on entry.
  r = tDataRecord{};
  r.intCapacity = r.intCount = 2;
  r.ints = static_cast<int32_t*>(MemAllocF2(2 * sizeof(int32_t), __FILE__, __LINE__));
  r.ints[0] = static_cast<int32_t>(type);
  r.ints[1] = static_cast<int32_t>(length);
  r.wordCapacity = r.wordCount = words;
  // With no words the pointer stays null, as the allocator refuses a request for 0 bytes.
  if (words > 0) {
    r.words =
        static_cast<double*>(MemAlloc0F2(8 * static_cast<std::size_t>(words), __FILE__, __LINE__));
    // A text longer than the words is cut at 8 * words bytes, so the stated length may exceed what
    // is really there; that is the damage the refusal tests need.
    std::memcpy(r.words, text.data(), std::min<std::size_t>(text.size(), 8 * words));
  }
  // Stored as given, even where it contradicts the length.
  r.tailBytes = tail;
}

// Takes the byte count from ints[1] and not from a terminator. Use it only on a record saved with
// its data, because both pointers are followed.
std::string Text(const tDataRecord& r) {
  return std::string(reinterpret_cast<const char*>(r.words), static_cast<std::size_t>(r.ints[1]));
}

// A text fills whole 8-byte words, and tailBytes is its length modulo 8. So 13 bytes need 2 words
// with a tail of 5, 16 need 2 with a tail of 0, and 17 need 3 with a tail of 1. A full last word
// thus shows as tail 0, not 8.
TEST(KvsDataRecTest, WordsAndTailBytesOfATextWithAndWithoutData) {
  struct Case {
    std::size_t length;
    int words;
    long tail;
  };
  const KvsDataRec& records = KvsDataRec::getInstance();
  const long items[2] = {TAC_POSTURE, 0};
  for (const Case& c : {Case{13, 2, 5}, Case{16, 2, 0}, Case{17, 3, 1}, Case{1, 1, 1}}) {
    SCOPED_TRACE(c.length);
    std::string text;
    for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    // The two integers of a record: the content type and the length of the text in bytes.
    const long counted[2] = {TAC_POSTURE, static_cast<long>(c.length)};
    Record sized;
    // With `false` only the counts are set and both buffers stay null, so a caller can learn the
    // sizes first.
    records.fill(sized.r, false, 2, counted, text);
    EXPECT_EQ(sized.r.intCount, 2);
    EXPECT_EQ(sized.r.wordCount, c.words);
    EXPECT_EQ(sized.r.wordCapacity, c.words);
    EXPECT_EQ(sized.r.tailBytes, c.tail);
    EXPECT_EQ(sized.r.ints, nullptr);
    EXPECT_EQ(sized.r.words, nullptr);

    Record full;
    records.fill(full.r, true, 2, counted, text);
    EXPECT_EQ(full.r.wordCount, c.words);
    ASSERT_NE(full.r.words, nullptr);
    EXPECT_EQ(full.r.ints[0], TAC_POSTURE);
    EXPECT_EQ(full.r.ints[1], static_cast<int32_t>(c.length));
    const char* bytes = reinterpret_cast<const char*>(full.r.words);
    EXPECT_EQ(std::string(bytes, c.length), text);
    // The unused end of the last word must be zero; for 13 bytes these are bytes 13 to 15.
    for (std::size_t i = c.length; i < 8u * c.words; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_NO_THROW(records.check(full.r));
    EXPECT_EQ(records.getText(full.r), text);
  }
  Record empty;
  // Asking only for the sizes of an empty text is allowed and gives zeros; asking for its data, as
  // below, throws.
  records.fill(empty.r, false, 2, items, "");
  EXPECT_EQ(empty.r.wordCount, 0);
  EXPECT_EQ(empty.r.tailBytes, 0);
  // The allocator refuses 0 bytes: no words for an empty text.
  Record refused;
  try {
    records.fill(refused.r, true, 2, items, "");
    // Reached only if fill returned normally, which would otherwise let the test pass unnoticed.
    ADD_FAILURE() << "no exception";
  } catch (const InterfaceException& e) {
    EXPECT_EQ(e.getErrorcode(), InterfaceException::OUT_OF_MEM);
  }
  // The failed fill leaves no half-built record: even the integers, which would have fitted, are
  // absent, so the destructor has nothing to release.
  EXPECT_EQ(refused.r.ints, nullptr);
  EXPECT_EQ(refused.r.words, nullptr);
}

// Gives each test one manikin, `id_`, and reads it back through kernel handles rather than through
// the calls under test. Angles and Measures flatten a manikin into plain vectors, so that states
// of two manikins, or of one at two moments, can be compared with ==.
class KvsStateTest : public KvsSession {
 protected:
  void SetUp() override {
    id_ = Create("a");
    ASSERT_GT(id_, 0);
  }
  // The interface's own entry for the manikin, which the functions that switch skin points take,
  // as opposed to the kernel handle from Facade.
  KvsMan& Record_() { return KvsInterf::getInstance().getKvsManikin(id_); }
  // An id of 0 stands for the fixture's manikin. The result is a handle: changes made through it
  // reach the manikin itself.
  Manikin Facade(long id = 0) {
    return KvsInterf::getInstance().getKvsManikin(id ? id : id_).getManikin();
  }
  // Every joint's degrees of freedom, in the manikin's order.
  std::vector<double> Angles(long id) {
    std::vector<IJoint> joints;
    Facade(id).getListOfJoints({}, joints);
    std::vector<double> out;
    for (const IJoint& j : joints) {
      // A joint adds one entry per degree of freedom, so an index into the result is not a joint
      // number.
      for (int i = 0; i < j.getNumDOFs(); ++i) out.push_back(j.getCurrentValue(i));
    }
    return out;
  }
  // The values are requested with the admin's own list of names, so two results match position by
  // position when the lists agree.
  std::vector<double> Measures(long id) {
    IBodyMeasureAdmin admin = Facade(id).getBMAdmin();
    return admin.getBodyMeasureValues(admin.getBodyMeasureNames());
  }
  // Saves with the data flag set; `out` must be empty, or the call refuses it.
  long Save(long type, Record& out) { return KVS_SaveState2Memory(id_, 1, type, &out.r); }
  IJoint Knee() { return Facade().findJoint("GSR"); }

  long id_ = -1;
};

// Fault mended: the stated length is held against the words the record
// gives; the kernel never reads past them.
TEST_F(KvsStateTest, ARecordWhoseWordsDoNotHoldItsStatedLengthIsRefused) {
  // A genuine record supplies the text and the word count, so each case below differs from a valid
  // one only in the numbers stated.
  Record saved;
  ASSERT_EQ(Save(TAC_POSTURE, saved), KVSERR_OK);
  const std::string text = Text(saved.r);
  const long n = static_cast<long>(text.size());
  const int w = saved.r.wordCount;
  struct Case {
    const char* what;
    long length;
    int words;
    long tail;
  };
  // Take a text of 13 bytes, which has 2 words and a tail of 5. The cases then state 17 bytes with
  // tail 1, where the tail fits the length but 2 words hold only 16; 24 bytes; 3 words where 2 are
  // enough; and a tail of 6.
  const std::vector<Case> cases = {
      {"one byte past the words", 8L * w + 1, w, (8L * w + 1) % 8},
      {"a whole word past", 8L * w + 8, w, n % 8},
      {"far past", 1L << 30, w, 0},
      {"words beyond the text", n, w + 1, n % 8},
      {"tail bytes disagree", n, w, (n + 1) % 8},
      {"length 0", 0, w, 0},
      {"negative length", -8, w, 0},
      {"no words", n, 0, n % 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record bad;
    Build(bad.r, TAC_POSTURE, c.length, c.words, c.tail, text);
    EXPECT_EQ(KVS_LoadStateFromMemory(id_, &bad.r), KVSERR_INVALID_PARAMETER);
    // Creation also refuses a mere posture, with the same code. Relabelled as a complete state,
    // the record can only be refused for its damaged sizes.
    bad.r.ints[0] = TAC_ALL;
    // An odd start value, to show that a refused call does not write the id.
    long made = -7;
    EXPECT_EQ(KVS_CreateManikinFromMemory(TDM_IGNORE, &bad.r, &made), KVSERR_INVALID_PARAMETER);
    EXPECT_EQ(made, -7);
  }
  // None of the refused creations left a manikin behind; the one counted is from SetUp.
  EXPECT_EQ(KvsInterf::getInstance().getNumOfManikins(), 1);

  // Shapes other than two integers and words only.
  Record shaped;
  Build(shaped.r, TAC_POSTURE, n, w, n % 8, text);
  // The unchanged record loads, so each refusal that follows is due to the single field altered
  // before it. Each field is put back before the next is changed.
  EXPECT_EQ(KVS_LoadStateFromMemory(id_, &shaped.r), KVSERR_OK);
  shaped.r.intCount = 1;
  EXPECT_EQ(KVS_LoadStateFromMemory(id_, &shaped.r), KVSERR_INVALID_PARAMETER);
  shaped.r.intCount = 2;
  shaped.r.doubleCount = 1;
  EXPECT_EQ(KVS_LoadStateFromMemory(id_, &shaped.r), KVSERR_INVALID_PARAMETER);
  shaped.r.doubleCount = 0;
  float f = 0;
  // floatCount stays 0, so the pointer alone is enough for a refusal. It must be null again before
  // `shaped` is destroyed, because it points at a local variable and not at allocated memory.
  shaped.r.floats = &f;
  EXPECT_EQ(KVS_LoadStateFromMemory(id_, &shaped.r), KVSERR_INVALID_PARAMETER);
  shaped.r.floats = nullptr;
  EXPECT_EQ(KVS_LoadStateFromMemory(id_, nullptr), KVSERR_NULL_POINTER);
}

TEST_F(KvsStateTest, SizesFirstThenTheDataAndTheRefusalsOfASave) {
  Record sized;
  ASSERT_EQ(KVS_SaveState2Memory(id_, 0, TAC_ALL, &sized.r), KVSERR_OK);
  EXPECT_EQ(sized.r.ints, nullptr);
  EXPECT_EQ(sized.r.words, nullptr);
  Record full;
  ASSERT_EQ(KVS_SaveState2Memory(id_, 1, TAC_ALL, &full.r), KVSERR_OK);
  EXPECT_EQ(full.r.intCount, 2);
  EXPECT_EQ(full.r.ints[0], TAC_ALL);
  // The sizes announced without data must be exactly those of the later full save, as a caller may
  // prepare its storage from them.
  EXPECT_EQ(sized.r.wordCount, full.r.wordCount);
  EXPECT_EQ(sized.r.tailBytes, full.r.tailBytes);
  EXPECT_EQ(full.r.ints[1] % 8, full.r.tailBytes);
  // Rounds up to whole words: 13 bytes give 20 / 8 = 2, and 16 give 23 / 8 = 2.
  EXPECT_EQ((full.r.ints[1] + 7) / 8, full.r.wordCount);
  EXPECT_EQ(full.r.floatCount + full.r.doubleCount, 0);
  EXPECT_NE(Text(full.r).find('<'), std::string::npos);  // a model document

  // A record that still holds data, a flag other than 0 or 1, a content
  // type without save, a complete state loaded into a manikin.
  EXPECT_EQ(KVS_SaveState2Memory(id_, 1, TAC_POSTURE, &full.r), KVSERR_INVALID_PARAMETER);
  // The refused save left the earlier contents in place.
  EXPECT_EQ(full.r.ints[0], TAC_ALL);
  Record other;
  EXPECT_EQ(KVS_SaveState2Memory(id_, 2, TAC_POSTURE, &other.r), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(KVS_SaveState2Memory(id_, 1, 20822, &other.r), KVSERR_INVALID_TEMPARCHIVE_CONTENT);
  EXPECT_EQ(other.r.words, nullptr);
  // A complete state only serves to make a new manikin with KVS_CreateManikinFromMemory.
  EXPECT_EQ(KVS_LoadStateFromMemory(id_, &full.r), KVSERR_INVALID_TEMPARCHIVE_CONTENT);
  EXPECT_EQ(KVS_SaveState2Memory(id_, 1, TAC_POSTURE, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_SaveState2Memory(id_ + 50, 1, TAC_POSTURE, &other.r), KVSERR_NO_ACTIVE_MANIKIN);
}

// Works part by part: save, disturb the manikin, load, compare. The assertions in between prove
// that the disturbance took effect, since otherwise a load that did nothing would pass.
TEST_F(KvsStateTest, EachPartIsRestoredFromItsRecord) {
  Manikin m = Facade();
  IJoint knee = Knee();
  const std::vector<double> angles = Angles(id_);
  Record posture;
  ASSERT_EQ(Save(TAC_POSTURE, posture), KVSERR_OK);
  knee.setCurrentValue(0, knee.getCurrentValue(0) + 0.4);
  ASSERT_NE(Angles(id_), angles);
  ASSERT_EQ(KVS_LoadStateFromMemory(id_, &posture.r), KVSERR_OK);
  // Compared without a tolerance: the text form has to carry each angle exactly.
  EXPECT_EQ(Angles(id_), angles);

  // The point is fixed where it already is, so the restriction does not ask for a different
  // posture.
  m.createFixedPointRestriction("FUR_3_6", m.getWorldCoordinates("FUR_3_6"), "", 0);
  Record task;
  ASSERT_EQ(Save(TAC_RESTRICTIONS, task), KVSERR_OK);
  m.deleteAllRestrictions();
  ASSERT_EQ(m.getTask().getNumOfRestrictions(), 0);
  ASSERT_EQ(KVS_LoadStateFromMemory(id_, &task.r), KVSERR_OK);
  EXPECT_EQ(m.getTask().getNumOfRestrictions(), 1);

  // Here nothing is changed between save and load; the check is that loading the measures leaves
  // each value exactly as it was.
  const std::vector<double> measures = Measures(id_);
  Record body;
  ASSERT_EQ(Save(TAC_BODYMEASURES, body), KVSERR_OK);
  ASSERT_EQ(KVS_LoadStateFromMemory(id_, &body.r), KVSERR_OK);
  EXPECT_EQ(Measures(id_), measures);

  IBodyPoint hand = m.findBodyPoint("RG1R_0_6");
  m.createRefPoint(hand, "Mark");
  Record refs;
  ASSERT_EQ(Save(TAC_REFPOINTS, refs), KVSERR_OK);
  IRefPoint mark = m.findRefPoint("Mark");
  m.delRefPoint(mark);
  ASSERT_FALSE(m.findRefPoint("Mark").isValid());
  ASSERT_EQ(KVS_LoadStateFromMemory(id_, &refs.r), KVSERR_OK);
  ASSERT_TRUE(m.findRefPoint("Mark").isValid());
  // The restored mark must lie on the body point it was created from, not merely exist under its
  // name.
  EXPECT_LT((m.findRefPoint("Mark").getWorldCoordinates() - hand.getWorldCoordinates()).length(),
            1e-9);

  // Skin points: the saved activity comes back after all were switched off.
  kvs_activate_skin_points(Record_());
  std::vector<IBodyPoint> active;
  m.getActiveBodyPoints(active);
  ASSERT_GT(active.size(), 20u);
  Record skin;
  ASSERT_EQ(Save(TAC_SKINPOINTS, skin), KVSERR_OK);
  kvs_deactivate_skin_points(Record_());
  std::vector<IBodyPoint> none;
  m.getActiveBodyPoints(none);
  // Asks for fewer active points, not for none.
  ASSERT_LT(none.size(), active.size());
  ASSERT_EQ(KVS_LoadStateFromMemory(id_, &skin.r), KVSERR_OK);
  std::vector<IBodyPoint> again;
  m.getActiveBodyPoints(again);
  // Must hold before the loop, which indexes both lists together.
  ASSERT_EQ(again.size(), active.size());
  for (std::size_t i = 0; i < active.size(); ++i) {
    // The lists hold separate handles, so points are matched by their ids, and in the same order.
    EXPECT_EQ(KvsId::getId(again[i]), KvsId::getId(active[i]));
  }
}

// Fault mended: a memory image never leaves the process, so keeping a
// state needs no cipher settings; every part went through the enciphered
// form and failed without them.  Files still need them.
TEST_F(KvsStateTest, WithoutCipherSettingsStatesAreKeptInMemoryButNotWritten) {
  // Both settings are taken away before the first save, so every call below runs without them.
  korvel_test::ScopedEnv key("KORVEL_MODEL_KEY", std::nullopt);
  korvel_test::ScopedEnv iv("KORVEL_MODEL_IV", std::nullopt);
  Manikin m = Facade();
  m.createFixedPointRestriction("FUR_3_6", m.getWorldCoordinates("FUR_3_6"), "", 0);
  IJoint knee = Knee();
  const std::vector<double> angles = Angles(id_);
  Record posture;
  ASSERT_EQ(Save(TAC_POSTURE, posture), KVSERR_OK);
  knee.setCurrentValue(0, knee.getCurrentValue(0) + 0.4);
  ASSERT_EQ(KVS_LoadStateFromMemory(id_, &posture.r), KVSERR_OK);
  EXPECT_EQ(Angles(id_), angles);
  for (long part : {TAC_RESTRICTIONS, TAC_SKINPOINTS, TAC_BODYMEASURES, TAC_REFPOINTS}) {
    SCOPED_TRACE(part);
    Record saved;
    ASSERT_EQ(Save(part, saved), KVSERR_OK);
    EXPECT_EQ(KVS_LoadStateFromMemory(id_, &saved.r), KVSERR_OK);
  }
  // The saved restriction was loaded into a manikin that still had it. The count of 1 shows that
  // loading replaces the task and does not add to it.
  EXPECT_EQ(m.getTask().getNumOfRestrictions(), 1);
  Record all;
  ASSERT_EQ(Save(TAC_ALL, all), KVSERR_OK);
  long copy = -1;
  ASSERT_EQ(KVS_CreateManikinFromMemory(TDM_DEFINE_ADDITIONAL, &all.r, &copy), KVSERR_OK);
  EXPECT_EQ(Angles(copy), angles);

  // A data-set file is enciphered: without the settings it is refused, and
  // the caller learns why (both settings named), for every kind of data set.
  for (long type : {DST_POSTURE, DST_TASK, DST_BODYMEAS, DST_SKINPOINTS, DST_REFPOINTS}) {
    SCOPED_TRACE(type);
    const std::string path = temp_.file("refused." + std::to_string(type));
    EXPECT_NE(KVS_SaveDataSet(id_, path.c_str(), type), KVSERR_OK);
    // Copied at once, because the text belongs to the latest call.
    const std::string why = kvsLastErrorInfo();
    EXPECT_NE(why.find("KORVEL_MODEL_KEY"), std::string::npos) << why;
    EXPECT_NE(why.find("KORVEL_MODEL_IV"), std::string::npos) << why;
    // A refusal must not leave an empty or partial file behind.
    EXPECT_FALSE(std::ifstream(path).good()) << path;
  }
  // The text belongs to the latest call: a call that succeeds clears it.
  Record again;
  ASSERT_EQ(Save(TAC_POSTURE, again), KVSERR_OK);
  // Cleared means an empty string, not a null pointer.
  EXPECT_STREQ(kvsLastErrorInfo(), "");
}

TEST_F(KvsStateTest, AManikinMadeFromACompleteState) {
  Manikin m = Facade();
  IJoint knee = Knee();
  // Moves the knee off its starting angle, so that equal angles in the copy must come from the
  // record and not from the posture of a new manikin.
  knee.setCurrentValue(0, knee.getCurrentValue(0) + 0.3);
  m.createFixedPointRestriction("FUR_3_6", m.getWorldCoordinates("FUR_3_6"), "", 0);
  m.createFixedPointRestriction("FUL_3_6", m.getWorldCoordinates("FUL_3_6"), "", 0);
  Record all;
  ASSERT_EQ(Save(TAC_ALL, all), KVSERR_OK);

  long copy = -1;
  // This mode carries the saved restrictions over, so the copy gets both. TDM_IGNORE below takes
  // the same record and drops them, yet keeps the posture.
  ASSERT_EQ(KVS_CreateManikinFromMemory(TDM_DEFINE_ADDITIONAL, &all.r, &copy), KVSERR_OK);
  EXPECT_NE(copy, id_);
  EXPECT_TRUE(KvsInterf::getInstance().isActiveManikin(copy));
  EXPECT_EQ(Angles(copy), Angles(id_));
  EXPECT_EQ(Measures(copy), Measures(id_));
  EXPECT_EQ(Facade(copy).getTask().getNumOfRestrictions(), 2);

  long bare = -1;
  ASSERT_EQ(KVS_CreateManikinFromMemory(TDM_IGNORE, &all.r, &bare), KVSERR_OK);
  EXPECT_EQ(Facade(bare).getTask().getNumOfRestrictions(), 0);
  EXPECT_EQ(Angles(bare), Angles(id_));

  Record posture;
  ASSERT_EQ(Save(TAC_POSTURE, posture), KVSERR_OK);
  long none = -1;
  // The record is intact but holds only a posture, from which no manikin can be made.
  EXPECT_EQ(KVS_CreateManikinFromMemory(TDM_IGNORE, &posture.r, &none), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(KVS_CreateManikinFromMemory(TDM_IGNORE, &all.r, nullptr), KVSERR_NULL_POINTER);
  // The fixture's manikin, `copy` and `bare`; the two refused calls added none.
  EXPECT_EQ(KvsInterf::getInstance().getNumOfManikins(), 3);
}

TEST_F(KvsStateTest, TheStateRecordOfManWomanAndChild) {
  struct Case {
    const char* name;
    long gender;
    long height;
    long age_group;
    long child_age;  // months, -1 for adults
  };
  for (const Case& c : {Case{"man", GENDER_MAN, TH_TALL_BODY_HEIGHT, AGE_ALL, -1},
                        Case{"woman", GENDER_WOMAN, TH_SHORT_BODY_HEIGHT, AGE_ALL, -1},
                        Case{"child", GENDER_CHILD, 0, AGE_CHILD, 72}}) {
    SCOPED_TRACE(c.name);
    // The age of 72 months is passed for all three, but only the child's state may report it; the
    // adults must show -1.
    const long id = Create(c.name, c.gender, c.height, c.age_group, 2012, nullptr, 72);
    ASSERT_GT(id, 0);
    tManState state{};
    ASSERT_EQ(KVS_GetManState(id, &state), KVSERR_OK);
    EXPECT_EQ(state.model, MODEL_M0597);
    EXPECT_EQ(state.gender, c.gender);
    EXPECT_EQ(state.nation, NATION_USA);
    EXPECT_EQ(state.ageGroup, c.age_group);
    EXPECT_EQ(state.accelerationYear, 2012);
    EXPECT_EQ(state.childAgeMonths, c.child_age);
    // Typology applies to adults only. A child reports the unknown value for all three classes,
    // whatever height was passed to Create.
    if (c.child_age < 0) {
      EXPECT_EQ(state.typologyHeight, c.height);
      EXPECT_EQ(state.typologyCorpulence, TC_MEDIUM_WAIST);
      EXPECT_EQ(state.typologyProportion, TP_MEDIUM_TORSO);
    } else {
      EXPECT_EQ(state.typologyHeight, TH_UNKNOWN_BODY_HEIGHT);
      EXPECT_EQ(state.typologyCorpulence, TC_UNKNOWN_WAIST);
      EXPECT_EQ(state.typologyProportion, TP_UNKNOWN_TORSO);
    }
    IBodyMeasureAdmin admin = Facade(id).getBMAdmin();
    // The order of these names fixes the meaning of leadMeasures[0] to leadMeasures[2].
    const std::vector<double> lead = admin.getBodyMeasureValues({"KPH", "TU", "STL"});
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(state.leadMeasures[i], lead[i]) << i;
      EXPECT_GT(state.leadMeasures[i], 0) << i;
    }
    // Has to stop the test, as a std::string is built from the pointer next.
    ASSERT_NE(state.shoeModel, nullptr);
    EXPECT_EQ(std::string(state.shoeModel), Facade(id).getShoeModel());
    // The state record hands the string over to the caller.
    StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
  }
  EXPECT_EQ(KVS_GetManState(id_, nullptr), KVSERR_NULL_POINTER);
}

// The points of every active body point of the manikin.
std::vector<Point3d> ActivePoints(Manikin m) {
  // Keeps the order the manikin lists its points in; callers compare two results index by index,
  // so the set of active points must not change in between.
  std::vector<IBodyPoint> points;
  m.getActiveBodyPoints(points);
  std::vector<Point3d> out;
  for (IBodyPoint& p : points) out.push_back(p.getWorldCoordinates());
  return out;
}

TEST_F(KvsStateTest, TurningAboutTheGlobalZAxisRotatesEveryPointAboutTheHipCentre) {
  Manikin m = Facade();
  kvs_activate_skin_points(Record_());
  const t3DPoint away{250, -400, 30};
  // Takes the hip centre away from the world's z axis. Close to the axis, a turn that left the hip
  // in place could hardly be told from one that carries it round.
  ASSERT_EQ(KVS_TranslateManikin(id_, AM_INCREMENTAL, &away, 0), KVSERR_OK);
  const std::vector<Point3d> before = ActivePoints(m);
  ASSERT_GT(before.size(), 20u);
  const Point3d hip = m.getWorldCoordinates("GHZ");
  ASSERT_EQ(KVS_RotateManikin(id_, 90, AOR_GLOBAL_Z), KVSERR_OK);
  const std::vector<Point3d> after = ActivePoints(m);
  ASSERT_EQ(after.size(), before.size());
  // Rz(90°) (x, y, z) = (-y, x, z) about the hip centre, which itself goes
  // round the world's z axis.
  const Point3d hip_after = m.getWorldCoordinates("GHZ");
  // A hip at x = 250, y = -400 would have to arrive at x = 400, y = 250, with z unchanged.
  EXPECT_LT((hip_after - Point3d(-hip.y(), hip.x(), hip.z())).length(), 1e-6);
  for (std::size_t i = 0; i < before.size(); ++i) {
    const Vector3d v = before[i] - hip;
    // The offset from the hip is turned by the same rule and added to the hip's new place, which
    // checks that the body keeps its shape and turns along with its path round the axis.
    const Point3d expected = hip_after + Vector3d(-v.y(), v.x(), v.z());
    EXPECT_LT((after[i] - expected).length(), 1e-6) << i;
  }
  EXPECT_EQ(KVS_RotateManikin(id_, 10, 20480), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(KVS_RotateManikin(id_ + 50, 10, AOR_GLOBAL_Z), KVSERR_NO_ACTIVE_MANIKIN);
}

TEST_F(KvsStateTest, MovingByAVectorOrOntoAPoint) {
  Manikin m = Facade();
  const std::vector<Point3d> before = ActivePoints(m);
  const t3DPoint step{12.5, -7, 100};
  // An incremental move needs no reference point, so 0 is passed for the body point.
  ASSERT_EQ(KVS_TranslateManikin(id_, AM_INCREMENTAL, &step, 0), KVSERR_OK);
  const std::vector<Point3d> after = ActivePoints(m);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_LT((after[i] - (before[i] + Vector3d(12.5, -7, 100))).length(), 1e-9) << i;
  }

  long hpoint = -1;
  ASSERT_EQ(KVS_MapName2Id(id_, MPM_BODYPOINT, "PHPT", &hpoint), KVSERR_OK);
  const t3DPoint there{1000, 250, 480};
  // In absolute mode the vector is the target of the given body point, and the whole manikin moves
  // until that point lies there.
  ASSERT_EQ(KVS_TranslateManikin(id_, AM_ABSOLUTE, &there, hpoint), KVSERR_OK);
  EXPECT_LT((m.getWorldCoordinates("PHPT") - Point3d(1000, 250, 480)).length(), 1e-9);

  // A second manikin supplies an id that is valid but foreign. That is reported differently from
  // 12345, which names no body point at all.
  const long other = Create("b");
  ASSERT_GT(other, 0);
  long foreign = -1;
  ASSERT_EQ(KVS_MapName2Id(other, MPM_BODYPOINT, "PHPT", &foreign), KVSERR_OK);
  EXPECT_EQ(KVS_TranslateManikin(id_, AM_ABSOLUTE, &there, foreign), KVSERR_NOT_THAT_MANIKIN);
  EXPECT_EQ(KVS_TranslateManikin(id_, AM_ABSOLUTE, &there, 12345), KVSERR_INVALID_BODYPOINT);
  EXPECT_EQ(KVS_TranslateManikin(id_, AM_SET, &there, hpoint), KVSERR_INVALID_APPL_MODE);
  EXPECT_EQ(KVS_TranslateManikin(id_, AM_ABSOLUTE, nullptr, hpoint), KVSERR_NULL_POINTER);
  // None of the refused calls moved the manikin.
  EXPECT_LT((m.getWorldCoordinates("PHPT") - Point3d(1000, 250, 480)).length(), 1e-9);
}

}  // namespace KORVEL_UNITY_ID
