// Selections and paths of the anthropometric reference library.
#include "ngkernel/flat_interface/kvs_anthro_ref.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ngkernel/interface/interface_exception.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::InterfaceException;

// The fields take these numbers as they are, so the order of each enum must match the numbering
// the library turns into folder and file names. {Passenger, Europe, Y1984} is {1, 2, 1} and leads
// to "Passenger/Europe/1984"; an enumerator put in the middle would shift the paths of the later
// ones.
enum { Passenger = 1, Crew, Service };
enum { NorthAmerica = 1, Europe, Asia, World };
enum { Y1984 = 1, Y2010, Y2015, Y2020 };
enum { Medium = 1, Absolute, MaxCorp, Length, Child };
// Used as value1 for Absolute and MaxCorp, and as both values for Length. A maximum is its minimum
// plus 4: MinWaist is 4, MaxWaist is 8.
enum {
  MinBodyHeight = 1,
  MinSittingHeight,
  MinLegLength,
  MinWaist,
  MaxBodyHeight,
  MaxSittingHeight,
  MaxLegLength,
  MaxWaist
};

// Keeps KORVEL_RT for the test and puts it back afterwards.
class KvsAnthroRefTest : public ::testing::Test {
 protected:
  KvsAnthroRefTest() {
    // The text is copied before setenv runs, since the pointer from getenv may not outlast a
    // change of the variable. had_ keeps a variable set to an empty text apart from one that was
    // not set at all.
    if (const char* value = std::getenv("KORVEL_RT")) saved_ = value, had_ = true;
    setenv("KORVEL_RT", "/rt", 1);
  }
  // Runs after a failed test too, and after a test that removed the variable itself.
  ~KvsAnthroRefTest() override {
    if (had_) {
      setenv("KORVEL_RT", saved_.c_str(), 1);
    } else {
      unsetenv("KORVEL_RT");
    }
  }
  // The path, or "refused <code>".
  static std::string Path(tAnthroRefSource source, tAnthroRefSelection selection) {
    // Path and refusal share one string, so a table row needs a single expected value. An
    // exception of another type is not caught here and fails the test.
    try {
      return kvs_anthro_reference_file_name(source, selection);
    } catch (const InterfaceException& e) {
      return "refused " + std::to_string(e.getErrorcode());
    }
  }
  std::string saved_;
  bool had_ = false;
};

TEST_F(KvsAnthroRefTest, SelectionsOfTheLibrary) {
  const std::string base = "/rt/ngmodel/definition/anthropometric_reference/";
  const std::string refused = "refused 90128";
  const struct {
    tAnthroRefSource source;
    tAnthroRefSelection selection;
    std::string expected;
  } rows[] = {
      {{Passenger, Europe, Y1984},
       {Child, 1, 0},
       base + "Passenger/Europe/1984/Child-TwoYears.bdl"},
      {{Passenger, Europe, Y2010}, {Child, 1, 0}, refused},
      {{Passenger, Asia, Y1984}, {Child, 2, 0}, refused},
      {{Crew, Europe, Y2010}, {MaxCorp, MaxBodyHeight, 0}, refused},
      {{Crew, Europe, Y2010}, {MaxCorp, MinWaist, 0}, refused},
      {{Crew, NorthAmerica, Y2010}, {Absolute, MinWaist, 0}, refused},
      {{Crew, NorthAmerica, Y2010}, {Absolute, MaxWaist, 0}, refused},
      {{Crew, NorthAmerica, Y2010},
       {Absolute, MinBodyHeight, 0},
       base + "Crew/NorthAmerica/2010/Absolute-MinBodyHeight.bdl"},
      {{Crew, NorthAmerica, Y2010},
       {Medium, GENDER_WOMAN, 0},
       base + "Crew/NorthAmerica/2010/Medium-Woman.bdl"},
      {{Crew, World, Y2010}, {Medium, GENDER_MAN, 0}, refused},
      {{Crew, Europe, Y2010}, {Child, 1, 0}, refused},
      {{Service, Asia, Y2015}, {Medium, GENDER_WOMAN, 0}, refused},
      {{Service, Asia, Y2015}, {Medium, GENDER_MAN, 0}, base + "Service/Asia/2015/Medium-Man.bdl"},
      {{Service, World, Y2015}, {Absolute, MaxLegLength, 0}, refused},
      {{Passenger, Asia, Y2020}, {Medium, GENDER_CHILD, 0}, refused},
      {{Passenger, Asia, Y2020},
       {MaxCorp, MaxWaist, 0},
       base + "Passenger/Asia/2020/MaxCorp-MaxWaistCircumference.bdl"},
      {{Crew, NorthAmerica, Y2010},
       {Length, MaxBodyHeight, MinSittingHeight},
       base + "Crew/NorthAmerica/2010/Length-MaxBodyHeight-MinSittingHeight.bdl"},
      {{Crew, NorthAmerica, Y2010}, {Length, MaxSittingHeight, MinBodyHeight}, refused},
      {{Passenger, Europe, Y1984}, {Length, MinLegLength, MinSittingHeight}, refused},
      {{Service, Asia, Y2015}, {Length, MinLegLength, MaxSittingHeight}, refused},
      // Values without names contribute empty texts.
      {{7, 0, 9}, {Absolute, 99, 0}, base + "///Absolute-.bdl"},
      {{Passenger, Europe, Y1984}, {9, 1, 1}, base + "Passenger/Europe/1984/-.bdl"},
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch; the streamed numbers tell which row it
  // was.
  for (const auto& row : rows) {
    EXPECT_EQ(Path(row.source, row.selection), row.expected)
        << row.source.family << " " << row.source.region << " " << row.source.year << " "
        << row.selection.typeSelection << " " << row.selection.value1;
  }
}

TEST_F(KvsAnthroRefTest, NeedsTheRuntimeTree) {
  unsetenv("KORVEL_RT");
  EXPECT_EQ(Path({Crew, NorthAmerica, Y2010}, {Medium, GENDER_MAN, 0}), "refused 90057");
  // The selection is checked first.
  EXPECT_EQ(Path({Crew, World, Y2010}, {Medium, GENDER_MAN, 0}), "refused 90128");
}

}  // namespace KORVEL_UNITY_ID
