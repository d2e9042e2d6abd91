// Animation restrictions and result records: the record functions, the
// written file read by the test's own parser and by the reader, fixtures of
// the older versions (binary results built byte by byte), the refusals, and
// the point names on the standard Man.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "misc/motion/anim_restrictions.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

tAnimRestriction Restriction(const char* point, const char* trajectory, long position, double value,
                             long orientation, long state) {
  tAnimRestriction r;
  Init_tAnimRestriction_Cont(&r);
  r.pointName = StrNewF2(point, __FILE__, __LINE__);
  r.trajectoryName = trajectory ? StrNewF2(trajectory, __FILE__, __LINE__) : nullptr;
  r.positionMode = position;
  r.value = value;
  r.orientationMode = orientation;
  r.state = state;
  return r;
}

// A list that owns its records and a chain, freed at the end.
struct Task {
  tAnimRestrictList list{0, nullptr};
  tAnimResSet* chain = nullptr;
  ~Task() {
    Destroy_tAnimRestrictList_Cont(&list);
    DestroyComplete_tAnimResSet(&chain);
  }
  void Add(tAnimRestriction r) {
    tAnimRestrictList one{1, &r};
    ASSERT_EQ(Append_tAnimRestrictList_Cont(&list, &one), 0);
    Destroy_tAnimRestriction_Cont(&r);
  }
  tAnimResSet* AddResult(double time, std::vector<int32_t> ints, std::vector<float> floats,
                         std::vector<double> doubles, std::vector<uint64_t> words, long tag) {
    tAnimResSet* s = Create_tAnimResSet();
    Init_tAnimResSet_Cont(s);
    s->time = time;
    tDataRecord d{};
    d.intCount = static_cast<int>(ints.size());
    d.ints = ints.data();
    d.floatCount = static_cast<int>(floats.size());
    d.floats = floats.data();
    d.doubleCount = static_cast<int>(doubles.size());
    d.doubles = doubles.data();
    d.wordCount = static_cast<int>(words.size());
    d.words = reinterpret_cast<double*>(words.data());
    d.tailBytes = tag;
    EXPECT_EQ(CopyDataRecordCont(&s->data, &d), 0);
    tAnimResSet* other = s;
    Append_tAnimResSet(&chain, &other);
    EXPECT_EQ(other, nullptr);
    return s;
  }
};

class AnimRestrictions : public ::testing::Test {
 protected:
  korvel_test::TempDir temp_;
  std::string path_ = temp_.file("task.ars");
};

TEST_F(AnimRestrictions, RecordFunctions) {
  tAnimRestriction r;
  ASSERT_EQ(Init_tAnimRestriction_Cont(&r), 0);
  EXPECT_EQ(r.pointName, nullptr);
  EXPECT_EQ(r.state, RESTR_INACTIVE);
  EXPECT_EQ(r.positionMode, -2);
  EXPECT_EQ(r.orientationMode, -2);
  EXPECT_EQ(r.value, 0.0);

  tAnimRestriction a = Restriction("HAND", "Path1", 1, 2.5, 3, RESTR_ACTIVE);
  EXPECT_EQ(Copy_tAnimRestriction_Cont(&a, &a), 0);
  EXPECT_STREQ(a.pointName, "HAND");
  ASSERT_EQ(Copy_tAnimRestriction_Cont(&r, &a), 0);
  EXPECT_NE(r.pointName, a.pointName);  // a copy of its own
  EXPECT_STREQ(r.trajectoryName, "Path1");
  EXPECT_EQ(r.value, 2.5);
  EXPECT_EQ(r.orientationMode, 3);

  tAnimRestrictList* list = Create_tAnimRestrictList();
  ASSERT_NE(list, nullptr);
  tAnimRestrictList two{1, &a};
  ASSERT_EQ(Append_tAnimRestrictList_Cont(list, &two), 0);
  ASSERT_EQ(Append_tAnimRestrictList_Cont(list, &two), 0);
  ASSERT_EQ(list->count, 2);
  EXPECT_NE(list->restrictions[0].pointName, list->restrictions[1].pointName);
  tAnimRestrictList copy{0, nullptr};
  ASSERT_EQ(Copy_tAnimRestrictList_Cont(&copy, list), 0);
  ASSERT_EQ(Copy_tAnimRestrictList_Cont(&copy, list), 0);  // replaces, does not append
  EXPECT_EQ(copy.count, 2);
  EXPECT_STREQ(copy.restrictions[1].trajectoryName, "Path1");
  EXPECT_EQ(Destroy_tAnimRestrictList_Cont(&copy), 0);
  EXPECT_EQ(copy.count, 0);
  EXPECT_EQ(Destroy_tAnimRestrictList(list), 0);
  Destroy_tAnimRestriction_Cont(&a);
  Destroy_tAnimRestriction_Cont(&r);

  tAnimResSet* first = Create_tAnimResSet();
  tAnimResSet* second = Create_tAnimResSet();
  tAnimResSet* third = Create_tAnimResSet();
  tAnimResSet* chain = nullptr;
  Append_tAnimResSet(&chain, &first);
  Append_tAnimResSet(&second, &third);
  Append_tAnimResSet(&chain, &second);
  EXPECT_TRUE(first == nullptr && second == nullptr && third == nullptr);
  int n = 0;
  for (tAnimResSet* s = chain; s; s = s->next) ++n;
  EXPECT_EQ(n, 3);
  EXPECT_EQ(DestroyComplete_tAnimResSet(&chain), 0);
  EXPECT_EQ(chain, nullptr);

  for (long rc : {Init_tAnimRestriction_Cont(nullptr), Destroy_tAnimRestriction_Cont(nullptr),
                  Copy_tAnimRestriction_Cont(nullptr, &r), Init_tAnimRestrictList_Cont(nullptr),
                  Destroy_tAnimRestrictList_Cont(nullptr), Destroy_tAnimRestrictList(nullptr),
                  Append_tAnimRestrictList_Cont(nullptr, &two), Init_tAnimResSet_Cont(nullptr),
                  DestroyComplete_tAnimResSet(nullptr), Append_tAnimResSet(nullptr, &chain)})
    EXPECT_EQ(rc, 3);
}

TEST_F(AnimRestrictions, WrittenFileReadsBackWhole) {
  Task task;
  task.Add(Restriction("HAND_R", "Curve_1", 1, 0.25, 4, RESTR_ACTIVE));
  // Modes never chosen: written as "not set" and read again.
  task.Add(Restriction("KNEE_L", "Curve_2", -2, 0.0, -2, RESTR_INACTIVE));
  const uint64_t block = 0x0a20ff00'41424344ull;  // a line feed and a blank among the bytes
  task.AddResult(0.5, {7, -8, 2147483647}, {}, {1.25, -3.0e-12}, {block}, 99);
  task.AddResult(1.0, {}, {1.5f, -2.25f}, {}, {}, 0);
  // The header counts the chain, not the number given.
  ASSERT_EQ(AnimSim_WriteFile(path_.c_str(), &task.list, task.chain, 1), 0);

  // The test's own reading of the layout.
  const std::string text = ReadAll(path_);
  std::istringstream lines(text);
  std::vector<std::string> l;
  for (std::string line; std::getline(lines, line);) l.push_back(line);
  ASSERT_GE(l.size(), 16u);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(l[0], "ANIMRES_V1.2");
  EXPECT_EQ(l[1], "2");
  EXPECT_EQ(l[2], "2");
  EXPECT_EQ(l[3], "HAND_R");
  EXPECT_EQ(l[4], "Curve_1 1 0.250000 4");
  EXPECT_EQ(l[5], "20441");
  EXPECT_EQ(l[7], "Curve_2 -2 0.000000 -2");
  // The first record: counts, longs, doubles, then the tag and the block's
  // eight bytes (whose line feed splits the line here).
  EXPECT_EQ(l[9], "0.500000 3 0 2 1");
  EXPECT_EQ(l[10], "7 -8 2147483647 ");
  std::istringstream doubles(l[11]);
  double d0 = 0, d1 = 0;
  doubles >> d0 >> d1;
  EXPECT_EQ(d0, 1.25);
  EXPECT_DOUBLE_EQ(d1, -3.0e-12);
  const std::size_t tag = text.find("99 ");
  ASSERT_NE(tag, std::string::npos);
  uint64_t bytes = 0;
  std::memcpy(&bytes, text.data() + tag + 3, 8);
  EXPECT_EQ(bytes, block);
  EXPECT_EQ(text[tag + 11], '\n');
  EXPECT_EQ(text.substr(tag + 12, 17), "1.000000 0 2 0 0\n");

  Task back;
  long results = -1, old = -1;
  ASSERT_EQ(AnimSim_ReadFile(path_.c_str(), &back.list, &back.chain, &results, &old), 0);
  EXPECT_EQ(results, 2);
  EXPECT_EQ(old, 0);
  ASSERT_EQ(back.list.count, 2);
  for (int i = 0; i < 2; ++i) {
    const tAnimRestriction& a = task.list.restrictions[i];
    const tAnimRestriction& b = back.list.restrictions[i];
    EXPECT_STREQ(a.pointName, b.pointName);
    EXPECT_STREQ(a.trajectoryName, b.trajectoryName);
    EXPECT_EQ(a.positionMode, b.positionMode);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.orientationMode, b.orientationMode);
    EXPECT_EQ(a.state, b.state);
  }
  const tAnimResSet* a = task.chain;
  const tAnimResSet* b = back.chain;
  for (int i = 0; i < 2; ++i, a = a->next, b = b->next) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->time, b->time);
    ASSERT_EQ(a->data.intCount, b->data.intCount);
    ASSERT_EQ(a->data.floatCount, b->data.floatCount);
    ASSERT_EQ(a->data.doubleCount, b->data.doubleCount);
    ASSERT_EQ(a->data.wordCount, b->data.wordCount);
    for (int k = 0; k < a->data.intCount; ++k) EXPECT_EQ(a->data.ints[k], b->data.ints[k]);
    for (int k = 0; k < a->data.floatCount; ++k) EXPECT_EQ(a->data.floats[k], b->data.floats[k]);
    for (int k = 0; k < a->data.doubleCount; ++k)
      EXPECT_DOUBLE_EQ(a->data.doubles[k], b->data.doubles[k]);
    if (a->data.wordCount) {
      EXPECT_EQ(std::memcmp(a->data.words, b->data.words, 8), 0);
      EXPECT_EQ(b->data.tailBytes, 99);
    }
  }
  EXPECT_EQ(b, nullptr);
}

TEST_F(AnimRestrictions, WriteRefusalsKeepThePreviousFile) {
  Task task;
  task.Add(Restriction("HAND_R", "Curve_1", 1, 0.0, 0, RESTR_ACTIVE));
  ASSERT_EQ(AnimSim_WriteFile(path_.c_str(), &task.list, nullptr, 0), 0);
  const std::string before = ReadAll(path_);
  EXPECT_EQ(AnimSim_WriteFile(nullptr, &task.list, nullptr, 0), 34);
  EXPECT_EQ(AnimSim_WriteFile(path_.c_str(), nullptr, nullptr, 0), 34);
  EXPECT_EQ(AnimSim_WriteFile(path_.c_str(), &task.list, nullptr, 3), 34);
  // Names the word-based reading cannot give back.
  for (auto [point, trajectory] : std::vector<std::pair<const char*, const char*>>{
           {"HAND R", "Curve_1"}, {"HAND_R", nullptr}, {"HAND_R", ""}, {"HAND_R", "a\tb"}}) {
    Task bad;
    bad.Add(Restriction(point, trajectory, 1, 0.0, 0, RESTR_ACTIVE));
    EXPECT_EQ(AnimSim_WriteFile(path_.c_str(), &bad.list, nullptr, 0), 34) << point;
  }
  EXPECT_EQ(AnimSim_WriteFile((temp_.path() + "/missing/task.ars").c_str(), &task.list, nullptr, 0),
            34);
  EXPECT_EQ(ReadAll(path_), before);
}

// 13 little-endian words: capacity, count, pointer word per array, the tag.
std::string Binary(double time, std::vector<int32_t> ints, std::vector<float> floats,
                   std::vector<double> doubles, std::vector<uint64_t> words, int32_t tag,
                   int32_t doubleCount = -1) {
  std::string out;
  auto put = [&](uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out += static_cast<char>(v >> (8 * i) & 0xff);
  };
  uint64_t bits = 0;
  std::memcpy(&bits, &time, 8);
  put(bits, 8);
  const int32_t dc = doubleCount >= 0 ? doubleCount : static_cast<int32_t>(doubles.size());
  for (int32_t c : {static_cast<int32_t>(ints.size()), static_cast<int32_t>(floats.size()), dc,
                    static_cast<int32_t>(words.size())}) {
    put(static_cast<uint32_t>(c), 4);
    put(static_cast<uint32_t>(c), 4);
    put(0xdeadbeef, 4);
  }
  put(static_cast<uint32_t>(tag), 4);
  for (int32_t v : ints) put(static_cast<uint32_t>(v), 4);
  for (float v : floats) {
    uint32_t b = 0;
    std::memcpy(&b, &v, 4);
    put(b, 4);
  }
  for (double v : doubles) {
    std::memcpy(&bits, &v, 8);
    put(bits, 8);
  }
  for (uint64_t v : words) put(v, 8);
  return out;
}

TEST_F(AnimRestrictions, OlderVersionsRead) {
  // V1.0: three words per restriction, state 20443 becomes active, modes
  // not set; the binary record begins after the state's line feed (its
  // time's first byte is a blank and must not be skipped).
  const double time = 5.605193857299268e-308;  // lowest byte 0x20
  std::string v10 = "ANIMRES_V1.0\n1\n1\nELBOW\nTraj\n20443\n" +
                    Binary(time, {-5, 6}, {0.5f}, {2.75}, {0x0102030405060708ull}, 42);
  // V1.1: the line without a value, then the same binary form.
  std::string v11 = "ANIMRES_V1.1\n2\n1\nELBOW\nTraj 1 3\n20442\nWRIST\nT2 -1 0.5 -1\n20445\n" +
                    Binary(2.0, {}, {}, {1.0, 2.0, 3.0}, {}, 0);
  WriteAll(path_, v10);
  {
    Task task;
    long results = 0, old = 0;
    ASSERT_EQ(AnimSim_ReadFile(path_.c_str(), &task.list, &task.chain, &results, &old), 0);
    EXPECT_EQ(old, 1);
    EXPECT_EQ(results, 1);
    ASSERT_EQ(task.list.count, 1);
    const tAnimRestriction& r = task.list.restrictions[0];
    EXPECT_STREQ(r.pointName, "ELBOW");
    EXPECT_STREQ(r.trajectoryName, "Traj");
    EXPECT_EQ(r.state, RESTR_ACTIVE);
    EXPECT_EQ(r.positionMode, -2);
    EXPECT_EQ(r.orientationMode, -2);
    ASSERT_NE(task.chain, nullptr);
    const tDataRecord& d = task.chain->data;
    EXPECT_EQ(task.chain->time, time);
    ASSERT_EQ(d.intCount, 2);
    EXPECT_EQ(d.ints[0], -5);
    EXPECT_EQ(d.ints[1], 6);
    ASSERT_EQ(d.floatCount, 1);
    EXPECT_EQ(d.floats[0], 0.5f);
    ASSERT_EQ(d.doubleCount, 1);
    EXPECT_EQ(d.doubles[0], 2.75);
    ASSERT_EQ(d.wordCount, 1);
    uint64_t w = 0;
    std::memcpy(&w, d.words, 8);
    EXPECT_EQ(w, 0x0102030405060708ull);
    EXPECT_EQ(d.tailBytes, 42);
  }
  WriteAll(path_, v11);
  {
    Task task;
    long results = 0, old = 0;
    ASSERT_EQ(AnimSim_ReadFile(path_.c_str(), &task.list, &task.chain, &results, &old), 0);
    EXPECT_EQ(old, 0);
    ASSERT_EQ(task.list.count, 2);
    EXPECT_EQ(task.list.restrictions[0].positionMode, 1);
    EXPECT_EQ(task.list.restrictions[0].value, 0.0);
    EXPECT_EQ(task.list.restrictions[0].orientationMode, 3);
    EXPECT_EQ(task.list.restrictions[0].state, RESTR_INACTIVE);
    EXPECT_EQ(task.list.restrictions[1].value, 0.5);
    EXPECT_EQ(task.list.restrictions[1].state, RESTR_ACTIVE);
    ASSERT_NE(task.chain, nullptr);
    EXPECT_EQ(task.chain->data.doubleCount, 3);
    EXPECT_EQ(task.chain->data.doubles[2], 3.0);
  }
}

TEST_F(AnimRestrictions, RefusalsLeaveListAndChainAlone) {
  const std::string bin = Binary(0.0, {}, {}, {}, {}, 0);
  const struct {
    const char* label;
    std::string text;
    long code;
  } cases[] = {
      {"unknown version", "ANIMRES_V1.3\n0\n0\n", 36},
      {"lower case", "animres_v1.2\n0\n0\n", 36},
      {"header cut", "ANIMRES_V1.2\n1\n", 35},
      {"count not a number", "ANIMRES_V1.2\nx\n0\n", 35},
      {"empty", "", 35},
      {"state out of range", "ANIMRES_V1.2\n1\n0\nP\nT 0 0.0 0\n20446\n", 35},
      {"V1.0 state out of range", "ANIMRES_V1.0\n1\n0\nP\nT\n20440\n", 35},
      {"position mode", "ANIMRES_V1.2\n1\n0\nP\nT 2 0.0 0\n20441\n", 35},
      {"orientation mode", "ANIMRES_V1.1\n1\n0\nP\nT 0 5\n20441\n", 35},
      {"line too short", "ANIMRES_V1.2\n1\n0\nP\nT 0\n20441\n", 35},
      {"restrictions above the limit", "ANIMRES_V1.2\n20001\n0\n", 38},
      {"20001 doubles", "ANIMRES_V1.1\n0\n1\n" + Binary(0.0, {}, {}, {}, {}, 0, 20001), 38},
      {"text doubles above the limit", "ANIMRES_V1.2\n0\n1\n0.0 0 0 20001 0\n", 38},
      {"binary cut", "ANIMRES_V1.0\n0\n1\n" + bin.substr(0, 30), 35},
      {"second binary record missing", "ANIMRES_V1.0\n0\n2\n" + bin, 35},
      {"text record cut", "ANIMRES_V1.2\n0\n1\n0.0 2 0 0 0\n5\n", 35},
      {"block without its bytes", "ANIMRES_V1.2\n0\n1\n0.0 0 0 0 1\n7 abc\n", 35},
  };
  for (const auto& c : cases) {
    WriteAll(path_, c.text);
    Task task;
    task.Add(Restriction("KEEP", "Me", 0, 1.0, 0, RESTR_ACTIVE));
    long results = 5, old = 5;
    EXPECT_EQ(AnimSim_ReadFile(path_.c_str(), &task.list, &task.chain, &results, &old), c.code)
        << c.label;
    ASSERT_EQ(task.list.count, 1) << c.label;
    EXPECT_STREQ(task.list.restrictions[0].pointName, "KEEP") << c.label;
    EXPECT_EQ(task.chain, nullptr) << c.label;
  }
  Task task;
  long results = 0, old = 0;
  EXPECT_EQ(AnimSim_ReadFile((temp_.path() + "/none.ars").c_str(), &task.list, &task.chain,
                             &results, &old),
            35);
  EXPECT_EQ(AnimSim_ReadFile(nullptr, &task.list, &task.chain, &results, &old), 5);
  EXPECT_EQ(AnimSim_ReadFile(path_.c_str(), &task.list, &task.chain, nullptr, &old), 5);
  // A chain that already holds records is not read into.
  WriteAll(path_, "ANIMRES_V1.2\n0\n1\n0.0 0 0 0 0\n");
  task.chain = Create_tAnimResSet();
  EXPECT_EQ(AnimSim_ReadFile(path_.c_str(), &task.list, &task.chain, &results, &old), 2);
  EXPECT_EQ(task.chain->next, nullptr);
  DestroyComplete_tAnimResSet(&task.chain);
  // Without the kernel there is no active manikin.
  task.Add(Restriction("P", "T", 0, 0.0, 0, RESTR_ACTIVE));
  EXPECT_EQ(AnimSim_AdoptAnimRestrictions(&task.list), 9);
  ASSERT_EQ(AnimSim_ReadFile(path_.c_str(), &task.list, &task.chain, &results, &old), 0);
  EXPECT_EQ(results, 1);
}

class AnimRestrictionNames : public kvs_test::KvsSession {
 protected:
  AnimRestrictionNames() : id_(Create("Mover")) {}
  long id_;
};

TEST_F(AnimRestrictionNames, BothNamesAndAdoption) {
  ASSERT_GT(id_, 0);
  char* generic = nullptr;
  char* individual = nullptr;
  ASSERT_EQ(AnimSim_GenBothNames(id_, "GHUL", &generic, &individual), 0);
  EXPECT_STREQ(generic, "GHUL");
  ASSERT_NE(individual, nullptr);
  const std::string own = individual;
  EXPECT_FALSE(own.empty());
  EXPECT_NE(own, "GHUL");
  StrFreeF2(&generic, __FILE__, __LINE__);
  StrFreeF2(&individual, __FILE__, __LINE__);
  ASSERT_EQ(AnimSim_GenBothNames(id_, own.c_str(), &generic, &individual), 0);
  EXPECT_STREQ(generic, "GHUL");
  EXPECT_EQ(individual, own);
  StrFreeF2(&generic, __FILE__, __LINE__);
  StrFreeF2(&individual, __FILE__, __LINE__);

  EXPECT_EQ(AnimSim_GenBothNames(id_, "NoSuchPoint", &generic, &individual), 37);
  EXPECT_EQ(generic, nullptr);
  EXPECT_EQ(individual, nullptr);
  EXPECT_EQ(AnimSim_GenBothNames(id_, "", &generic, &individual), 5);
  EXPECT_EQ(AnimSim_GenBothNames(id_, "GHUL", nullptr, &individual), 5);

  Task task;
  task.Add(Restriction(own.c_str(), "T", 0, 0.0, 0, RESTR_ACTIVE));
  task.Add(Restriction("NoSuchPoint", "T", 0, 0.0, 0, RESTR_ACTIVE));
  ASSERT_EQ(KVS_SetActiveManikin(id_), KVSERR_OK);
  ASSERT_EQ(AnimSim_AdoptAnimRestrictions(&task.list), 0);
  EXPECT_STREQ(task.list.restrictions[0].pointName, "GHUL");
  EXPECT_STREQ(task.list.restrictions[1].pointName, "NoSuchPoint");
  EXPECT_EQ(AnimSim_AdoptAnimRestrictions(nullptr), 5);
}

}  // namespace KORVEL_UNITY_ID
