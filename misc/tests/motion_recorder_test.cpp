// Motion-recorder documents on the standard Man: round trips, the document
// as an independent XML reader sees it, and the refusals, with the store
// left alone on every failed load.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "misc/motion/inbetween.h"
#include "misc/motion/inbetween_store.h"
#include "misc/motion/motion_recorder.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/external_tools.h"

namespace KORVEL_UNITY_ID {

using namespace NSKorvelMisc;

// Reads in binary mode, so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  // The unnamed stream is closed at the end of this statement, so a load that follows sees the
  // complete text. Earlier content of the file is discarded.
  std::ofstream(path, std::ios::binary) << text;
}

// Replaces the first occurrence of `from` (which must occur).
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Provides a manikin with in-betweening started and its store. The base session is constructed
// first and destroyed last, so temp_ is ready when path_ is initialised and the session still
// exists while the destructor below cleans up.
class MotionRecorder : public kvs_test::KvsSession {
 protected:
  MotionRecorder() : id_(Create("Recorded")) {
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_GT(id_, 0);
    EXPECT_EQ(TW_InitInBetweening(id_), 0);
    store_ = TwFindStore(id_);
  }
  ~MotionRecorder() override {
    TW_DeInitInBetweening(id_);
    TW_ClearMapContainer(id_);
  }

  // Two key frames: the first named, with forces and torques on every
  // joint; the second without either, after a joint and the root moved.
  void TwoKeyFrames() {
    ASSERT_EQ(TW_DefineKeyFrame(id_, -1, 3), 0);
    // Key frames are numbered from 1 in this call, so number 1 is keyFrames[0] below. The name
    // contains characters that XML must escape.
    ASSERT_EQ(TW_SetKeyFrameName(id_, 1, "Start & <go>"), 0);
    // This reference is valid only until the next key frame is defined, since adding to the vector
    // may move its elements. The last use of k therefore comes before the second
    // TW_DefineKeyFrame.
    TwKeyFrame& k = store_->keyFrames[0];
    for (size_t i = 0; i < k.jointIds.size(); ++i) {
      // The values differ from joint to joint, so a mix-up shows. Joint index 1 gets force {1, -1,
      // 0.125} and torque {0.25, 2, -1}; index 0 gets a torque of 1/3, which survives the exact
      // comparison only if enough digits are written.
      const double v = static_cast<double>(i);
      k.dynamics.jointIds.push_back(k.jointIds[i]);
      k.dynamics.forces.push_back({v, -v, 0.125});
      k.dynamics.torques.push_back({1 / (v + 3), 2.0, -v});
    }
    t3DAngle a{};
    ASSERT_EQ(KVS_GetJointAngles(id_, k.jointIds[3], &a), KVSERR_OK);
    a[0] += 7.3;
    KVS_MoveJoint(id_, k.jointIds[3], &a, AM_ABSOLUTE);
    t3DPoint move{12.5, -3, 1};
    ASSERT_EQ(KVS_TranslateManikin(id_, AM_INCREMENTAL, &move, 0), KVSERR_OK);
    ASSERT_EQ(TW_DefineKeyFrame(id_, -1, 0), 0);
  }

  std::string path_ = temp_.file("motion.xml");
  long id_;
  TwStore* store_ = nullptr;
};

// Compares saved frames a with loaded frames b, without tolerance for the numbers. The sizes are
// asserted first because the loop indexes both lists. Joint identifiers and angles must keep their
// order, while forces and torques are matched by joint.
void ExpectSameFrames(const std::vector<TwKeyFrame>& a, const std::vector<TwKeyFrame>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(a[k].numOfFrames, b[k].numOfFrames);
    EXPECT_EQ(a[k].name, b[k].name);
    EXPECT_EQ(a[k].lengthLOV, b[k].lengthLOV);
    EXPECT_EQ(a[k].location.x, b[k].location.x);
    EXPECT_EQ(a[k].location.z, b[k].location.z);
    EXPECT_EQ(a[k].jointIds, b[k].jointIds);
    EXPECT_EQ(a[k].angles, b[k].angles);
    // Forces are read back ordered by joint identifier.
    std::vector<long> sorted = a[k].dynamics.jointIds;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, b[k].dynamics.jointIds);
    for (size_t i = 0; i < b[k].dynamics.size(); ++i) {
      // Finds where the joint at position i of b stands in a. With identifiers {5, 2, 9} in a and
      // {2, 5, 9} in b, i = 0 is joint 2 and j becomes 1.
      const size_t j =
          static_cast<size_t>(std::find(a[k].dynamics.jointIds.begin(),
                                        a[k].dynamics.jointIds.end(), b[k].dynamics.jointIds[i]) -
                              a[k].dynamics.jointIds.begin());
      EXPECT_EQ(a[k].dynamics.forces[j], b[k].dynamics.forces[i]);
      EXPECT_EQ(a[k].dynamics.torques[j], b[k].dynamics.torques[i]);
    }
  }
}

TEST_F(MotionRecorder, KeyFramesReadBackUnchanged) {
  TwoKeyFrames();
  ASSERT_EQ(TW_SaveKeyFramesXML(path_.c_str(), store_, 0, 0), 0);
  // Loading fills importList and leaves keyFrames as they were, so the two lists can be compared
  // directly.
  ASSERT_EQ(TW_LoadKeyFramesXML(path_.c_str(), store_, 15), 0);
  ExpectSameFrames(store_->keyFrames, store_->importList);
  EXPECT_FALSE(store_->importList[1].name.has_value());
  // No time information was set before this save, yet the load marks the pending time as read,
  // with 1 as the frame rate context.
  EXPECT_TRUE(store_->importTime.read);
  EXPECT_EQ(store_->importTime.frameRateContext, 1);

  // Time information travels when set, and the merge applies it.
  ASSERT_EQ(TW_SetTimeInformation(id_, 0.25, 0.04, 0), 0);
  ASSERT_EQ(TW_SaveKeyFramesXML(path_.c_str(), store_, 0, 1), 0);  // compressed
  // Overwrites the store's time after saving, so the values checked at the end can only have come
  // from the document.
  TW_SetTimeInformation(id_, 0, 1, 1);
  ASSERT_EQ(TW_LoadKeyFramesXML(path_.c_str(), store_, 15), 0);
  ASSERT_EQ(TwMergeImport(*store_, -1), 0);
  // Two original frames plus two imported ones. The second load replaced the import list of the
  // first; had it appended, the count would be 6.
  EXPECT_EQ(TW_GetNumOfKeyFrames(id_), 4);
  double start = 0, rate = 0;
  long context = -1;
  TW_GetTimeInformation(id_, &start, &rate, &context);
  EXPECT_EQ(start, 0.25);
  EXPECT_EQ(rate, 0.04);
  EXPECT_EQ(context, 0);
  EXPECT_TRUE(store_->timeInfoSet);
}

TEST_F(MotionRecorder, AnIndependentReaderSeesTheDocument) {
  const std::string python = korvel_test::FindTool("python3");
  if (python.empty()) GTEST_SKIP() << "python3 not found";
  TwoKeyFrames();
  // A joint with exactly two degrees of freedom.
  std::string twoDof;
  // Takes the first joint that has two of the three axes. It makes visible that the document
  // carries attributes only for existing axes.
  for (long id : store_->keyFrames[0].jointIds) {
    t3DDof dof{};
    ASSERT_EQ(KVS_GetJointAngleLimits(id_, id, &dof), KVSERR_OK);
    if (dof.dofExists[0] + dof.dofExists[1] + dof.dofExists[2] == 2) {
      char* name = nullptr;
      ASSERT_EQ(KVS_MapId2Name(id_, MPM_JOINT, id, OF_GENERIC, &name), KVSERR_OK);
      twoDof = name;
      // The name was allocated by the kernel call; it is copied into twoDof before being freed.
      kvsFreeString(&name);
      break;
    }
  }
  ASSERT_FALSE(twoDof.empty());
  ASSERT_EQ(TW_SaveKeyFramesXML(path_.c_str(), store_, 0, 0), 0);
  const std::string out = temp_.file("summary.txt");
  // The summary has the number of TimeInfo elements, the version, and a line per key frame: name,
  // intermediate frames, joints, joints with a Tw attribute, and the axes written for the chosen
  // joint. A missing Name makes get return None, which is printed as "None".
  const char* script = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
rec = root.find('MotionRecorder')
lines = ['time %d' % len(rec.findall('TimeInfo')),
         'version %s.%s' % (rec.find('FileInfo/VersionInfo').get('Version'),
                            rec.find('FileInfo/VersionInfo').get('Revision'))]
for k in rec.findall('KeyFrames/KeyFrame'):
    joints = k.findall('JointInfo')
    axes = [''.join(a for a in 'xyz' if a in j.attrib) for j in joints if j.get('Name') == sys.argv[3]]
    lines.append('%s|%s|%d|%d|%s' % (k.get('Name'), k.get('IntermediateFrames'), len(joints),
                                     sum('Tw' in j.attrib for j in joints), ','.join(axes)))
open(sys.argv[2], 'w').write('\n'.join(lines) + '\n')
)";
  ASSERT_EQ(korvel_test::RunTool({python, "-c", script, path_, out, twoDof}), 0);
  const size_t joints = store_->keyFrames[0].jointIds.size();
  std::string axes;
  t3DDof dof{};
  long twoId = -1;
  KVS_MapName2Id(id_, MPM_JOINT, twoDof.c_str(), &twoId);
  KVS_GetJointAngleLimits(id_, twoId, &dof);
  // Builds the expected axis letters from the joint limits, in the order the script uses: existing
  // first and third axes give "xz".
  for (int d = 0; d < 3; ++d)
    if (dof.dofExists[d]) axes += "xyz"[d];
  const std::string n = std::to_string(joints);
  // In the first frame the number of joints with Tw equals the number of joints; in the second,
  // which has no forces, it is 0.
  EXPECT_EQ(ReadAll(out), "time 0\nversion 1.0\nStart & <go>|3|" + n + "|" + n + "|" + axes +
                              "\nNone|0|" + n + "|0|" + axes + "\n");
  // Reading back sets the missing angle to 0.
  ASSERT_EQ(TW_LoadKeyFramesXML(path_.c_str(), store_, 0), 0);
  const auto& k = store_->importList[0];
  const size_t at = static_cast<size_t>(std::find(k.jointIds.begin(), k.jointIds.end(), twoId) -
                                        k.jointIds.begin());
  // Guards the indexing below: if the joint was not found, at equals the size of the list.
  ASSERT_LT(at, k.jointIds.size());
  for (int d = 0; d < 3; ++d) {
    if (!dof.dofExists[d]) {
      EXPECT_EQ(k.angles[at][static_cast<size_t>(d)], 0.0);
    }
  }
}

TEST_F(MotionRecorder, RefusedDocumentsLeaveTheStoreAlone) {
  TwoKeyFrames();
  ASSERT_EQ(TW_SetTimeInformation(id_, 5, 2, 1), 0);
  ASSERT_EQ(TW_SaveKeyFramesXML(path_.c_str(), store_, 0, 0), 0);
  const std::string good = ReadAll(path_);
  tManState state{};
  ASSERT_EQ(KVS_GetManState(id_, &state), KVSERR_OK);
  // Only the gender is needed from the state, so the string that came with it is released at once.
  kvsFreeString(&state.shoeModel);
  const std::string sex = "Sex=\"" + std::to_string(state.gender) + "\"";
  const std::string otherSex = "Sex=\"" + std::to_string(state.gender + 1) + "\"";

  struct Case {
    const char* what;
    std::string text;
    long mask, expected;
  };
  // Each text is the good document with one change. The three cases with the other sex differ only
  // in the mask: 15 refuses the document with 3, while 8 and 0 accept it, so the comparison
  // depends on the bits set in the mask.
  const Case cases[] = {
      {"revision 1", Replaced(good, "Revision=\"0\"", "Revision=\"1\""), 0, 5},
      {"other sex, full check", Replaced(good, sex, otherSex), 15, 3},
      {"other sex, sex not checked", Replaced(good, sex, otherSex), 8, 0},
      {"other sex, no check", Replaced(good, sex, otherSex), 0, 0},
      {"unknown joint", Replaced(good, "<JointInfo Name=\"", "<JointInfo Name=\"QQ"), 0, 6},
      {"no key-frame list", Replaced(good, "<KeyFrames>", "<KeyFramez>"), 0, 2},
      {"no position", Replaced(good, "<Position ", "<Place "), 0, 2},
      {"cut short", good.substr(0, good.size() / 2), 0, 2},
      {"empty", "", 0, 2},
  };
  for (const Case& c : cases) {
    // The store before: one imported key frame and no pending time.
    store_->importList.assign(1, store_->keyFrames[0]);
    // Needed in each round, because an accepted document leaves the pending time marked as read
    // and would spoil the check of a later refusal.
    store_->importTime = TwStore::PendingTime{};
    WriteAll(path_, c.text);
    EXPECT_EQ(TW_LoadKeyFramesXML(path_.c_str(), store_, c.mask), c.expected) << c.what;
    if (c.expected != 0) {
      // The list started with one frame and the document has two. Size 1 after a refusal means it
      // was neither cleared nor partly filled; size 2 after success means it was replaced, since
      // appending would give 3.
      EXPECT_EQ(store_->importList.size(), 1u) << c.what;
      EXPECT_FALSE(store_->importTime.read) << c.what;
    } else {
      EXPECT_EQ(store_->importList.size(), 2u) << c.what;
      EXPECT_EQ(store_->importTime.startTime, 5.0) << c.what;
    }
  }
  // A file that does not exist gives the same result, 2, as a document that is cut short or empty.
  EXPECT_EQ(TW_LoadKeyFramesXML(temp_.file("none.xml").c_str(), store_, 0), 2);
  double start = 0;
  TW_GetTimeInformation(id_, &start, nullptr, nullptr);
  EXPECT_EQ(start, 5.0);

  // One joint without "Tw" drops the forces of its whole key frame only.
  const size_t tw = good.find(" Tw=\"");
  ASSERT_NE(tw, std::string::npos);
  std::string noTw = good;
  // The searched text is five characters long, so tw + 5 is where the value starts and the search
  // finds its closing quote. With tw = 100 and that quote at 112, 13 characters go, from the
  // leading blank through the quote.
  noTw.erase(tw, noTw.find('"', tw + 5) + 1 - tw);
  WriteAll(path_, noTw);
  ASSERT_EQ(TW_LoadKeyFramesXML(path_.c_str(), store_, 0), 0);
  // The load still succeeds and the frame keeps its full list of joints; only forces and torques
  // are gone.
  EXPECT_EQ(store_->importList[0].dynamics.size(), 0u);
  EXPECT_EQ(store_->importList[0].jointIds.size(), store_->keyFrames[0].jointIds.size());

  // Writing into a folder that does not exist fails and writes nothing.
  EXPECT_EQ(TW_SaveKeyFramesXML(temp_.file("no/such/motion.xml").c_str(), store_, 0, 0), 2);
}

}  // namespace KORVEL_UNITY_ID
