/*
 * Checks the tracing object that reports a function's entry when it is constructed and its exit
 * when it is destroyed. Its switches, filters, call stack and call counts belong to the process,
 * so the fixture redirects standard output and puts the settings back after each test. Tests
 * therefore open blocks to decide when objects die, and read the captured text at chosen moments.
 * What depends on the environment at load time or on the end of the process is run in the child
 * program instead.
 */
#include "misc/debug_object.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "misc/tests/misc_test_support.h"

namespace KORVEL_UNITY_ID {

using NS_XMLInputOutput::DebugObject;
using Type = DebugObject::FunctionType;

// Restores the process-wide switches and catches standard output.
class DebugObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { old_ = std::cout.rdbuf(out_.rdbuf()); }
  void TearDown() override {
    // The old buffer must go back before the fixture is destroyed, or std::cout would keep writing
    // to a buffer that no longer exists.
    std::cout.rdbuf(old_);
    DebugObject::enableCallTrace(false);
    DebugObject::enableCollectPerfData(false);
    DebugObject::resetPerfData();
    DebugObject::setClassFilter("*");
    // For this filter "*" excludes nothing, whereas for the class filter it lets everything
    // through.
    DebugObject::setTemplFilter("*");
    DebugObject::setTypeFilter(std::set<Type>());
  }
  std::string Out() {
    std::string text = out_.str();
    // Emptying the buffer means that the next call returns just what was written since this one.
    out_.str("");
    return text;
  }
  std::ostringstream out_;
  std::streambuf* old_ = nullptr;
};

TEST_F(DebugObjectTest, FiltersDecideWhatIsTraced) {
  DebugObject::enableCallTrace(true);
  struct Case {
    std::string class_filter, excluded;
    std::set<Type> types;
    // The class filter lists what is let through: blanks in it are ignored and an empty one stops
    // everything. The second filter lists what is left out. The types are those let through, and
    // an empty set lets through all of them, so {kMethod} keeps Foo and Baz but neither the
    // constructor Bar nor the static method of Curve.
    std::string traced;  // the classes traced among Foo, Bar, Baz, Curve<double>
  } cases[] = {
      {"*", "*", {}, "Foo Bar Baz Curve<double> "},
      {"Foo|Bar", "*", {}, "Foo Bar "},
      {"", "*", {}, ""},
      {" F o o | X ", "*", {}, "Foo "},
      {"Curve<double>", "*", {}, "Curve<double> "},
      {"*", "Bar|Baz", {}, "Foo Curve<double> "},
      {"*", "*", {Type::kMethod}, "Foo Baz "},
      {"*", "*", {Type::kConstructor, Type::kFunction}, "Bar "},
  };
  for (const Case& c : cases) {
    DebugObject::setClassFilter(c.class_filter);
    DebugObject::setTemplFilter(c.excluded);
    DebugObject::setTypeFilter(c.types);
    std::string traced;
    {
      DebugObject foo("Foo", "run", Type::kMethod);
      DebugObject bar("Bar", "Bar", Type::kConstructor);
      DebugObject baz("Baz", "get", Type::kMethod);
      DebugObject curve("Curve", "double", "eval", Type::kStaticMethod);
      EXPECT_EQ(curve.getName(), "Curve<double>::eval");
      // The four objects are still alive here, so the text holds entries and no exits.
      std::istringstream lines(Out());
      std::string line;
      while (std::getline(lines, line)) {
        EXPECT_EQ(line.substr(line.size() - 8), " entered") << line;
        // In "  Foo::run entered" the first colon is at index 5, so three characters from index 2
        // give "Foo".
        traced += line.substr(2, line.find(':') - 2) + " ";
      }
    }
    EXPECT_EQ(traced, c.traced) << c.class_filter << " / " << c.excluded;
    // Every traced object leaves as it entered.
    std::string left = Out();
    // Each traced name added one blank, so the blanks count the objects whose exit line is due.
    EXPECT_EQ(static_cast<std::size_t>(std::count(left.begin(), left.end(), '\n')),
              static_cast<std::size_t>(std::count(traced.begin(), traced.end(), ' ')));
  }
  // Tracing is still on and the last case left both name filters at "*", so the silence comes from
  // the type filter alone.
  DebugObject::setTypeFilter(Type::kFunction);
  { DebugObject text("Text:with colons"); }  // type 3
  EXPECT_EQ(Out(), "");
}

TEST_F(DebugObjectTest, NamesAreCut) {
  const std::string a(60, 'a'), b(60, 'b'), c(60, 'c');
  DebugObject one(a, b, Type::kMethod);
  DebugObject two(a, b, c, Type::kMethod);
  DebugObject three(a + b);
  // Each part has its own limit, and the separators come on top: 43 + 2 + 49 is 94 characters, and
  // with a template argument 18 + 1 + 38 + 3 + 39 is 99.
  EXPECT_EQ(one.getName(), a.substr(0, 43) + "::" + b.substr(0, 49));
  EXPECT_EQ(two.getName(), a.substr(0, 18) + "<" + b.substr(0, 38) + ">::" + c.substr(0, 39));
  EXPECT_EQ(three.getName(), (a + b).substr(0, 99));
  EXPECT_EQ(static_cast<int>(three.getType()), 3);
}

TEST_F(DebugObjectTest, CallStackInnermostFirst) {
  DebugObject::setClassFilter("Outer|Inner");
  std::ostringstream dump;
  {
    DebugObject outer("Outer", "run", Type::kMethod);
    // The class filter keeps this object out of the dumps too, although tracing is off.
    DebugObject hidden("Hidden", "step", Type::kMethod);
    {
      DebugObject inner("Inner", "step", Type::kMethod);
      DebugObject::dumpCallStack(dump);
    }
    DebugObject::dumpCallStack(dump);
  }
  DebugObject::dumpCallStack(dump);
  EXPECT_EQ(dump.str(),
            "Call stack contents:\n  Inner::step entered\n  Outer::run entered\n"
            "End of call stack reached\n"
            "Call stack contents:\n  Outer::run entered\nEnd of call stack reached\n"
            "Call stack contents:\nEnd of call stack reached\n");
  EXPECT_EQ(Out(), "");  // tracing itself is off
  DebugObject::enableDumpCallStackOnException(true);
  EXPECT_TRUE(DebugObject::dumpCallStackOnException());
  // TearDown does not reset this switch, so the test turns it off itself.
  DebugObject::enableDumpCallStackOnException(false);
  EXPECT_FALSE(DebugObject::dumpCallStackOnException());
}

TEST_F(DebugObjectTest, TableOfTheMostCalledRoutines) {
  DebugObject::enableCollectPerfData(true);
  auto calls = [](const std::string& name, int n) {
    // The object dies at the end of each pass, so every pass is one call of the routine.
    for (int i = 0; i < n; ++i) DebugObject object(name);
  };
  calls("Three", 3);
  calls("Five", 5);
  calls("Tie::a", 4);
  calls("Tie::b", 4);
  for (int i = 0; i < 25; ++i) calls("Once" + std::to_string(100 + i), 1);
  DebugObject::dumpPerfData();
  const std::string pad(10, ' ');
  std::string expected = "Top 20 called routines\nRoutine" + std::string(40, ' ') + "Calls\n" +
                         "Five" + pad + "5\nTie::b" + pad + "4\nTie::a" + pad + "4\nThree" + pad +
                         "3\n";
  // Four names are placed already, which leaves 16 of the 20 rows for the 25 names called once.
  // Equal counts are sorted by name downwards, so 124 to 109 appear and 108 to 100 drop out.
  for (int i = 124; i >= 109; --i) expected += "Once" + std::to_string(i) + pad + "1\n";
  EXPECT_EQ(Out(), expected);

  DebugObject::resetPerfData();
  DebugObject::enableCollectPerfData(false);
  // With collection off these calls are not counted, and a dump of the empty table still writes
  // its heading.
  calls("Later", 2);
  DebugObject::dumpPerfData();
  EXPECT_EQ(Out(), "Top 20 called routines\nRoutine" + std::string(40, ' ') + "Calls\n");
}

TEST(DebugObjectCounter, SignedCountsPerClass) {
  DebugObject::ObjectCounter& counter = DebugObject::getObjectCounter();
  // A count may fall below zero, and a name never counted reads as 0. Nothing resets the counter
  // here, so the names must not be counted elsewhere in the process.
  counter.decrement("First");
  counter.increment("Second");
  counter.increment("Second");
  EXPECT_EQ(counter.count("First"), -1);
  EXPECT_EQ(counter.count("Second"), 2);
  EXPECT_EQ(counter.count("Never"), 0);
}

// The environment is read while the library loads, and the table is written
// when the process ends: each case runs in a child.
TEST(DebugObjectProcess, EnvironmentAndTableAtExit) {
  const std::string root = "KORVEL_ROOT=" + korvel_test::SourceDir();
  struct Case {
    std::vector<std::string> env;
    std::string out;
  } trace_cases[] = {
      {{root}, ""},
      {{root, "KORVEL_TRACE_CLASS_FILTER=*"},
       "  Foo::a entered\n  Bar::b entered\n  Baz::c entered\n  Baz::c left\n  Bar::b left\n"
       "  Foo::a left\n"},
      {{root, "KORVEL_TRACE_CLASS_FILTER=Foo|Bar"},
       "  Foo::a entered\n  Bar::b entered\n  Bar::b left\n  Foo::a left\n"},
      {{root, "KORVEL_TRACE_CLASS_FILTER="}, ""},
  };
  for (const Case& c : trace_cases) {
    korvel_test::ChildResult r = korvel_test::RunChild({"trace"}, c.env);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << c.env.back();
  }
  EXPECT_EQ(korvel_test::RunChild({"trace"}, {root, "KORVEL_DUMP_STACK_ON_EXCEPTION=1"}).out,
            "dump on exception\n");

  const std::string table = "Top 20 called routines\nRoutine" + std::string(40, ' ') +
                            "Calls\nFoo::a" + std::string(10, ' ') + "2\n";
  // The child does not ask for the table itself, so this text is written as it ends.
  EXPECT_EQ(korvel_test::RunChild({"perf", "on"}, {root}).out, table);
  // Collection is switched off before the calls, and then not even the heading appears, unlike
  // with a direct dump.
  EXPECT_EQ(korvel_test::RunChild({"perf", "off"}, {root}).out, "");
}

}  // namespace KORVEL_UNITY_ID
