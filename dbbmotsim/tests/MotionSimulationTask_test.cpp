// Task documents: what an independent XML reader (Python's xml.etree) sees
// in a saved task, documents written by it read back, the refusals with
// their result codes, the text form, and a failed save that keeps the
// previous file.
#include "dbbmotsim/MotionSimulationTask.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using NSAnimCore::MotionSimulationTask;

// Given as an absolute path, so the tests don't depend on PATH; a machine without an interpreter
// there fails the ASSERTs on the tool's exit status.
const char* const kPython = "/usr/bin/python3";

// Prints every element of the document as "tag attr=value ..." (attributes
// sorted by name: their order carries no meaning in XML), one line each, in
// document order.
const char* const kDumpScript = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for e in root.iter():
    print(' '.join([e.tag] + ['%s=%s' % kv for kv in sorted(e.attrib.items())]))
)";

// getline drops the newline and gives no extra entry after a final one, so "a\nb\n" yields two
// lines. The line counts asserted in the tests rest on this.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// gtest builds a new fixture object for each test, so temp_ is not shared between tests and file
// names may repeat from one test to another.
class TaskDocument : public ::testing::Test {
 protected:
  // The data is chosen to show the document's rules: keys go in out of order, one key appears
  // twice, one value needs XML escaping, and there is one active and one inactive restriction. The
  // expected line counts, positions and texts in several tests follow from these entries, so a
  // change here means changing them too.
  static MotionSimulationTask Sample() {
    MotionSimulationTask t;
    t.action = "Entry";
    t.strategy = "Left leg first";
    t.subStrategies.emplace("Hand", "Right");
    t.subStrategies.emplace("Foot", "Both");
    // "Left" sorts before "Right" but is inserted after it. A writer that ordered equal keys by
    // value would swap the two and be noticed.
    t.subStrategies.emplace("Hand", "Left");
    t.environment.emplace("Seat", "SEAT_1");
    t.environment.emplace("Door", "DOOR & <frame>");
    t.restrictions.emplace("Grip", std::make_pair("HANDLE", true));
    t.restrictions.emplace("Fix", std::make_pair("PHPT", false));
    return t;
  }
  korvel_test::TempDir temp_;
};

TEST_F(TaskDocument, SavedTaskReadsInTableOrderWithAnIndependentReader) {
  // Set before save(), because the System element is expected to carry this value. The object
  // needs a name: an unnamed temporary would be destroyed at the end of the statement.
  korvel_test::ScopedEnv system("SYSTEM", std::string("build-host-7"));
  const std::string path = temp_.file("task.xml");
  ASSERT_EQ(Sample().save(path), MotionSimulationTask::OK);
  std::string out;
  // With "-c", sys.argv[0] is "-c" itself, so the path arrives as argv[1]. Exit status 0 also
  // proves the file well-formed, since ET.parse raises on a malformed one.
  ASSERT_EQ(korvel_test::RunToolWithOutput({kPython, "-c", kDumpScript, path}, &out), 0);
  const std::vector<std::string> lines = Lines(out);
  // Nine elements run from the root to Strategy, then come three containers with 3, 2 and 2
  // entries: 9 + 4 + 3 + 3 = 19. ASSERT is needed because the checks below index up to lines[18].
  ASSERT_EQ(lines.size(), 19u) << out;
  EXPECT_EQ(lines[0], "KORVELMotionSimulationTask");
  EXPECT_EQ(lines[1], "FileInfo");
  EXPECT_EQ(lines[2], "VersionInfo Revision=0 Version=1");
  EXPECT_EQ(lines[3], "Korvel Patchlevel=17 Revision=9 Version=3");
  // rfind with start position 0 can match only at the beginning, which makes it a prefix test. The
  // author is not fixed by the test, so only a non-empty name is required.
  EXPECT_EQ(lines[4].rfind("Author Name=", 0), 0u);
  EXPECT_GT(lines[4].size(), std::string("Author Name=").size());
  // "%d/%d/%d, %d:%02d": month, day, year, hour, minutes.
  EXPECT_TRUE(lines[5].rfind("Date Date=", 0) == 0 && lines[5].find(", ") != std::string::npos)
      << lines[5];
  // sscanf returns the number of converted fields, so 5 means the whole pattern matched. A padded
  // minute is no problem: "9:05" gives 9 and 5.
  int month = 0, day = 0, year = 0, hour = 0, minute = 0;
  ASSERT_EQ(std::sscanf(lines[5].c_str(), "Date Date=%d/%d/%d, %d:%d", &month, &day, &year, &hour,
                        &minute),
            5);
  // A year still counted from 1900, as struct tm holds it, would have three digits and fail the
  // lower bound.
  EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 2000);
  EXPECT_EQ(lines[6], "System System=build-host-7");
  EXPECT_EQ(lines[7], "Action Name=Entry");
  EXPECT_EQ(lines[8], "Strategy Name=Left leg first");
  EXPECT_EQ(lines[9], "SubStrategies");
  // Key order, equal keys in insertion order.
  EXPECT_EQ(lines[10], "SubStrategy SelectedName=Both Type=Foot");
  EXPECT_EQ(lines[11], "SubStrategy SelectedName=Right Type=Hand");
  EXPECT_EQ(lines[12], "SubStrategy SelectedName=Left Type=Hand");
  EXPECT_EQ(lines[13], "EnvironmentGeometry");
  // The dump shows the value after Python has resolved the entities, so this checks the escaping:
  // a raw "<" in the attribute would already have failed the parse.
  EXPECT_EQ(lines[14], "Geometry ObjectName=Door SelectedObject=DOOR & <frame>");
  EXPECT_EQ(lines[15], "Geometry ObjectName=Seat SelectedObject=SEAT_1");
  EXPECT_EQ(lines[16], "Restrictions");
  EXPECT_EQ(lines[17], "Restriction Active=0 Name=Fix SelectedObject=PHPT");
  EXPECT_EQ(lines[18], "Restriction Active=1 Name=Grip SelectedObject=HANDLE");

  // And back: the same entries.
  MotionSimulationTask back;
  ASSERT_EQ(back.load(path), MotionSimulationTask::OK);
  const MotionSimulationTask sample = Sample();
  EXPECT_EQ(back.action, sample.action);
  EXPECT_EQ(back.strategy, sample.strategy);
  // The comparison goes entry by entry in order, so it also checks that "Right" still precedes
  // "Left" under the repeated key after loading.
  EXPECT_EQ(back.subStrategies, sample.subStrategies);
  EXPECT_EQ(back.environment, sample.environment);
  EXPECT_EQ(back.restrictions, sample.restrictions);
}

TEST_F(TaskDocument, UnsetSystemAndAnEmptyTaskRoundTrip) {
  // nullopt stands for a variable that is not set at all; the document then carries the
  // placeholder "[unknown]".
  korvel_test::ScopedEnv system("SYSTEM", std::nullopt);
  const std::string path = temp_.file("empty.xml");
  ASSERT_EQ(MotionSimulationTask().save(path), MotionSimulationTask::OK);
  std::string out;
  ASSERT_EQ(korvel_test::RunToolWithOutput({kPython, "-c", kDumpScript, path}, &out), 0);
  const std::vector<std::string> lines = Lines(out);
  // The same nine leading elements plus the three containers, now without entries. The containers
  // must be written even when empty, because load() answers MISSING_ELEMENT when Restrictions is
  // absent.
  ASSERT_EQ(lines.size(), 12u) << out;
  EXPECT_EQ(lines[6], "System System=[unknown]");
  EXPECT_EQ(lines[7], "Action Name=");
  EXPECT_EQ(lines[9], "SubStrategies");
  EXPECT_EQ(lines[10], "EnvironmentGeometry");
  EXPECT_EQ(lines[11], "Restrictions");
  MotionSimulationTask back;
  ASSERT_EQ(back.load(path), MotionSimulationTask::OK);
  EXPECT_TRUE(back.action.empty() && back.subStrategies.empty() && back.environment.empty() &&
              back.restrictions.empty());
}

// A document that Python writes with the given version, entries in shuffled
// order, repeated types and an Active of 5, optionally without Restrictions.
std::string WriteWithPython(const std::string& path, const std::string& version,
                            bool withRestrictions) {
  // FileInfo holds just VersionInfo here, without the author, date, system and Korvel elements
  // that save() writes, so load() has to manage without them. Path, version and the switch come in
  // through argv, which avoids quoting them into the script.
  const std::string script = R"(
import sys, xml.etree.ElementTree as ET
path, version, restr = sys.argv[1], sys.argv[2], sys.argv[3] == '1'
root = ET.Element('KORVELMotionSimulationTask')
info = ET.SubElement(root, 'FileInfo')
ET.SubElement(info, 'VersionInfo', Version=version, Revision='0')
ET.SubElement(root, 'Action', Name='Reach')
ET.SubElement(root, 'Strategy', Name='One hand')
subs = ET.SubElement(root, 'SubStrategies')
for t, n in [('Zeta', 'z1'), ('Alpha', 'a1'), ('Zeta', 'z2'), ('Mid', 'm')]:
    ET.SubElement(subs, 'SubStrategy', Type=t, SelectedName=n)
env = ET.SubElement(root, 'EnvironmentGeometry')
for o, s in [('Shelf', 'SHELF_2'), ('Box', 'BOX')]:
    ET.SubElement(env, 'Geometry', ObjectName=o, SelectedObject=s)
if restr:
    r = ET.SubElement(root, 'Restrictions')
    for n, s, a in [('Target', 'BOX', '5'), ('Fix', 'PFSL', '0'), ('Target', 'SHELF_2', '1')]:
        ET.SubElement(r, 'Restriction', Name=n, SelectedObject=s, Active=a)
ET.ElementTree(root).write(path, xml_declaration=True, encoding='UTF-8')
)";
  // The result is the exit status as text, hence the callers' comparison with "0"; the document
  // itself is left at path.
  return std::to_string(
      korvel_test::RunTool({kPython, "-c", script, path, version, withRestrictions ? "1" : "0"}));
}

TEST_F(TaskDocument, DocumentsOfAnotherWriterLoadSortedWithDuplicatesKept) {
  const std::string path = temp_.file("python.xml");
  ASSERT_EQ(WriteWithPython(path, "1", true), "0");
  MotionSimulationTask t;
  ASSERT_EQ(t.load(path), MotionSimulationTask::OK);
  EXPECT_EQ(t.action, "Reach");
  // Copied into a vector so that the comparison covers the order: keys sorted, and z1 before z2 as
  // in the document.
  const std::vector<std::pair<std::string, std::string>> subs(t.subStrategies.begin(),
                                                              t.subStrategies.end());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Alpha", "a1"}, {"Mid", "m"}, {"Zeta", "z1"}, {"Zeta", "z2"}};
  EXPECT_EQ(subs, expected);
  EXPECT_EQ(t.environment.begin()->first, "Box");
  // Both "Target" entries must survive. The iterator below is dereferenced at three positions, so
  // a smaller count has to stop the test here.
  ASSERT_EQ(t.restrictions.size(), 3u);
  auto r = t.restrictions.begin();
  EXPECT_EQ(r->first, "Fix");
  EXPECT_FALSE(r->second.second);
  ++r;
  EXPECT_EQ(r->second.first, "BOX");
  EXPECT_TRUE(r->second.second);  // "5" is active
  ++r;
  EXPECT_EQ(r->second.first, "SHELF_2");

  // Saved again, the 5 is written as 1.
  const std::string again = temp_.file("again.xml");
  ASSERT_EQ(t.save(again), MotionSimulationTask::OK);
  std::string out;
  ASSERT_EQ(korvel_test::RunToolWithOutput({kPython, "-c", kDumpScript, again}, &out), 0);
  EXPECT_NE(out.find("Restriction Active=1 Name=Target SelectedObject=BOX"), std::string::npos)
      << out;
}

TEST_F(TaskDocument, RefusalsGiveTheirCodes) {
  // Another version: 4, nothing read.
  const std::string v2 = temp_.file("v2.xml");
  ASSERT_EQ(WriteWithPython(v2, "2", true), "0");
  MotionSimulationTask t2;
  EXPECT_EQ(t2.load(v2), MotionSimulationTask::WRONG_VERSION);
  // The file does contain an action and sub-strategies, so empty members show that the version is
  // checked before any content is taken over.
  EXPECT_TRUE(t2.action.empty() && t2.subStrategies.empty());

  // No Restrictions: 3, what came before stays.
  const std::string norestr = temp_.file("norestr.xml");
  ASSERT_EQ(WriteWithPython(norestr, "1", false), "0");
  MotionSimulationTask t3;
  // load() fills the object as it goes and does not roll back. After this code a caller holds a
  // partly filled task, not its former state.
  EXPECT_EQ(t3.load(norestr), MotionSimulationTask::MISSING_ELEMENT);
  EXPECT_EQ(t3.action, "Reach");
  EXPECT_EQ(t3.strategy, "One hand");
  EXPECT_EQ(t3.subStrategies.size(), 4u);
  EXPECT_EQ(t3.environment.size(), 2u);
  EXPECT_TRUE(t3.restrictions.empty());

  // The fourth case has the right version but no Revision: a missing attribute gives the same code
  // as a missing element.
  const struct {
    const char* text;
    MotionSimulationTask::Errorcode code;
  } cases[] = {
      {"<KORVELMotionSimulationTask><FileInfo>", MotionSimulationTask::PARSE_ERRORS},
      {"not xml at all", MotionSimulationTask::PARSE_ERRORS},
      {"<KORVELMotionSimulationTask/>", MotionSimulationTask::MISSING_ELEMENT},
      {"<KORVELMotionSimulationTask><FileInfo><VersionInfo Version=\"1\"/></FileInfo>"
       "</KORVELMotionSimulationTask>",
       MotionSimulationTask::MISSING_ELEMENT},
      // An external entity is never fetched: the reference is an error.
      {"<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<KORVELMotionSimulationTask><FileInfo><VersionInfo Version=\"1\" Revision=\"0\"/>"
       "</FileInfo><Action Name=\"&x;\"/><Strategy Name=\"s\"/><SubStrategies/>"
       "<EnvironmentGeometry/><Restrictions/></KORVELMotionSimulationTask>",
       MotionSimulationTask::PARSE_ERRORS},
  };
  for (const auto& c : cases) {
    const std::string path = temp_.write("case.xml", c.text);
    // A new task for each case, so that an action left by an earlier one cannot hide or fake a
    // result.
    MotionSimulationTask t;
    EXPECT_EQ(t.load(path), c.code) << c.text;
    EXPECT_TRUE(t.action.empty());
  }
  MotionSimulationTask missing;
  // A file that cannot be opened has a different code from one that opens but is malformed, which
  // gives PARSE_ERRORS.
  EXPECT_EQ(missing.load(temp_.file("no-such-file.xml")), MotionSimulationTask::XML_EXCEPTION);
}

TEST_F(TaskDocument, TextFormLineByLine) {
  std::ostringstream out;
  out << Sample();
  // Comparing the whole string also fixes the indentation and the final newline. Unlike in the
  // XML, markup characters appear unescaped, and the flag prints as 0 or 1.
  EXPECT_EQ(out.str(),
            "Motion Simulation Task:\n"
            "Action: 'Entry'\n"
            "Strategy: 'Left leg first'\n"
            "SubStrategies:\n"
            "   'Foot' -> 'Both'\n"
            "   'Hand' -> 'Right'\n"
            "   'Hand' -> 'Left'\n"
            "geometries:\n"
            "   'Door' -> 'DOOR & <frame>'\n"
            "   'Seat' -> 'SEAT_1'\n"
            "restrictions:\n"
            "   'Fix' -> 'PHPT', active: 0\n"
            "   'Grip' -> 'HANDLE', active: 1\n");
}

TEST_F(TaskDocument, FailedSaveKeepsThePreviousFile) {
  // A path in a missing directory fails.
  EXPECT_EQ(Sample().save(temp_.file("missing/dir/task.xml")), MotionSimulationTask::XML_EXCEPTION);
  // A target that is a directory cannot be replaced: the directory stays.
  const std::string asDir = temp_.file("dir.xml");
  ASSERT_EQ(mkdir(asDir.c_str(), 0755), 0);
  EXPECT_EQ(Sample().save(asDir), MotionSimulationTask::XML_EXCEPTION);
  struct stat st {};
  ASSERT_EQ(stat(asDir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // No temporary file can be made beside the target (its name would be
  // too long): the save fails and the previous file stays as it was.
  const std::string longName = temp_.write(std::string(250, 'n') + ".xml", "previous");
  // The name has 250 + 4 = 254 characters, just under the usual limit of 255, so the target itself
  // can exist while a longer sibling name cannot.
  EXPECT_EQ(Sample().save(longName), MotionSimulationTask::XML_EXCEPTION);
  EXPECT_EQ(korvel_test::TempDir::read(longName), "previous");
  // A successful save replaces it whole.
  const std::string path = temp_.write("task.xml", "previous");
  ASSERT_EQ(Sample().save(path), MotionSimulationTask::OK);
  MotionSimulationTask back;
  // "previous" is not XML, so a load that succeeds shows that nothing of the old content is left.
  EXPECT_EQ(back.load(path), MotionSimulationTask::OK);
  EXPECT_EQ(back.action, "Entry");
}

// Every text the document holds reads back up to the reader's length (blanks,
// markup characters, empty texts included); one longer is refused on save
// with its code, the previous file kept, instead of a file that loads empty.
TEST_F(TaskDocument, TextsUpToTheReadersLengthRoundTripAndLongerAreRefused) {
  // Plain ASCII, so characters and bytes count the same; the second string is exactly one over the
  // limit.
  const std::string longest(MotionSimulationTask::kMaxText, 'x');
  const std::string longer = longest + "y";
  MotionSimulationTask full;
  full.action = longest;
  full.strategy = "";
  full.subStrategies.emplace("A type", longest);
  // Here the key is at the limit and the value empty, the reverse of the usual long value, so both
  // attributes are tried at an extreme.
  full.environment.emplace(longest, "");
  full.restrictions.emplace("R <&>", std::make_pair(longest, true));
  const std::string path = temp_.file("full.xml");
  ASSERT_EQ(full.save(path), MotionSimulationTask::OK);
  MotionSimulationTask back;
  ASSERT_EQ(back.load(path), MotionSimulationTask::OK);
  EXPECT_EQ(back.action, full.action);
  EXPECT_EQ(back.strategy, full.strategy);
  EXPECT_EQ(back.subStrategies, full.subStrategies);
  EXPECT_EQ(back.environment, full.environment);
  EXPECT_EQ(back.restrictions, full.restrictions);

  // Each entry puts the overlong text in one place, sometimes as a key and sometimes as a value.
  // The lambdas capture nothing and therefore convert to plain function pointers.
  const struct {
    const char* what;
    void (*spoil)(MotionSimulationTask&, const std::string&);
  } cases[] = {
      {"action", [](MotionSimulationTask& t, const std::string& s) { t.action = s; }},
      {"strategy", [](MotionSimulationTask& t, const std::string& s) { t.strategy = s; }},
      {"sub-strategy",
       [](MotionSimulationTask& t, const std::string& s) { t.subStrategies.emplace("H", s); }},
      {"geometry role",
       [](MotionSimulationTask& t, const std::string& s) { t.environment.emplace(s, "G"); }},
      {"restriction object",
       [](MotionSimulationTask& t, const std::string& s) {
         t.restrictions.emplace("R", std::make_pair(s, false));
       }},
  };
  for (const auto& c : cases) {
    // Starting from the valid sample leaves the one spoiled text as the only reason for a refusal.
    MotionSimulationTask t = Sample();
    c.spoil(t, longer);
    const std::string kept = temp_.write("kept.xml", "previous");
    EXPECT_EQ(t.save(kept), MotionSimulationTask::TEXT_TOO_LONG) << c.what;
    // The length must be refused before the target is replaced; the code alone would not show that
    // the old file survived.
    EXPECT_EQ(korvel_test::TempDir::read(kept), "previous") << c.what;
  }
}

}  // namespace KORVEL_UNITY_ID
