// External program actions on the program's dialog, with the probe program
// smc_probe: the action file, the command line and the argument vector, the
// run (working directory, protocol file, PATH and the action's variables
// restored), values that a shell would have interpreted, the exit-code
// message, the failures that leave the environment and the directory as
// they were, the parameter rows and the two file selections.
#include "app/scene/softwaremodulecall.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/shell_fixture.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

const std::string kProbe = std::string(KORVEL_BIN_DIR) + "/smc_probe";

// A file that cannot be opened gives an empty string, so a missing protocol file shows up in the
// checks on its lines.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A newline at the end of the text adds no empty last line: "a\nb\n" gives two lines, which the
// exact line counts in the tests rely on.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string l; std::getline(s, l);) lines.push_back(l);
  return lines;
}

// An unset variable gets a text of its own, so that it can be told from one that is set but empty.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "<unset>";
}

// An action file of the model-file format holding the actions given.
std::string ActionFile(const std::string& actions) {
  // The version element is part of the frame because SMC_LoadActions answers 10100 without it.
  return "<KORVELModelNode>\n  <VersionInfoNode PATCHLVL=\"0\" REVISION=\"0\" VERSION=\"1\"/>\n"
         "  <SoftwareModuleCall>\n    <Actions>\n" +
         actions + "    </Actions>\n  </SoftwareModuleCall>\n</KORVELModelNode>\n";
}

// Plays the user of the window: fields are filled through their paths, file selections are
// answered with choose_, message boxes with press_, and the message texts collect in messages_.
// The usual order in a test is Load, Type or TypeRow, KV_SoftwareModuleCallUpdate, then
// KV_SoftwareModuleCallStart.
class SoftwareModuleCallTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    // The action list outlives a test, and KV_SoftwareModuleCallInit keeps a list that is already
    // there. Without the reset a test would work on the actions of the one before.
    KV_SoftwareModuleCallReset();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    cwd_ = cwd;
    // Two kinds of box arrive here. The file selection is cancelled when choose_ is empty and
    // otherwise gets the path typed and confirmed; any other box is taken as a message, recorded,
    // and answered with the button whose label is press_.
    answer_ = [this](DM_ID box) {
      if (box == Id("W_KV_FileSelect")) {
        if (choose_.empty()) {
          DM_QueueEvent(DM_PathToID(box, "PB_Cancel"), DM_EV_select, 0);
          return;
        }
        BdmSetString(DM_PathToID(box, "ET_Path"), DMA_content, 0, choose_.c_str());
        DM_QueueEvent(DM_PathToID(box, "PB_Ok"), DM_EV_select, 0);
        return;
      }
      // The texts of all static children are joined, so a test can look for a phrase without
      // knowing which child shows it.
      std::string text;
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      messages_.push_back(text);
      // A button is pressed only if it exists, is visible and carries exactly the wanted label;
      // with an empty press_ the loop does not run.
      for (int k = 1; k <= 5 && !press_.empty(); ++k) {
        DM_ID b = DM_PathToID(box, ("PB_Button" + std::to_string(k)).c_str());
        if (b && BdmGetBoolean(b, DMA_visible, 0) && BdmGetStringEx(b, DMA_text, 0, 0) == press_)
          DM_QueueEvent(b, DM_EV_select, 0);
      }
    };
  }
  void TearDown() override {
    KV_SoftwareModuleCallReset();
    // Later tests depend on the process directory, so a failed return is reported here. It also
    // happens before dir_ is destroyed, in case a run left the process inside it.
    if (chdir(cwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << cwd_;
    ShellTest::TearDown();
  }

  // Loads the file into the list and shows it as the window would.
  void Load(const std::string& actions) {
    // KORVEL_RT points to the temporary directory only until Load returns. That is enough, since
    // Init reads the file here and the list is kept afterwards.
    korvel_test::ScopedEnv rt("KORVEL_RT", dir_.path());
    std::filesystem::create_directories(dir_.path() + "/softwaremodulecall");
    dir_.write("softwaremodulecall/DefaultConfig.xml", ActionFile(actions));
    ASSERT_EQ(KV_SoftwareModuleCallInit(), 0);
  }
  // A copy of the probe under a directory with a blank.
  std::string ProbeCopy(const std::string& name = "run tool") {
    // Both the directory and the default file name contain a blank, so a path that is split at
    // blanks somewhere on the way would not start the probe.
    const std::string dir = dir_.path() + "/My Tool";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name;
    std::filesystem::copy_file(kProbe, path, std::filesystem::copy_options::overwrite_existing);
    chmod(path.c_str(), 0755);
    return path;
  }
  DM_ID Field(const char* path) {
    return Id((std::string("W_KV_SoftwareModuleCall.") + path).c_str());
  }
  // Writes just the field's content. The tests call KV_SoftwareModuleCallUpdate afterwards to have
  // the typed values taken over.
  void Type(const char* path, const std::string& value) {
    BdmSetString(Field(path), DMA_content, 0, value.c_str());
  }
  // The window's parameter rows, in order.
  std::vector<DM_ID> Rows() {
    // A row is recognised by the kind in its user data; other children of the group box are passed
    // over. The ids belong to the rows now shown and are no longer valid once another action is
    // chosen.
    std::vector<DM_ID> rows;
    DM_ID w = Id("W_KV_SoftwareModuleCall.GB_Parameters");
    const int count = BdmGetInteger(w, DMA_childcount, 0);
    for (int k = 1; k <= count; ++k) {
      DM_ID c = BdmGetObject(w, DMA_child, static_cast<DM_UInt>(k));
      const std::string kind = BdmGetStringEx(c, DMA_userdata, 0, 0);
      if (kind == "Argument" || kind == "Directory" || kind == "EnvVariable") rows.push_back(c);
    }
    return rows;
  }
  // k counts from 0 across arguments and variables alike. The assertion leaves only this helper,
  // before rows[k] would be read past the end.
  void TypeRow(std::size_t k, const std::string& value) {
    std::vector<DM_ID> rows = Rows();
    ASSERT_LT(k, rows.size());
    BdmSetString(DM_PathToID(rows[k], "ET_Value"), DMA_content, 0, value.c_str());
  }
  std::string CommandLine() {
    return BdmGetStringEx(Field("GB_CommandLine.ET_Value"), DMA_content, 0, 0);
  }
  std::string Cwd() {
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? cwd : "";
  }

  korvel_test::TempDir dir_;
  std::string cwd_, press_, choose_;
  std::vector<std::string> messages_;
};

// Follows one action from the window to the protocol file. The first argument row stays empty on
// purpose: it adds no word, neither to the command line nor to what the program receives.
TEST_F(SoftwareModuleCallTest, TheExampleRunsWithItsWordsPathAndProtocol) {
  const std::string exe = ProbeCopy();
  Load("<Action Name=\"Tool\" ExecutableFilename=\"" + exe +
       "\" GeneralOptions=\"-b --env PATH\" OKReturnCode=\"0\">"
       "<Arguments><Argument Name=\"First\" Type=\"TEXT\"/><Argument Name=\"Second\" "
       "Type=\"TEXT\"/></Arguments></Action>\n");
  const std::string work = dir_.path() + "/work";
  std::filesystem::create_directories(work);
  Type("GB_WorkingDirectory.ET_Value", work);
  Type("GB_ProtocolFile.ET_Value", "out.log");
  TypeRow(1, "in.dat");
  ASSERT_EQ(KV_SoftwareModuleCallUpdate(), 0);
  // The program appears by file name alone, without its directory, and in quotes because of the
  // blank. The protocol file follows as a redirection.
  EXPECT_EQ(CommandLine(), "\"run tool\" -b --env PATH in.dat > out.log");
  // Taken before the start, as the reference both for the PATH seen during the run and for the one
  // restored afterwards.
  const std::string path = Env("PATH");
  ASSERT_EQ(KV_SoftwareModuleCallStart(), 0);
  const std::vector<std::string> out = Lines(Slurp(work + "/out.log"));
  // The probe does not report "--env PATH" as arguments but answers it with an "env:" line. That
  // leaves two arguments, the directory and the variable: four lines.
  ASSERT_EQ(out.size(), 4u) << Slurp(work + "/out.log");
  EXPECT_EQ(out[0], "arg=-b");
  EXPECT_EQ(out[1], "arg=in.dat");
  EXPECT_EQ(out[2], "cwd=" + work);
  // During the run the program's directory is appended to PATH, after the existing entries and
  // with its final slash.
  EXPECT_EQ(out[3], "env:PATH=" + path + ":" + dir_.path() + "/My Tool/");
  // Afterwards: PATH and the directory as before, no message (exit 0 is
  // the configured success).
  EXPECT_EQ(Env("PATH"), path);
  EXPECT_EQ(Cwd(), cwd_);
  EXPECT_TRUE(messages_.empty());
}

// The values contain characters that a shell would act on. Each has to arrive unchanged as one
// argument, with its blanks and quotes, and no command in it may run.
TEST_F(SoftwareModuleCallTest, TypedValuesReachTheProgramAsSingleWords) {
  const std::string exe = ProbeCopy();
  Load("<Action Name=\"Tool\" ExecutableFilename=\"" + exe +
       "\" GeneralOptions=\"&quot;two words&quot; -x\" OKReturnCode=\"0\"><Arguments>"
       "<Argument Name=\"A\" Type=\"TEXT\"/><Argument Name=\"B\" Type=\"TEXT\"/>"
       "<Argument Name=\"C\" Type=\"TEXT\"/><Argument Name=\"D\" Type=\"TEXT\"/>"
       "</Arguments></Action>\n");
  Type("GB_WorkingDirectory.ET_Value", dir_.path());
  Type("GB_ProtocolFile.ET_Value", "p.log");
  // Three of the values would create the file X, Y or Z if a shell read them; the fourth has both
  // kinds of quote, which quoting by hand easily breaks.
  const std::vector<std::string> values = {"; touch X", "$(touch Y)", "it's \"quoted\"",
                                           "a b | touch Z"};
  for (std::size_t k = 0; k < values.size(); ++k) TypeRow(k, values[k]);
  ASSERT_EQ(KV_SoftwareModuleCallUpdate(), 0);
  ASSERT_EQ(KV_SoftwareModuleCallStart(), 0);
  const std::vector<std::string> out = Lines(Slurp(dir_.path() + "/p.log"));
  // Two words from the general options and four typed values make the six lines needed before
  // out[k + 2] may be read. The quotes in the options group "two words" into a single word and are
  // dropped.
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out[0], "arg=two words");
  EXPECT_EQ(out[1], "arg=-x");
  for (std::size_t k = 0; k < values.size(); ++k) EXPECT_EQ(out[k + 2], "arg=" + values[k]);
  // A relative touch would write to the directory of the run or to the one the test started in, so
  // both are searched.
  for (const char* f : {"X", "Y", "Z"}) {
    EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/" + f)) << f;
    EXPECT_FALSE(std::filesystem::exists(cwd_ + "/" + f)) << f;
  }
}

TEST_F(SoftwareModuleCallTest, VariablesAreSetForTheRunOnly) {
  const std::string exe = ProbeCopy();
  Load("<Action Name=\"Tool\" ExecutableFilename=\"" + exe +
       "\" GeneralOptions=\"--env SMC_NEW --env SMC_OLD\" OKReturnCode=\"0\"><EnvVariables>"
       "<EnvVariable Name=\"SMC_NEW\"/><EnvVariable Name=\"SMC_OLD\"/></EnvVariables>"
       "</Action>\n");
  // A long value, so that a restore through a short buffer would be noticed by the comparison at
  // the end.
  const std::string old(300, 'o');
  // One variable starts unset and the other set, because restoring differs: the first has to be
  // removed again, not left empty, and the second needs its old value.
  korvel_test::ScopedEnv unsetNew("SMC_NEW", std::nullopt);
  korvel_test::ScopedEnv setOld("SMC_OLD", old);
  std::vector<DM_ID> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  // A variable's row shows its type label but no button for choosing a file.
  EXPECT_TRUE(BdmGetBoolean(DM_PathToID(rows[0], "ST_Type"), DMA_visible, 0));
  EXPECT_FALSE(BdmGetBoolean(DM_PathToID(rows[0], "PB_SelectFile"), DMA_visible, 0));
  TypeRow(0, "fresh");
  TypeRow(1, "during");
  Type("GB_WorkingDirectory.ET_Value", dir_.path());
  Type("GB_ProtocolFile.ET_Value", "env.log");
  ASSERT_EQ(KV_SoftwareModuleCallUpdate(), 0);
  EXPECT_EQ(CommandLine().find("fresh"), std::string::npos);  // variables are not in the line
  ASSERT_EQ(KV_SoftwareModuleCallStart(), 0);
  const std::string log = Slurp(dir_.path() + "/env.log");
  // The newline is part of the search text, so the value must end there and not merely begin with
  // "fresh".
  EXPECT_NE(log.find("env:SMC_NEW=fresh\n"), std::string::npos) << log;
  EXPECT_NE(log.find("env:SMC_OLD=during\n"), std::string::npos) << log;
  EXPECT_EQ(Env("SMC_NEW"), "<unset>");
  EXPECT_EQ(Env("SMC_OLD"), old);
}

// KV_SoftwareModuleCallStart returns 0 whatever code the program ends with; a code other than the
// configured one shows up only as a message.
TEST_F(SoftwareModuleCallTest, TheExitCodeMessage) {
  struct Case {
    const char* okAttribute;
    int exitCode;
    bool message;
  };
  // Without the attribute there is no success code, so even exit 0 gives a message. In the last
  // row the configured -1 is compared as it stands: the program ends with 255, which does not
  // count as equal.
  const Case cases[] = {{"", 0, true},
                        {" OKReturnCode=\"0\"", 0, false},
                        {" OKReturnCode=\"0\"", 3, true},
                        {" OKReturnCode=\"3\"", 3, false},
                        {" OKReturnCode=\"-1\"", 255, true}};
  const std::string exe = ProbeCopy();
  for (const Case& c : cases) {
    // Needed in each round: with a list present, Init would not read the new file and the first
    // case would simply be repeated.
    KV_SoftwareModuleCallReset();
    messages_.clear();
    Load("<Action Name=\"Tool\" ExecutableFilename=\"" + exe + "\" GeneralOptions=\"--exit " +
         std::to_string(c.exitCode) + "\"" + c.okAttribute + "/>\n");
    Type("GB_WorkingDirectory.ET_Value", dir_.path());
    ASSERT_EQ(KV_SoftwareModuleCallUpdate(), 0);
    ASSERT_EQ(KV_SoftwareModuleCallStart(), 0);
    if (c.message) {
      ASSERT_EQ(messages_.size(), 1u) << c.okAttribute << " " << c.exitCode;
      EXPECT_NE(messages_[0].find("exit code " + std::to_string(c.exitCode)), std::string::npos)
          << messages_[0];
    } else {
      EXPECT_TRUE(messages_.empty()) << c.okAttribute << " " << c.exitCode;
    }
  }
}

TEST_F(SoftwareModuleCallTest, FailuresLeaveTheEnvironmentAndDirectoryAsTheyWere) {
  const std::string exe = ProbeCopy();
  korvel_test::ScopedEnv unset("SMC_VAR", std::nullopt);
  struct Case {
    std::string executable;
    std::string workingDirectory;
    const char* press;
    int result;
    const char* text;
  };
  // The failures come at different stages: the program's path is checked, the directory is
  // entered, the program is started. In the last case the empty directory leads to a question, and
  // Cancel ends the call with 118.
  const Case cases[] = {
      {dir_.path() + "/My Tool/missing", dir_.path(), "", 1, "does not exist"},
      {exe, dir_.path() + "/nowhere", "", 79, "cannot be made current"},
      {"smc_no_such_program_anywhere", dir_.path(), "", 79, "could not be started"},
      {exe, "", "Cancel", 118, "current directory"},
  };
  for (const Case& c : cases) {
    KV_SoftwareModuleCallReset();
    messages_.clear();
    press_ = c.press;
    Load("<Action Name=\"Tool\" ExecutableFilename=\"" + c.executable +
         "\"><EnvVariables><EnvVariable Name=\"SMC_VAR\"/></EnvVariables></Action>\n");
    TypeRow(0, "value");
    Type("GB_WorkingDirectory.ET_Value", c.workingDirectory);
    Type("GB_ProtocolFile.ET_Value", "fail.log");
    ASSERT_EQ(KV_SoftwareModuleCallUpdate(), 0);
    // Read again for each case, just before the start, so that a PATH left extended by a failed
    // start is found at once.
    const std::string path = Env("PATH");
    EXPECT_EQ(KV_SoftwareModuleCallStart(), c.result) << c.executable;
    // Exactly one message: a failure must neither pass silently nor be reported a second time by a
    // later stage.
    ASSERT_EQ(messages_.size(), 1u) << c.executable;
    EXPECT_NE(messages_[0].find(c.text), std::string::npos) << messages_[0];
    EXPECT_EQ(Env("SMC_VAR"), "<unset>");
    EXPECT_EQ(Env("PATH"), path);
    EXPECT_EQ(Cwd(), cwd_);
  }
  // Cancel ran nothing.
  EXPECT_FALSE(std::filesystem::exists(cwd_ + "/fail.log"));
  // A file that is no action file: message 10100, nothing listed.
  KV_SoftwareModuleCallReset();
  messages_.clear();
  {
    korvel_test::ScopedEnv rt("KORVEL_RT", dir_.path());
    // Well-formed XML, but without the version element and the surrounding nodes. Init shows the
    // message and still returns 0, so the failure is visible in the message, the insensitive start
    // button and the 1 from Start.
    dir_.write("softwaremodulecall/DefaultConfig.xml", "<Actions/>");
    ASSERT_EQ(KV_SoftwareModuleCallInit(), 0);
  }
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("cannot be read"), std::string::npos);
  EXPECT_FALSE(BdmGetBoolean(Field("PB_Start"), DMA_sensitive, 0));
  EXPECT_EQ(KV_SoftwareModuleCallStart(), 1);
}

// Reads action files directly with SMC_LoadActions, without the window, to pin down which
// attributes are required and how an action is broken into its fields.
TEST_F(SoftwareModuleCallTest, ActionFileReading) {
  const std::string good =
      "<Action Name=\"One\" Description=\"first\" ExecutableFilename=\"/bin/x/prog\" "
      "OKReturnCode=\"7\"><Arguments><Argument Name=\"F\" Type=\"FILE\"/>"
      "<Argument Name=\"D\" Description=\"dir\" Type=\"DIRECTORY\"/><Argument Name=\"T\" "
      "Type=\"file\"/></Arguments></Action>\n"
      "<Action Name=\"Two\" ExecutableFilename=\"prog\"/>\n";
  struct Case {
    std::string actions;
    int result;
    std::size_t count;
  };
  // Reading stops at the first faulty action but keeps those before it: two good ones followed by
  // one without a name give 10100 and a list of two.
  const Case cases[] = {
      {good, 0, 2},
      {good + "<Action ExecutableFilename=\"p\"/>\n", 10100, 2},  // no Name
      {"<Action Name=\"N\"/>\n", 10100, 0},                       // no executable
      {"<Action Name=\"N\" ExecutableFilename=\"p\" OKReturnCode=\"x\"/>\n", 10100, 0},
      {"<Action Name=\"N\" ExecutableFilename=\"p\"><Arguments><Argument Name=\"A\"/>"
       "</Arguments></Action>\n",
       10100, 0},  // an argument without type
  };
  for (const Case& c : cases) {
    std::vector<SoftwareModuleCallAction> list;
    const std::string path = dir_.write("actions.xml", ActionFile(c.actions));
    EXPECT_EQ(SMC_LoadActions(path, &list), c.result) << c.actions;
    EXPECT_EQ(list.size(), c.count) << c.actions;
  }
  std::vector<SoftwareModuleCallAction> list;
  ASSERT_EQ(SMC_LoadActions(dir_.write("a.xml", ActionFile(good)), &list), 0);
  const SoftwareModuleCallAction& one = list[0];
  // The path is split after its last slash: "/bin/x/prog" becomes "/bin/x/" and "prog". A bare
  // "prog" has an empty directory.
  EXPECT_EQ(one.executableName, "prog");
  EXPECT_EQ(one.executableDirectory, "/bin/x/");
  EXPECT_TRUE(one.hasOkReturnCode);
  EXPECT_EQ(one.okReturnCode, 7);
  ASSERT_EQ(one.arguments.size(), 3u);
  EXPECT_EQ(one.arguments[0].type, 1);
  EXPECT_EQ(one.arguments[1].type, 2);
  EXPECT_EQ(one.arguments[1].description, "dir");
  EXPECT_EQ(one.arguments[2].type, 0);  // the type is matched exactly
  // Without the attribute the code reads -1, which a file may also configure, so hasOkReturnCode
  // is what tells the two apart.
  EXPECT_FALSE(list[1].hasOkReturnCode);
  EXPECT_EQ(list[1].okReturnCode, -1);
  EXPECT_EQ(list[1].executableDirectory, "");
  // The program's name is the first word of the vector, as argv[0], even if the action has no
  // arguments.
  EXPECT_EQ(list[1].argumentVector(), std::vector<std::string>{"prog"});
  // The version element is required; the last content element counts.
  EXPECT_EQ(SMC_LoadActions(dir_.write("b.xml",
                                       "<R><SoftwareModuleCall><Actions/>"
                                       "</SoftwareModuleCall></R>"),
                            &list),
            10100);
  // Emptied so that the size checked below counts just what this file supplies.
  list.clear();
  EXPECT_EQ(SMC_LoadActions(dir_.write("c.xml",
                                       "<R><VersionInfoNode VERSION=\"1\" "
                                       "REVISION=\"0\" PATCHLVL=\"0\"/><A><Actions>"
                                       "</Actions></A><B><Actions><Action Name=\"L\" "
                                       "ExecutableFilename=\"p\"/></Actions></B></R>"),
                            &list),
            0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "L");
  // A path that leads to no file is an error, whereas an empty path is accepted as nothing to
  // load.
  EXPECT_EQ(SMC_LoadActions(dir_.path() + "/none.xml", &list), 10100);
  EXPECT_EQ(SMC_LoadActions("", &list), 0);
}

TEST_F(SoftwareModuleCallTest, RowsFollowTheActionAndSelectionsFillThem) {
  korvel_test::ScopedEnv home("USERPROFILE", dir_.path());
  Load(
      "<Action Name=\"One\" ExecutableFilename=\"prog\"><Arguments>"
      "<Argument Name=\"File\" Type=\"FILE\"/><Argument Name=\"Dir\" Type=\"DIRECTORY\"/>"
      "<Argument Name=\"Text\" Description=\"free text\" Type=\"TEXT\"/></Arguments>"
      "<EnvVariables><EnvVariable Name=\"V\"/></EnvVariables></Action>\n"
      "<Action Name=\"Two\" ExecutableFilename=\"other\"><Arguments>"
      "<Argument Name=\"Only\" Type=\"TEXT\"/></Arguments></Action>\n");
  DM_ID table = Field("MT_Actions");
  // This table has no heading row: action k stands in row k, so "Two" is in row 2.
  ASSERT_EQ(BdmGetInteger(table, DMA_rowcount, 0), 2);
  EXPECT_EQ(std::string(BdmGetStringIdx(table, DMA_content, 2, 1)), "Two");
  EXPECT_TRUE(BdmGetBoolean(Field("PB_Start"), DMA_sensitive, 0));
  std::vector<DM_ID> rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  // File and text arguments share the kind "Argument" and differ by their button; a directory has
  // a kind of its own. Arguments come before variables, in the order of the file.
  const char* kinds[] = {"Argument", "Directory", "Argument", "EnvVariable"};
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(std::string(BdmGetStringEx(rows[k], DMA_userdata, 0, 0)), kinds[k]);
    // The rows lie directly below one another, from 6 for the first to 9 for the fourth.
    EXPECT_EQ(BdmGetInteger(rows[k], DMA_ytop, 0), static_cast<int>(6 + k));
  }
  EXPECT_EQ(BdmGetInteger(Id("W_KV_SoftwareModuleCall"), DMA_height, 0), 16 + 5 * 4);
  EXPECT_TRUE(BdmGetBoolean(DM_PathToID(rows[0], "PB_SelectFile"), DMA_visible, 0));
  EXPECT_EQ(std::string(BdmGetStringEx(DM_PathToID(rows[1], "PB_SelectFile"), DMA_text, 0, 0)),
            "Directory...");
  EXPECT_FALSE(BdmGetBoolean(DM_PathToID(rows[2], "PB_SelectFile"), DMA_visible, 0));

  // A file row takes the whole file name (longer than 29 characters); a
  // directory row the whole path; both join the command line.
  const std::string longName = "a_file_name_longer_than_twenty_nine.characters";
  const std::string file = dir_.write(longName, "x");
  // Becomes the answer to the file selection that KV_SoftwareModuleCallOpen brings up for the row.
  choose_ = file;
  EXPECT_EQ(KV_SoftwareModuleCallOpen(rows[0]), 0);
  const std::string sub = dir_.path() + "/sub dir";
  std::filesystem::create_directories(sub);
  choose_ = sub;
  EXPECT_EQ(KV_SoftwareModuleCallOpen(rows[1]), 0);
  EXPECT_EQ(std::string(BdmGetStringEx(DM_PathToID(rows[0], "ET_Value"), DMA_content, 0, 0)),
            longName);
  EXPECT_EQ(CommandLine(), "prog " + longName + " " + sub);
  // The chosen path is in the action itself although KV_SoftwareModuleCallUpdate was not called:
  // the selection passes its result on.
  EXPECT_EQ(SMC_Actions()[0].arguments[1].value, sub);

  // Another action: the old rows go; back to the first, its values stay.
  ASSERT_EQ(KV_SoftwareModuleCallActionChgd(2), 0);
  EXPECT_EQ(Rows().size(), 1u);
  // The path lookup through an old row id gives 0, which shows that the row was destroyed and not
  // just hidden. The ids in rows must not be used from here on.
  EXPECT_EQ(DM_PathToID(rows[0], "ET_Value"), 0u);
  ASSERT_EQ(KV_SoftwareModuleCallActionChgd(1), 0);
  ASSERT_EQ(Rows().size(), 4u);
  // The rows were built anew, so the values can only have come back from the action, which holds
  // them while its rows are gone.
  EXPECT_EQ(CommandLine(), "prog " + longName + " " + sub);

  // A second Init rereads nothing and keeps the values.
  dir_.write("softwaremodulecall/DefaultConfig.xml", ActionFile(""));
  ASSERT_EQ(KV_SoftwareModuleCallInit(), 0);
  EXPECT_EQ(SMC_Actions().size(), 2u);
  EXPECT_EQ(SMC_Actions()[0].arguments[0].value, longName);

  // A chosen action file that cannot be read keeps the list; a good one
  // replaces it.
  messages_.clear();
  // The new file must be read completely before the list is replaced, or this failure would cost
  // the user the two actions and their values.
  choose_ = dir_.write("bad.xml", "not xml");
  KV_SoftwareModuleCallOpenConfig();
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(SMC_Actions().size(), 2u);
  choose_ = dir_.write("good.xml", ActionFile("<Action Name=\"New\" ExecutableFilename=\"n\"/>"));
  EXPECT_EQ(KV_SoftwareModuleCallOpenConfig(), 0);
  ASSERT_EQ(SMC_Actions().size(), 1u);
  EXPECT_EQ(std::string(BdmGetStringIdx(table, DMA_content, 1, 1)), "New");
  EXPECT_TRUE(Rows().empty());
}

// Uses the action file from the source tree's runtime directory, so a change to that file's
// actions, their order or their rows has to be matched here.
TEST_F(SoftwareModuleCallTest, TheShippedActionRunsTheProbe) {
  korvel_test::ScopedEnv bin("KORVEL_BIN", KORVEL_BIN_DIR);
  korvel_test::ScopedEnv rt("KORVEL_RT", std::string(KORVEL_SOURCE_DIR) + "/runtime");
  // Unset beforehand, so that the value in the protocol can only come from the typed row.
  korvel_test::ScopedEnv note("PROBE_NOTE", std::nullopt);
  ASSERT_EQ(KV_SoftwareModuleCallInit(), 0);
  // The streamed messages_[0] is evaluated only when the assertion fails, so an empty vector is
  // never indexed.
  ASSERT_TRUE(messages_.empty()) << messages_[0];
  ASSERT_EQ(SMC_Actions().size(), 2u);
  EXPECT_EQ(SMC_Actions()[0].name, "Show arguments");
  EXPECT_EQ(SMC_Actions()[1].name, "Motion solver stand-in");
  ASSERT_EQ(Rows().size(), 4u);
  // Rows 0 and 1 stay empty and add no argument. Row 2 is the text that arrives as one word
  // despite its blank, row 3 the variable PROBE_NOTE.
  TypeRow(2, "hello world");
  TypeRow(3, "noted");
  Type("GB_WorkingDirectory.ET_Value", dir_.path());
  Type("GB_ProtocolFile.ET_Value", "probe.log");
  ASSERT_EQ(KV_SoftwareModuleCallUpdate(), 0);
  ASSERT_EQ(KV_SoftwareModuleCallStart(), 0);
  const std::vector<std::string> out = Lines(Slurp(dir_.path() + "/probe.log"));
  const std::vector<std::string> expected = {"arg=hello world", "cwd=" + dir_.path(),
                                             "env:PROBE_NOTE=noted"};
  // Comparing the whole vector also rules out extra lines, such as an empty argument from a row
  // left blank.
  EXPECT_EQ(out, expected);
  EXPECT_TRUE(messages_.empty());
}

}  // namespace KORVEL_UNITY_ID
