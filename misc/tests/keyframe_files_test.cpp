// Key-frame animation files on the standard Man: the V1.5 round trip, a
// fixture of every text version written from the layout, the model checks,
// the refusals (with the store left alone) and the merge positions.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "misc/motion/inbetween.h"
#include "misc/motion/inbetween_store.h"
#include "misc/motion/keyframe_files.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/pipe_watch.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using namespace NSKorvelMisc;

// Loads key-frame files, saved by the program or built as text, into the store of a manikin and
// compares the store with what each file should give. The fixture creates the manikin, starts
// in-betweening for it and keeps a direct pointer to its TwStore, so the tests can call the TW_
// functions and also set or inspect key frames themselves. TwoKeyFrames has to run before Fixture,
// which writes key frame 1 of the store in the layout of a chosen version. A load changes the
// store, so the loops over cases bring it back to a known state before each pass.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // a loader opens it. Earlier content is replaced.
  std::ofstream(path, std::ios::binary) << text;
}

// With "%f" a number keeps six decimals, 12.5 becoming 12.500000. Values that went through a file
// are therefore compared within a tolerance and not for equality.
std::string Fmt(const char* format, double v) {
  char b[64];
  std::snprintf(b, sizeof b, format, v);
  return b;
}

class KeyFrameFiles : public kvs_test::KvsSession {
 protected:
  // In-betweening is started before the store is looked up. The checks are EXPECT because the
  // ASSERT macros return from the function, which a constructor does not allow.
  KeyFrameFiles() : id_(Create("Animated")) {
    EXPECT_GT(id_, 0);
    EXPECT_EQ(TW_InitInBetweening(id_), 0);
    store_ = TwFindStore(id_);
    tManState state{};
    EXPECT_EQ(KVS_GetManState(id_, &state), KVSERR_OK);
    // The state brings an allocated string along. Only the two numbers below are kept, so the
    // string is released at once.
    kvsFreeString(&state.shoeModel);
    sex_ = state.gender;
    base_ = state.model;
  }
  // Runs before the destructor of the session class, so the manikin's in-betweening is ended while
  // the session still exists.
  ~KeyFrameFiles() override {
    TW_DeInitInBetweening(id_);
    TW_ClearMapContainer(id_);
  }

  // The text is copied before the kernel's string is freed. A failed lookup is reported and gives
  // an empty name.
  std::string Name(long joint) {
    char* name = nullptr;
    EXPECT_EQ(KVS_MapId2Name(id_, MPM_JOINT, joint, OF_GENERIC, &name), KVSERR_OK);
    std::string text = name ? name : "";
    kvsFreeString(&name);
    return text;
  }
  long Joint(const char* name) {
    long id = -1;
    EXPECT_EQ(KVS_MapName2Id(id_, MPM_JOINT, name, &id), KVSERR_OK);
    return id;
  }
  size_t Index(const char* name) {
    long index = -1;
    EXPECT_EQ(TW_FindIndexByName(id_, name, &index), 0);
    return static_cast<size_t>(index);
  }
  // Searches old table 0 backwards, from name to index: "GSPR" gives 67. The table has gaps, such
  // as index 4, for which the lookup returns null; -1 means that the joint has no old index.
  long OldIndex(const std::string& name) {
    for (long i = 0; i < 80; ++i) {
      const char* n = TW_FindGenericNameForOldJointIndex(0, i);
      if (n && name == n) return i;
    }
    return -1;
  }

  // Two key frames; the first named and with forces on every joint.
  void TwoKeyFrames() {
    ASSERT_EQ(TW_DefineKeyFrame(id_, -1, 3), 0);
    // The name is set so that the V1.5 test can see it disappear. This call counts key frames from
    // 1, the vector below from 0.
    TW_SetKeyFrameName(id_, 1, "lost");
    // This reference is good only until the next TW_DefineKeyFrame, which adds to the vector and
    // may move its elements.
    TwKeyFrame& k = store_->keyFrames[0];
    for (size_t i = 0; i < k.jointIds.size(); ++i) {
      // The values differ from joint to joint and in sign, so swapped joints or axes are noticed.
      // Joint 2 gets the force (2.25, -2.25, 0.5) and the torque (1.5, 2, -2.25).
      const double v = static_cast<double>(i) + 0.25;
      k.dynamics.jointIds.push_back(k.jointIds[i]);
      k.dynamics.forces.push_back({v, -v, 0.5});
      k.dynamics.torques.push_back({1.5, 2.0, -v});
    }
    t3DPoint move{12.5, -3, 1};
    // Moves the manikin between the two definitions, so that the key frames differ in location.
    // The second one gets no forces.
    ASSERT_EQ(KVS_TranslateManikin(id_, AM_INCREMENTAL, &move, 0), KVSERR_OK);
    ASSERT_EQ(TW_DefineKeyFrame(id_, -1, 0), 0);
  }

  // A text file of `version` holding key frame 1 of the store, written
  // from the layout: `third` is the right foot's third angle as written.
  std::string Fixture(const std::string& version, double third, long hand = 20582, long sex = -1,
                      long base = -1) {
    // Throws if the store has no key frame, so TwoKeyFrames must have run.
    const TwKeyFrame& k = store_->keyFrames.at(0);
    // Versions are compared as text, which gives the right order because the names have equal
    // length and differ only in their digits. The time line cannot be tested that way: V1.4 has
    // one and the later V2.0 has not.
    const bool model = version >= "ANIMATION_V1.2";
    const bool time =
        version == "ANIMATION_V1.4" || version == "ANIMATION_V1.5" || version == "ANIMATION_V2.1";
    const bool old = version <= "ANIMATION_V1.2";
    std::string t = version + "\n";
    // A sex or base of -1 stands for the manikin's own value, so a test passes only the number
    // that it wants to be wrong.
    if (model)
      t += std::to_string(hand) + " 20601 " + std::to_string(sex < 0 ? sex_ : sex) + " " +
           std::to_string(base < 0 ? base_ : base) + "\n";
    if (time) t += "2.500000 0.500000 0\n";
    t += "1\n";
    t += Fmt("%f ", k.location.x) + Fmt("%f ", k.location.y) + Fmt("%f\n", k.location.z);
    // The joint lines are gathered first because their count is written ahead of them, and the old
    // versions leave out joints without an old index.
    std::vector<std::string> lines;
    for (size_t i = 0; i < k.jointIds.size(); ++i) {
      const std::string name = Name(k.jointIds[i]);
      const long index = OldIndex(name);
      if (old && index < 0) continue;
      std::string line = old ? std::to_string(index) : name;
      const double c = name == "GSPR" ? third : k.angles[i][2];
      line += Fmt(" %f", k.angles[i][0]) + Fmt(" %f", k.angles[i][1]) + Fmt(" %f", c);
      // Only V1.5 has six more numbers after the angles, the force and the torque of the joint.
      if (version == "ANIMATION_V1.5") line += "  1 2 3  4 5 6";
      lines.push_back(line);
    }
    t += std::to_string(lines.size()) + "\n";
    for (const std::string& l : lines) t += l + "\n";
    // V1.0 has no length of the line of sight, so the loader has to find one itself. The last line
    // is the number of in-between frames, 4.
    if (version != "ANIMATION_V1.0") t += "777.000000\n";
    t += "4\n";
    return t;
  }

  // Uses temp_ of the base class, which is complete before the members of this class are
  // initialised.
  std::string path_ = temp_.file("motion.kfr");
  long id_;
  long sex_ = 0, base_ = 0;
  TwStore* store_ = nullptr;
};

TEST_F(KeyFrameFiles, V15ReadsBackWhatWasWritten) {
  TwoKeyFrames();
  // A copy, as the load below replaces the key frames in the store.
  const std::vector<TwKeyFrame> saved = store_->keyFrames;
  ASSERT_EQ(TW_SaveKeyFramesV15(id_, path_.c_str(), 0), 0);
  const std::string text = ReadAll(path_);
  // Searching backwards from position 0 can match only at the start of the text, so this compares
  // the header: version, model line, time line and the count of 2.
  EXPECT_EQ(text.rfind("ANIMATION_V1.5\n20582 20601 " + std::to_string(sex_) + " " +
                           std::to_string(base_) + "\n0.000000 1.000000 1\n2\n",
                       0),
            0u)
      << text.substr(0, 80);
  EXPECT_EQ(TW_SaveKeyFramesV15(id_, path_.c_str(), 0), 2);  // exists
  EXPECT_EQ(TW_SaveKeyFramesV15(id_, nullptr, 1), 3);
  EXPECT_EQ(TW_SaveKeyFramesV15(id_ + 77, path_.c_str(), 1), 182);

  // Position -2 replaces the list, so there are two key frames afterwards and not four.
  ASSERT_EQ(TW_LoadKeyFrames(id_, path_.c_str(), -2), 0);
  ASSERT_EQ(store_->keyFrames.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    const TwKeyFrame& a = saved[k];
    const TwKeyFrame& b = store_->keyFrames[k];
    EXPECT_EQ(b.numOfFrames, a.numOfFrames);
    EXPECT_FALSE(b.name.has_value());  // the format has no names
    EXPECT_NEAR(b.lengthLOV, a.lengthLOV, 1e-6);
    EXPECT_NEAR(b.location.x, a.location.x, 1e-6);
    EXPECT_NEAR(b.location.z, a.location.z, 1e-6);
    EXPECT_EQ(b.jointIds, a.jointIds);
    ASSERT_EQ(b.angles.size(), a.angles.size());
    for (size_t i = 0; i < a.angles.size(); ++i)
      for (size_t d = 0; d < 3; ++d) EXPECT_NEAR(b.angles[i][d], a.angles[i][d], 1e-6) << i;
    // The second key frame had no forces, but the file has six numbers for each joint. It
    // therefore comes back with a full set of zeros, which is why zero stands in for the missing
    // values below.
    ASSERT_EQ(b.dynamics.size(), a.jointIds.size());
    for (size_t i = 0; i < a.jointIds.size(); ++i) {
      const TwVector zero{0, 0, 0};
      const TwVector& f = a.dynamics.size() ? a.dynamics.forces[i] : zero;
      const TwVector& t = a.dynamics.size() ? a.dynamics.torques[i] : zero;
      for (size_t d = 0; d < 3; ++d) {
        EXPECT_NEAR(b.dynamics.forces[i][d], f[d], 1e-6);
        EXPECT_NEAR(b.dynamics.torques[i][d], t[d], 1e-6);
      }
    }
  }
  // The default time settings came with a time line.
  EXPECT_TRUE(store_->timeInfoSet);
  // The file's foot angle is the key frame's plus 90.
  EXPECT_NE(text.find(Fmt(" %f  ", saved[0].angles[Index("GSPR")][2] + 90)), std::string::npos);
}

TEST_F(KeyFrameFiles, EveryTextVersionReads) {
  TwoKeyFrames();
  // Distance of the eyes' centre to the fixation point, the default length
  // of the line of sight of V1.0 (1000 without those points).
  double lov = 1000;
  long gaum = -1, pfix = -1;
  t3DPoint a{}, b{};
  if (KVS_MapName2Id(id_, MPM_BODYPOINT, "GAUM", &gaum) == KVSERR_OK &&
      KVS_MapName2Id(id_, MPM_BODYPOINT, "PFIX", &pfix) == KVSERR_OK &&
      KVS_GetBodyPointCoords(id_, gaum, &a) == KVSERR_OK &&
      KVS_GetBodyPointCoords(id_, pfix, &b) == KVSERR_OK)
    lov = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                    (a.z - b.z) * (a.z - b.z));
  struct Case {
    const char* version;
    double expectedFoot;  // of 40 written
    bool time;
  };
  // In V1.x files the foot angle is 90 more than in the store, so 40 is loaded as 40 - 90 = -50.
  // V2.x files hold the angle of the store itself, and 40 stays 40.
  const Case cases[] = {
      {"ANIMATION_V1.0", -50, false}, {"ANIMATION_V1.1", -50, false},
      {"ANIMATION_V1.2", -50, false}, {"ANIMATION_V1.3", -50, false},
      {"ANIMATION_V1.4", -50, true},  {"ANIMATION_V1.5", -50, true},
      {"ANIMATION_V2.0", 40, false},  {"ANIMATION_V2.1", 40, true},
  };
  // A copy is needed: the vector is refilled from it in each pass, and the loaded key frame is
  // compared with it.
  const TwKeyFrame first = store_->keyFrames[0];
  for (const Case& c : cases) {
    WriteAll(path_, Fixture(c.version, 40));
    store_->keyFrames.assign(1, first);
    store_->initialized = false;
    // The start of 9 is neither the 2.5 of the fixture nor the default 0, so the check at the end
    // shows that the load has set it, with or without a time line.
    TW_SetTimeInformation(id_, 9, 9, 1);
    ASSERT_EQ(TW_LoadKeyFrames(id_, path_.c_str(), -1), 0) << c.version;
    ASSERT_EQ(store_->keyFrames.size(), 2u);
    const TwKeyFrame& k = store_->keyFrames[1];
    EXPECT_EQ(k.numOfFrames, 4) << c.version;
    EXPECT_NEAR(k.angles[Index("GSPR")][2], c.expectedFoot, 1e-9) << c.version;
    EXPECT_NEAR(k.lengthLOV, std::string(c.version) == "ANIMATION_V1.0" ? lov : 777.0, 1e-9)
        << c.version;
    for (size_t i = 0; i < first.jointIds.size(); ++i) {
      EXPECT_EQ(k.jointIds[i], first.jointIds[i]);
      if (i != Index("GSPR")) {
        EXPECT_NEAR(k.angles[i][0], first.angles[i][0], 1e-6) << i;
      }
    }
    // A version without forces leaves the lists empty; they are not filled with zeros.
    EXPECT_EQ(k.dynamics.size(),
              std::string(c.version) == "ANIMATION_V1.5" ? first.jointIds.size() : 0u);
    double start = 0, rate = 0;
    long context = -1;
    TW_GetTimeInformation(id_, &start, &rate, &context);
    EXPECT_EQ(start, c.time ? 2.5 : 0.0) << c.version;
    EXPECT_EQ(context, c.time ? 0 : 1) << c.version;
  }
}

TEST_F(KeyFrameFiles, ModelChecksAndRefusalsLeaveTheStore) {
  TwoKeyFrames();
  const std::string good = Fixture("ANIMATION_V1.3", 100);
  // Cuts from the line feed before "GSPR" up to the next one, so no empty line remains. The joint
  // count is left as it was and is now one too high.
  const std::string noFoot = [&] {
    std::string t = Fixture("ANIMATION_V1.3", 100);
    const size_t at = t.find("\nGSPR ");
    const size_t end = t.find('\n', at + 1);
    t.erase(at, end - at);
    return t;
  }();
  std::string wrongCount = good;
  {
    // The joint count line as written, then one joint fewer than listed.
    const std::string n = std::to_string(store_->keyFrames[0].jointIds.size());
    const size_t at = wrongCount.find("\n" + n + "\n");
    ASSERT_NE(at, std::string::npos);
    // Replaces the count together with its two line feeds. The file then announces 0 joints
    // although the joint lines still follow.
    wrongCount.replace(at, n.size() + 2, "\n0\n");
  }
  // Expected results: 0 for a load, 241 for a model that does not match, 23 for a joint count of 0
  // and 195 for a text that cannot be used as a key-frame file.
  struct Case {
    const char* what;
    std::string text;
    long mask, expected;
  };
  // Bit 4 of the mask checks the sex and bit 8 the base. The mask 99 is 64 + 32 + 2 + 1 and has
  // neither bit, yet the wrong base is refused, so such a value is not taken bit by bit. The 14
  // skipped by substr is the length of the version name.
  const Case cases[] = {
      {"hand model 20581", Fixture("ANIMATION_V1.2", 100, 20581), 15, 241},
      {"other sex, mask 4", Fixture("ANIMATION_V2.0", 100, 20582, sex_ + 1), 4, 241},
      {"other sex, mask 0", Fixture("ANIMATION_V2.0", 100, 20582, sex_ + 1), 0, 0},
      {"other base, mask 4", Fixture("ANIMATION_V2.0", 100, 20582, -1, base_ + 1), 4, 0},
      {"other base, mask 8", Fixture("ANIMATION_V2.0", 100, 20582, -1, base_ + 1), 8, 241},
      {"other base, mask 99", Fixture("ANIMATION_V2.0", 100, 20582, -1, base_ + 1), 99, 241},
      {"unknown version", "ANIMATION_V1.6" + good.substr(14), 0, 195},
      {"lower-case version", "animation_V1.3" + good.substr(14), 0, 195},
      {"no key frames", "ANIMATION_V2.0\n20582 20601 1 1\n0\n", 0, 195},
      {"joint count 0", wrongCount, 0, 23},
      {"a joint missing", noFoot, 0, 195},
      {"unknown joint",
       [&] {
         std::string t = good;
         t.replace(t.find("\nGSPR ") + 1, 4, "QQQQ");
         return t;
       }(),
       0, 195},
      {"unlisted old index",
       [&] {
         // Old index 67 is "GSPR"; it becomes 4, an index without a name in the old table.
         std::string t = Fixture("ANIMATION_V1.1", 100);
         const size_t at = t.find("\n67 ");
         t.replace(at + 1, 2, "4");
         return t;
       }(),
       0, 195},
      {"a number as joint name",
       [&] {
         // V1.3 lists joints by name, so a number in that place must not be taken as an old index.
         std::string t = good;
         t.replace(t.find("\nGSPR ") + 1, 4, "12");
         return t;
       }(),
       0, 195},
      {"cut short", good.substr(0, good.size() - 8), 0, 195},
      {"empty", "", 0, 195},
  };
  for (const Case& c : cases) {
    // A case that loads leaves three key frames, and cutting back to two drops the appended one. A
    // refused case has left two already.
    store_->keyFrames.resize(2);
    store_->initialized = false;
    TW_SetTimeInformation(id_, 7, 3, 1);
    WriteAll(path_, c.text);
    EXPECT_EQ(TW_LoadKeyFramesModelCheck(id_, path_.c_str(), -1, c.mask), c.expected) << c.what;
    EXPECT_EQ(TW_GetNumOfKeyFrames(id_), c.expected == 0 ? 3 : 2) << c.what;
    double start = 0;
    TW_GetTimeInformation(id_, &start, nullptr, nullptr);
    // None of the cases that load has a time line, so success puts the start back to 0, while a
    // refusal must keep the 7 set above.
    EXPECT_EQ(start, c.expected == 0 ? 0.0 : 7.0) << c.what;
  }
  // A time line read before a failure does not reach the store.
  std::string late = Fixture("ANIMATION_V2.1", 100);
  // The time line stands ahead of the joints, so the loader has already read 2.5 when it meets the
  // unknown name.
  late.replace(late.find("\nGSPR ") + 1, 4, "QQQQ");
  WriteAll(path_, late);
  TW_SetTimeInformation(id_, 7, 3, 1);
  EXPECT_EQ(TW_LoadKeyFrames(id_, path_.c_str(), -1), 195);
  double start = 0;
  TW_GetTimeInformation(id_, &start, nullptr, nullptr);
  EXPECT_EQ(start, 7.0);

  EXPECT_EQ(TW_LoadKeyFrames(id_, temp_.file("none.kfr").c_str(), -1), 195);
  // A pipe and a device are refused unread (a writer stands by that closes
  // the pipe at once, so that a reader that opened it ends).
  const std::string pipe = temp_.file("pipe.kfr");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  korvel_test::PipeWatch writer({pipe});
  EXPECT_EQ(TW_LoadKeyFrames(id_, pipe.c_str(), -1), 195);
  EXPECT_EQ(TW_LoadKeyFrames(id_, "/dev/null", -1), 195);
  // The result 195 alone would not show whether the pipe was opened first; the watcher's count
  // does.
  EXPECT_EQ(writer.stop(), 0) << "the pipe was opened to be read";
  EXPECT_EQ(TW_GetNumOfKeyFrames(id_), 2);
  // An empty path gives 2, unlike the 195 for a file that does not exist. A number that belongs to
  // no manikin gives 3.
  EXPECT_EQ(TW_LoadKeyFrames(id_, "", -1), 2);
  EXPECT_EQ(TW_LoadKeyFrames(id_ + 77, path_.c_str(), -1), 3);
}

TEST_F(KeyFrameFiles, MergePositionsAndTheCurrentForm) {
  TwoKeyFrames();
  ASSERT_EQ(TW_SaveKeyFrames(id_, path_.c_str(), 0), 0);
  EXPECT_EQ(ReadAll(path_).find("<MotionRecorder>") != std::string::npos, true);
  EXPECT_EQ(TW_SaveKeyFrames(id_, path_.c_str(), 0), 2);
  struct Case {
    long position, code;
    size_t count;
  };
  // Position -1 appends, -2 replaces, and 1 to 3 insert at that place, 3 being the one behind the
  // last of two key frames. The positions 4 and -3 are refused with 2 and leave the list as it is.
  const Case cases[] = {{-1, 0, 4}, {-2, 0, 2}, {1, 0, 4}, {3, 0, 4}, {4, 2, 2}, {-3, 2, 2}};
  for (const Case& c : cases) {
    store_->keyFrames.resize(2);
    // Marks the key frame already in the store with 9, so that it cannot be confused with the
    // loaded one, which has 3.
    store_->keyFrames[0].numOfFrames = 9;
    store_->initialized = false;
    EXPECT_EQ(TW_LoadKeyFrames(id_, path_.c_str(), c.position), c.code) << c.position;
    EXPECT_EQ(store_->keyFrames.size(), c.count) << c.position;
    // Where the loaded copy of key frame 1 (3 in-between frames) went.
    if (c.code == 0) {
      // Positions count from 1 and the vector from 0, so position 3 is element 2, the same place
      // that appending to two key frames gives.
      const size_t at = c.position == -1 ? 2 : c.position == -2 ? 0 : c.position - 1;
      EXPECT_EQ(store_->keyFrames[at].numOfFrames, 3) << c.position;
    }
  }
  // Another manikin model's document with the base checked.
  ASSERT_EQ(TW_SaveKeyFrames(id_, path_.c_str(), 1), 0);
  std::string doc = ReadAll(path_);
  const std::string base = "Base=\"" + std::to_string(base_) + "\"";
  doc.replace(doc.find(base), base.size(), "Base=\"1\"");
  WriteAll(path_, doc);
  // The plain load compares the base and refuses, whereas mask 4 looks at the sex only and accepts
  // the same document. The test needs a manikin whose own base is not 1.
  EXPECT_EQ(TW_LoadKeyFrames(id_, path_.c_str(), -1), 241);
  EXPECT_EQ(TW_LoadKeyFramesModelCheck(id_, path_.c_str(), -1, 4), 0);
}

TEST(KeyFrameOldIndices, BothTables) {
  struct Case {
    long table, index;
    const char* name;
  };
  // The same joint has different indices in the two tables: "GFBL" is 72 in table 0 and 48 in
  // table 1. Null is expected for a gap, for an index outside the table and for a table number
  // that does not exist.
  const Case cases[] = {{0, 0, "GHZ"},   {0, 72, "GFBL"},  {0, 67, "GSPR"},
                        {0, 4, nullptr}, {0, -1, nullptr}, {1, 18, "GF1R"},
                        {1, 48, "GFBL"}, {1, 72, nullptr}, {2, 0, nullptr}};
  for (const Case& c : cases) {
    const char* name = TW_FindGenericNameForOldJointIndex(c.table, c.index);
    if (c.name) {
      EXPECT_STREQ(name, c.name) << c.table << " " << c.index;
    } else {
      EXPECT_EQ(name, nullptr) << c.table << " " << c.index;
    }
  }
}

}  // namespace KORVEL_UNITY_ID
