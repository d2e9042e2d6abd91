// Posture libraries: the tree's dense keys, the file's exact text, reading it
// back (and with Python's own XML reader), refusals, and postures moved to
// and from the standard Man.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "misc/tools/posture_library.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

using NSKorvelMisc::PostureLibrary;
using NSKorvelMisc::PostureLibraryHeader;

namespace KORVEL_UNITY_ID {

// Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete for whatever reads it next. An existing file is overwritten.
void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Fixed values instead of the clock make the written text reproducible. The one-digit minute shows
// the padding: it is written as "05", while month, day and hour stay "3", "7" and "9".
PostureLibraryHeader FixedHeader() {
  PostureLibraryHeader h;
  h.author = "tester";
  h.system = "lab";
  h.month = 3;
  h.day = 7;
  h.year = 2026;
  h.hour = 9;
  h.minute = 5;
  return h;
}

// Driver (group) with Pedal (posture) and Wheel (none).
PostureLibrary DriverLibrary() {
  // Key 1 is the root, which has no entry of its own, so the first insert gets key 2. Here Driver
  // is 2, Pedal 3 and Wheel 4.
  PostureLibrary lib;
  const int driver = lib.insert(1, "Driver");
  const int pedal = lib.insert(driver, "Pedal");
  lib.insert(driver, "Wheel");
  // The key kept in pedal is still right after Wheel was added, because an insert moves only the
  // entries behind the new one.
  lib.entries[pedal].posture = {{"GKR-y", -12.5}, {"LFIX", 800}, {"Translation-z", 950.25}};
  return lib;
}

// Ends every line with CR LF, the last one included, as the library file does.
std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Reduces a library to key, level (as a number of dots) and name, so that a whole tree can be
// compared and printed at once. The stored postures are left out and need their own check.
std::vector<std::pair<int, std::string>> Shape(const PostureLibrary& lib) {
  std::vector<std::pair<int, std::string>> out;
  for (const auto& [key, e] : lib.entries)
    out.emplace_back(key, std::string(e.level, '.') + e.name);
  return out;
}

TEST(PostureLibraryTree, InsertAndRemoveKeepKeysDenseInTreeOrder) {
  PostureLibrary lib;
  const int a = lib.insert(1, "A");       // 2
  const int b = lib.insert(1, "B");       // 3
  const int a1 = lib.insert(a, "A1");     // 3, B moves to 4
  const int a1x = lib.insert(a1, "A1x");  // 4, B to 5
  const int a2 = lib.insert(a, "A2");     // after A1's block: 5, B to 6
  // b holds the key B had when it was inserted. B itself has moved on to 6 by now, so a key kept
  // across a later insert may name another entry.
  EXPECT_EQ(b, 3);
  EXPECT_EQ(a2, 5);
  using S = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(Shape(lib), (S{{2, ".A"}, {3, "..A1"}, {4, "...A1x"}, {5, "..A2"}, {6, ".B"}}));
  EXPECT_EQ(a1x, 4);
  // The item itself is not counted: below A (2) lie A1, A1x and A2, which makes 3 descendants, but
  // only A1 and A2 are its children.
  EXPECT_EQ(lib.descendants(1), 5);
  EXPECT_EQ(lib.descendants(2), 3);
  EXPECT_EQ(lib.children(2), 2);
  EXPECT_EQ(lib.children(1), 2);
  EXPECT_FALSE(lib.isLeaf(3));
  EXPECT_TRUE(lib.isLeaf(4));
  EXPECT_TRUE(lib.isLeaf(6));
  // The keys run from 2 to 6, so 7 is the first one past the end. 0 can signal failure because it
  // is never the key of an entry.
  EXPECT_EQ(lib.insert(7, "x"), 0);  // no such item

  // The result is the number of entries removed, the whole subtree included. The entries behind
  // close the gap: A2 goes from 5 to 3 and B from 6 to 4.
  EXPECT_EQ(lib.remove(3), 2);  // A1 with A1x
  EXPECT_EQ(Shape(lib), (S{{2, ".A"}, {3, "..A2"}, {4, ".B"}}));
  EXPECT_EQ(lib.remove(4), 1);  // the last one
  EXPECT_EQ(Shape(lib), (S{{2, ".A"}, {3, "..A2"}}));
  EXPECT_EQ(lib.remove(9), 0);
  // Removing the root empties the library and counts only real entries, here A and A2. The root
  // stays a valid item afterwards and is then a leaf.
  EXPECT_EQ(lib.remove(1), 2);
  EXPECT_TRUE(lib.entries.empty());
  EXPECT_TRUE(lib.isLeaf(1));
}

TEST(PostureLibraryTree, CountsLeavesAndStoredPostures) {
  PostureLibrary lib = DriverLibrary();
  // Starting from -1 shows that both results are really written.
  int p = -1, l = -1;
  lib.counts(1, &p, &l);
  EXPECT_EQ(p, 1);
  EXPECT_EQ(l, 2);
  // Counting from Driver gives the same as from the root: its leaves are Pedal and Wheel, and only
  // Pedal has a posture.
  lib.counts(2, &p, &l);
  EXPECT_EQ(p, 1);
  EXPECT_EQ(l, 2);
  // A group's own posture is no leaf's.
  lib.entries[2].posture["GKR-y"] = 1;
  lib.counts(1, &p, &l);
  EXPECT_EQ(p, 1);
}

TEST(PostureLibraryFile, DriverExampleHasTheLayoutByteForByte) {
  // The comparison covers spacing, indentation, attribute order and line ends. Number counts all
  // entries, so the group and the empty Wheel make it 3. An entry with neither values nor children
  // is written as a single closed tag, and values have six decimals.
  const std::string text = NSKorvelMisc::FormatPostureLibrary(DriverLibrary(), FixedHeader());
  EXPECT_EQ(text,
            Lines({"<KORVELModelNode>",
                   "",
                   "<VersionInfoNode PATCHLVL=\"17\" REVISION=\"9\" VERSION=\"3\"/>",
                   "",
                   "<PostureLibrary>",
                   "  <Header>",
                   "  <PostureLibrary Version = \"1\" Revision = \"0\"/>",
                   "   <Korvel Version=\"3\" Revison=\"9\" PatchLevel=\"17\"/>",
                   "    <Author Name=\"tester\"/>",
                   "    <CreationDate Month=\"3\" Day=\"7\" Year=\"2026\" Hour=\"9\" Min=\"05\"/>",
                   "    <System System=\"lab\"/>",
                   "  </Header>",
                   "<Postures Number=\"3\">",
                   "  <PostureInfo Name=\"Driver\">",
                   "  <PostureInfo Name=\"Pedal\">",
                   "    <DOF Name=\"GKR-y\" Value = \"-12.500000\"/>",
                   "    <DOF Name=\"LFIX\" Value = \"800.000000\"/>",
                   "    <DOF Name=\"Translation-z\" Value = \"950.250000\"/>",
                   "  </PostureInfo>",
                   "  <PostureInfo Name=\"Wheel\"/>",
                   "  </PostureInfo>",
                   "</Postures>",
                   "",
                   "</PostureLibrary>",
                   "",
                   "</KORVELModelNode>"}));
}

TEST(PostureLibraryFile, WrittenLibrariesReadBackEqual) {
  korvel_test::TempDir dir;
  // The example, a deeper tree closing several groups at once, a group that
  // holds a posture itself, and names with the XML escapes.
  PostureLibrary deep;
  // k is carried along as the parent of the next insert, giving a chain with keys 2, 3 and 4. Top
  // then goes back to the first level, so three groups have to be closed before it is written.
  int k = deep.insert(1, "L1 & <co>");
  k = deep.insert(k, "L2 \"q\"");
  // An XML reader turns a raw tab or line break in an attribute into a space, so these characters
  // come back only if they were written as character references.
  k = deep.insert(k, "L3\tx\ny\r");
  // Has no exact six-decimal form: it is written as 0.333333, about 3.3e-7 too small. That is why
  // the comparison below allows 5e-7, half a unit of the last decimal.
  deep.entries[k].posture["GHH-x"] = 1.0 / 3.0;
  deep.entries[2].posture["LFIX"] = 5;
  deep.insert(1, "Top");
  const std::vector<PostureLibrary> cases = {DriverLibrary(), deep, PostureLibrary{}};
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string path = dir.path() + "/lib" + std::to_string(i) + ".plb";
    ASSERT_TRUE(NSKorvelMisc::WritePostureLibrary(path, cases[i], FixedHeader()));
    PostureLibrary back;
    // A successful read must replace what the library held. If it added to it, "old" would show up
    // in the shape.
    back.insert(1, "old");
    ASSERT_TRUE(NSKorvelMisc::ReadPostureLibrary(path, &back));
    // Has to stop the test on a difference, because the lookups by key below would otherwise work
    // on entries that do not match.
    ASSERT_EQ(Shape(back), Shape(cases[i]));
    for (const auto& [key, e] : cases[i].entries) {
      // With equal sizes there can be no surplus value. A name that is missing would be created as
      // 0 by the lookup below and then fail against any stored value that is not near 0.
      ASSERT_EQ(back.entries[key].posture.size(), e.posture.size());
      for (const auto& [name, value] : e.posture)
        EXPECT_NEAR(back.entries[key].posture[name], value, 5e-7) << name;
    }
  }
}

// Writing and reading back cannot reveal a mistake that writer and reader share, so an independent
// parser has to accept the file and find the same nesting and values.
TEST(PostureLibraryFile, PythonsXmlReaderReadsTheWrittenFile) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no python3";
  korvel_test::TempDir dir;
  const std::string path = dir.path() + "/driver.plb";
  ASSERT_TRUE(NSKorvelMisc::WritePostureLibrary(path, DriverLibrary(), FixedHeader()));
  const std::string script = dir.path() + "/read.py";
  // The script prints one line per entry with its depth, name and values in file order. An entry
  // without values leaves a blank at the end of its line, which the expected text contains too.
  WriteAll(script,
           "import sys, xml.etree.ElementTree as ET\n"
           "root = ET.parse(sys.argv[1]).getroot()\n"
           "def walk(node, depth):\n"
           "    for e in node.findall('PostureInfo'):\n"
           "        dofs = ','.join('%s=%s' % (d.get('Name'), d.get('Value'))"
           " for d in e.findall('DOF'))\n"
           "        print('%d %s %s' % (depth, e.get('Name'), dofs))\n"
           "        walk(e, depth + 1)\n"
           "walk(root.find('PostureLibrary').find('Postures'), 1)\n");
  std::string out;
  // A file that Python cannot parse ends the script with an exception and so with a status other
  // than 0.
  ASSERT_EQ(korvel_test::RunToolWithOutput({"/usr/bin/python3", script, path}, &out), 0);
  EXPECT_EQ(out,
            "1 Driver \n"
            "2 Pedal GKR-y=-12.500000,LFIX=800.000000,Translation-z=950.250000\n"
            "2 Wheel \n");
}

TEST(PostureLibraryFile, RefusedFilesLeaveTheLibraryUnchanged) {
  korvel_test::TempDir dir;
  const std::string head =
      "<KORVELModelNode><VersionInfoNode PATCHLVL=\"17\" REVISION=\"9\" VERSION=\"3\"/>"
      "<PostureLibrary><Postures>";
  const std::string tail = "</Postures></PostureLibrary></KORVELModelNode>";
  // Builds a chain of entries, each inside the one before. With 256 levels accepted and 257
  // refused, the limit is tested on both sides; the very deep case checks that the refusal also
  // holds far beyond it.
  auto nested = [&](int depth) {
    std::string s = head;
    for (int i = 0; i < depth; ++i) s += "<PostureInfo Name=\"n\">";
    for (int i = 0; i < depth; ++i) s += "</PostureInfo>";
    return s + tail;
  };
  // The last two cases are used again by index after the loop, so a new case must go behind them
  // or the indexes 7 and 8 must be changed.
  struct Case {
    const char* what;
    std::string text;
    bool ok;
  } cases[] = {
      {"256 levels", nested(256), true},
      {"257 levels", nested(257), false},
      {"100000 levels", nested(100000), false},
      {"not XML", "garbage", false},
      {"truncated", head + "<PostureInfo Name=\"a\">", false},
      {"no Postures", "<KORVELModelNode><VersionInfoNode/><PostureLibrary/></KORVELModelNode>",
       false},
      {"entry without name", head + "<PostureInfo/>" + tail, false},
      // A value without a name ends that entry's values, the file still loads.
      {"value without name",
       head +
           "<PostureInfo Name=\"a\"><DOF Name=\"b\" Value=\"2\"/><DOF Value=\"3\"/>"
           "<DOF Name=\"c\" Value=\"4\"/></PostureInfo>" +
           tail,
       true},
      {"later value replaces",
       head +
           "<PostureInfo Name=\"a\"><DOF Name=\"b\" Value=\"2\"/><DOF Name=\"b\" Value=\"7\"/>"
           "</PostureInfo>" +
           tail,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.path() + "/case.plb";
    WriteAll(path, c.text);
    // Filled anew for every case, so that a refused file has something to damage and no case
    // depends on the one before.
    PostureLibrary lib = DriverLibrary();
    EXPECT_EQ(NSKorvelMisc::ReadPostureLibrary(path, &lib), c.ok);
    if (!c.ok) {
      EXPECT_EQ(Shape(lib), Shape(DriverLibrary()));
    }
  }
  PostureLibrary lib;
  WriteAll(dir.path() + "/v.plb", cases[7].text);
  ASSERT_TRUE(NSKorvelMisc::ReadPostureLibrary(dir.path() + "/v.plb", &lib));
  // Key 2 is the first entry of the file. b was read before the nameless value, while c, which
  // follows it, is dropped along with the 3.
  EXPECT_EQ(lib.entries[2].posture, (NSKorvelMisc::PostureValues{{"b", 2}}));
  WriteAll(dir.path() + "/r.plb", cases[8].text);
  ASSERT_TRUE(NSKorvelMisc::ReadPostureLibrary(dir.path() + "/r.plb", &lib));
  // The library still held b = 2 from the previous read, and within this file 2 comes before 7, so
  // the last value has to win.
  EXPECT_EQ(lib.entries[2].posture, (NSKorvelMisc::PostureValues{{"b", 7}}));
  EXPECT_FALSE(NSKorvelMisc::ReadPostureLibrary(dir.path() + "/missing.plb", &lib));
}

TEST(PostureLibraryFile, FailedRenameLeavesTheTargetAndNoTemporaryFile) {
  // A target the new file cannot be renamed onto: a folder with content.
  korvel_test::TempDir dir;
  const std::string target = dir.path() + "/lib.plb";
  // Renaming a file onto a directory fails, so the write gets as far as its last step and fails
  // there.
  ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
  WriteAll(target + "/inside", "kept");
  EXPECT_FALSE(NSKorvelMisc::WritePostureLibrary(target, DriverLibrary(), FixedHeader()));
  EXPECT_EQ(ReadAll(target + "/inside"), "kept");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  // The folder may contain nothing but the target, so a temporary file left beside it after the
  // failed rename would show up here.
  EXPECT_EQ(names, std::vector<std::string>{"lib.plb"});
}

TEST(PostureLibraryFile, FailedWriteKeepsThePreviousFile) {
  korvel_test::TempDir dir;
  const std::string sub = dir.path() + "/ro";
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  const std::string path = sub + "/keep.plb";
  WriteAll(path, "previous");
  // Without write permission on the folder no file can be created in it or renamed. The
  // permissions of keep.plb itself are not touched, so this does not by itself stop a writer that
  // overwrites the file in place.
  ASSERT_EQ(chmod(sub.c_str(), 0555), 0);
  if (access(sub.c_str(), W_OK) == 0) {  // root writes anyway
    chmod(sub.c_str(), 0755);
    GTEST_SKIP() << "the folder stays writable";
  }
  EXPECT_FALSE(NSKorvelMisc::WritePostureLibrary(path, DriverLibrary(), FixedHeader()));
  // Deleting the file inside needs write permission on the folder, so the mode is put back before
  // the temporary folder goes away. The skip above does the same.
  chmod(sub.c_str(), 0755);
  EXPECT_EQ(ReadAll(path), "previous");
}

class PostureLibraryManikin : public kvs_test::KvsSession {
 protected:
  // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
  // allow. A test therefore still runs after a failed Create, with an id that is not valid.
  PostureLibraryManikin() : id_(Create("Man")) { EXPECT_GT(id_, 0); }
  long Joint(const char* name) {
    long id = -1;
    EXPECT_EQ(KVS_MapName2Id(id_, MPM_JOINT, name, &id), KVSERR_OK);
    return id;
  }
  long id_;
};

// Names the kernel does not know are passed over without an error: NOSUCH-x changes neither the
// result nor the captured posture.
TEST_F(PostureLibraryManikin, ApplySetsJointsLineOfVisionAndPelvisAsStored) {
  NSKorvelMisc::PostureValues posture = {
      {"GKNR-y", 30},        {"GHH-x", 4},           {"GHH-z", -7},          {"LFIX", 640},
      {"Translation-x", 10}, {"Translation-y", -20}, {"Translation-z", 900}, {"NOSUCH-x", 1},
  };
  // Starts as a non-null pointer, so the check for null proves that success resets it.
  const char* failed = "x";
  ASSERT_EQ(NSKorvelMisc::ApplyPosture(id_, posture, &failed), 0);
  EXPECT_EQ(failed, nullptr);
  t3DAngle a{};
  ASSERT_EQ(KVS_GetJointAngles(id_, Joint("GKNR"), &a), KVSERR_OK);
  // The index follows the suffix of the name: -x is 0, -y is 1 and -z is 2.
  EXPECT_NEAR(a[1], 30, 1e-9);
  ASSERT_EQ(KVS_GetJointAngles(id_, Joint("GHH"), &a), KVSERR_OK);
  EXPECT_NEAR(a[0], 4, 1e-9);
  EXPECT_NEAR(a[1], 0, 1e-9);  // not stored: 0
  EXPECT_NEAR(a[2], -7, 1e-9);
  tEyeCoordInfo eye{};
  ASSERT_EQ(KVS_GetCurEyeCoordInfo(id_, &eye), KVSERR_OK);
  // LFIX is the length of the line of vision, so it is checked as the distance from the eye to the
  // fixation point.
  EXPECT_NEAR(std::hypot(eye.fixation.x - eye.eye.x, eye.fixation.y - eye.eye.y,
                         eye.fixation.z - eye.eye.z),
              640, 1e-6);
  long ghz = -1;
  ASSERT_EQ(KVS_MapName2Id(id_, MPM_BODYPOINT, "GHZ", &ghz), KVSERR_OK);
  t3DPoint at{};
  ASSERT_EQ(KVS_GetBodyPointCoords(id_, ghz, &at), KVSERR_OK);
  // The Translation values place the pelvis in space, and the body point GHZ has to lie exactly
  // there.
  EXPECT_NEAR(at.x, 10, 1e-6);
  EXPECT_NEAR(at.y, -20, 1e-6);
  EXPECT_NEAR(at.z, 900, 1e-6);

  // Captured again, the stored values come back; every joint's present
  // degrees of freedom are there.
  NSKorvelMisc::PostureValues captured;
  ASSERT_EQ(NSKorvelMisc::CapturePosture(id_, &captured, &failed), 0);
  EXPECT_NEAR(captured.at("GKNR-y"), 30, 1e-9);
  EXPECT_NEAR(captured.at("GHH-z"), -7, 1e-9);
  EXPECT_NEAR(captured.at("LFIX"), 640, 1e-6);
  EXPECT_NEAR(captured.at("Translation-z"), 900, 1e-6);
  EXPECT_EQ(captured.count("NOSUCH-x"), 0u);
  tJointAngleList list{};
  ASSERT_EQ(KVS_GetJointAngleList(id_, &list), KVSERR_OK);
  size_t dofs = 0;
  for (int i = 0; i < list.count; ++i) {
    t3DDof dof{};
    KVS_GetJointAngleLimits(id_, list.ids[i], &dof);
    // Only existing degrees of freedom are captured, so a joint that has just one of its three
    // axes adds 1 here.
    dofs += static_cast<size_t>(dof.dofExists[0] + dof.dofExists[1] + dof.dofExists[2]);
  }
  tListObject object{};
  // DestroyListObjectCont takes a list object, so the joint list is put into one to be freed. This
  // has to follow the loop, which still reads the ids.
  object.joints = list;
  DestroyListObjectCont(&object, LT_JOINTS);
  // The four further values are LFIX and the three Translation components.
  EXPECT_EQ(captured.size(), dofs + 4);
}

TEST_F(PostureLibraryManikin, FailuresNameTheKernelCall) {
  const char* failed = nullptr;
  t3DAngle before{};
  ASSERT_EQ(KVS_GetJointAngles(id_, Joint("GKNR"), &before), KVSERR_OK);
  // A refused line of vision stops before any joint moves.
  EXPECT_EQ(NSKorvelMisc::ApplyPosture(id_, {{"GKNR-y", 45}, {"LFIX", -5}}, &failed), 1);
  EXPECT_STREQ(failed, "KVS_SetLineOfVisionLength");
  t3DAngle after{};
  ASSERT_EQ(KVS_GetJointAngles(id_, Joint("GKNR"), &after), KVSERR_OK);
  // Compared exactly: the joint must not have moved at all, although the posture lists its angle
  // before the refused length.
  EXPECT_EQ(after[1], before[1]);
  // Filled beforehand to show that a failed capture leaves the caller's values as they were
  // instead of clearing them.
  NSKorvelMisc::PostureValues kept = {{"a", 1}};
  EXPECT_EQ(NSKorvelMisc::CapturePosture(-7, &kept, &failed), 1);
  EXPECT_STREQ(failed, "KVS_GetJointAngleList");
  EXPECT_EQ(kept, (NSKorvelMisc::PostureValues{{"a", 1}}));
}

}  // namespace KORVEL_UNITY_ID
