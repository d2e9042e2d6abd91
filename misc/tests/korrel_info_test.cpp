// Correlation tables: the store, sub-matrices per sex and type, reading and
// writing single tables.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "misc/anthro/korrel_info.h"
#include "misc/anthro/statistik.h"
#include "misc/tests/anthro_test_support.h"

namespace KORVEL_UNITY_ID {

// Writes small correlation tables as text files, reads them into the shared store or as single
// tables, and compares the numbers with known ones. With the store the order is Init_Korrel_Info,
// then Read_Korrel into an index, then the queries by age group; index 0 answers to kAll and index
// 3 to kOld. The store is shared state, and a read that fails on the format empties it.
// Read_Korrel_Info and Write_Korrel_Info work on a table that the caller holds and frees.
constexpr int kAll = 21041, kYoung = 21042, kOld = 21044;

// A table file over the numbers; rows as given (men below, women above).
std::string TableText(const std::vector<int>& numbers, const std::vector<std::vector<double>>& rows,
                      bool coded) {
  std::ostringstream out;
  out << "! table\n" << numbers.size() << "\n";
  for (size_t i = 0; i < numbers.size(); ++i) {
    out << "! row\n" << numbers[i] << "\n";
    // Coded files hold codtrans of the value, which the reader undoes with invcodtrans. The text
    // after the last number has to be ignored by the reader.
    for (double v : rows[i]) out << "\t" << anthro_test::Num(coded ? codtrans(v) : v);
    out << "  trailing text\n";
  }
  return out.str();
}

class KorrelInfo : public anthro_test::AnthroDir {
 protected:
  // Measures 0, 2, 5: men 0.8 at (2, 0), women 0.7 at (0, 2).
  std::string Example(bool coded = true) {
    // The positions in the matrix stand for the measures 0, 2 and 5, so the 0.8 in the last row
    // belongs to measures 5 and 0.
    return Write("k",
                 TableText({0, 2, 5}, {{1.0, 0.6, 0.7}, {0.5, 1.0, 0.4}, {0.8, 0.3, 1.0}}, coded));
  }
};

TEST_F(KorrelInfo, SubMatricesAreSymmetrisedPerSex) {
  ASSERT_EQ(Init_Korrel_Info(4), 0);
  ASSERT_EQ(Read_Korrel(1, Example().c_str(), 0), 0);
  EXPECT_EQ(Get_Korrel_Age_Info(kAll), 1);
  EXPECT_EQ(Get_Korrel_Age_Info(kYoung), 0);
  const int x[] = {0, 5};
  // Sex 0 takes the men's value for both halves and sex 1 the women's. Sex 2 keeps the table as it
  // is, 0.8 below the diagonal and 0.7 above.
  for (int sex = 0; sex < 3; ++sex) {
    double** m = Get_Korrel_Info(0, sex, kAll, 2, x, 0, nullptr);
    ASSERT_NE(m, nullptr);
    const double below = sex == 1 ? 0.7 : 0.8;
    const double above = sex == 0 ? 0.8 : 0.7;
    EXPECT_NEAR(m[1][0], below, 1e-12) << sex;
    EXPECT_NEAR(m[0][1], above, 1e-12) << sex;
    EXPECT_NEAR(m[0][0], 1.0, 1e-12);
    FreeDoubleMatrix(2, &m);
  }
  // Type 1: X = {0, 2} against Y = {5, 9}; 9 is not in the table.
  const int a[] = {0, 2}, b[] = {5, 9};
  // Rows follow the first list and columns the second: m[1][0] is measure 2 against 5, for men
  // 0.3. A measure that the table lacks gives 0, not a failure.
  double** m = Get_Korrel_Info(1, 0, kAll, 2, a, 2, b);
  ASSERT_NE(m, nullptr);
  EXPECT_NEAR(m[0][0], 0.8, 1e-12);
  EXPECT_NEAR(m[1][0], 0.3, 1e-12);
  EXPECT_EQ(m[0][1], 0.0);
  EXPECT_EQ(m[1][1], 0.0);
  FreeDoubleMatrix(2, &m);
  // Types 2 and 3 and a list entry -1.
  const int y[] = {-1, 2};
  // Type 2 turns the lists round, with rows from the second: m[1][0] is measure 2 against 0, for
  // women 0.6. The entry -1 gives a row of zeros.
  m = Get_Korrel_Info(2, 1, kAll, 2, a, 2, y);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m[0][0], 0.0);
  EXPECT_NEAR(m[1][0], 0.6, 1e-12);
  FreeDoubleMatrix(2, &m);
  m = Get_Korrel_Info(3, 0, kAll, 2, a, 2, y);
  ASSERT_NE(m, nullptr);
  EXPECT_NEAR(m[1][1], 1.0, 1e-12);
  FreeDoubleMatrix(2, &m);
  // An unknown type and an age group without a table give null, so a caller must test the result
  // before using it.
  EXPECT_EQ(Get_Korrel_Info(4, 0, kAll, 2, a, 2, b), nullptr);
  EXPECT_EQ(Get_Korrel_Info(0, 0, kOld, 2, a, 2, b), nullptr);
}

TEST_F(KorrelInfo, StoreIndicesAndFaults) {
  const std::string good = Example();
  EXPECT_EQ(Read_Korrel(1, good.c_str(), 0), 5) << "no store";
  ASSERT_EQ(Init_Korrel_Info(4), 0);
  // A store made for 4 tables takes the indices 0 to 3.
  EXPECT_EQ(Read_Korrel(1, good.c_str(), 4), 5) << "beyond the store";
  EXPECT_EQ(Read_Korrel(1, good.c_str(), -1), 5);
  ASSERT_EQ(Read_Korrel(1, good.c_str(), 3), 0);
  EXPECT_EQ(Get_Korrel_Age_Info(kOld), 1);
  EXPECT_EQ(Read_Korrel(1, dir_.file("none").c_str(), 2), 3);
  EXPECT_EQ(Get_Korrel_Age_Info(kOld), 1) << "a missing file keeps the store";
  // A correct row for one measure, so that each text using it fails only for the fault it is meant
  // to show.
  const std::string row = "\t" + anthro_test::Num(codtrans(1.0));
  const std::string cases[] = {
      "1\n0\n! comment between number and row\n" + row + "\n",
      "2\n0\n" + row + "\n",                           // a row too short
      "1\n0\n\t0\n",                                   // coded 0: infinity
      "1\n0\n" + row + std::string(1100, ' ') + "\n",  // a line over 1022 characters
      "0\n",
      "x\n",
  };
  for (const std::string& text : cases) {
    // The store is made anew for each case because the failure at index 1 also removes the good
    // table at index 0. After it even a good file gives 5, as before any Init_Korrel_Info.
    ASSERT_EQ(Init_Korrel_Info(4), 0);
    ASSERT_EQ(Read_Korrel(1, good.c_str(), 0), 0);
    EXPECT_EQ(Read_Korrel(1, Write("bad", text).c_str(), 1), 8) << text.substr(0, 40);
    // A format failure leaves no store behind.
    EXPECT_EQ(Get_Korrel_Age_Info(kAll), 0);
    EXPECT_EQ(Read_Korrel(1, good.c_str(), 0), 5);
  }
  tCorrelationTable* table = nullptr;
  EXPECT_EQ(Read_Korrel_Info(1, Write("bad", cases[0]).c_str(), &table), 8);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(Read_Korrel_Info(1, dir_.file("none").c_str(), &table), 3);
}

TEST_F(KorrelInfo, WrittenTablesReadBackToTheirPrecision) {
  tCorrelationTable* table = nullptr;
  ASSERT_EQ(Read_Korrel_Info(0, Example(false).c_str(), &table), 0);
  ASSERT_EQ(table->measureCount, 3);
  EXPECT_EQ(table->measureNumbers[2], 5);
  // Has more digits than the file keeps: the plain file gets -1.234568e-01, so the rounding shows.
  table->rows[1][2] = -0.123456789;
  for (int coded = 0; coded < 2; ++coded) {
    const std::string path = dir_.file(coded ? "coded" : "plain");
    ASSERT_EQ(Write_Korrel_Info(coded, path.c_str(), table), 0);
    tCorrelationTable* back = nullptr;
    ASSERT_EQ(Read_Korrel_Info(coded, path.c_str(), &back), 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(back->measureNumbers[i], table->measureNumbers[i]);
      for (int j = 0; j < 3; ++j) {
        // "%e" keeps seven significant digits of the written value.
        const double written = coded ? codtrans(table->rows[i][j]) : table->rows[i][j];
        char text[32];
        std::snprintf(text, sizeof text, "%e", written);
        // The expected number takes the same way through the text as the table does, so the result
        // can be compared for equality.
        const double expected = coded ? invcodtrans(std::atof(text)) : std::atof(text);
        EXPECT_EQ(back->rows[i][j], expected);
        EXPECT_NEAR(back->rows[i][j], table->rows[i][j], 1e-5);
      }
    }
    Free_Korrel_Table(&back);
  }
  // Layout of the plain file.
  const std::string text = korvel_test::TempDir::read(dir_.file("plain"));
  EXPECT_EQ(text.substr(0, 4), "3\n0\n");
  EXPECT_NE(text.find("\t1.000000e+00\t6.000000e-01\t7.000000e-01\n2\n"), std::string::npos);
  // A row that does not fit the readers' lines is refused; the file stays.
  tCorrelationTable big{};
  std::vector<int> numbers(80);
  std::vector<double*> rows(80);
  std::vector<std::vector<double>> storage(80, std::vector<double>(80, 0.5));
  for (int i = 0; i < 80; ++i) {
    numbers[i] = i;
    rows[i] = storage[i].data();
  }
  // The table only borrows the memory of the vectors, so it must not go to Free_Korrel_Table.
  big.measureCount = 80;
  big.measureNumbers = numbers.data();
  big.rows = rows.data();
  // Each value takes 13 characters, a tab and "5.000000e-01", so 80 of them make 1040, more than
  // the 1022 a line may have.
  EXPECT_EQ(Write_Korrel_Info(0, dir_.file("plain").c_str(), &big), 8);
  // The width has to be checked before the file is opened for writing, or the old content would be
  // lost.
  EXPECT_EQ(korvel_test::TempDir::read(dir_.file("plain")), text);
  EXPECT_EQ(Write_Korrel_Info(0, dir_.file("x").c_str(), nullptr), 5);
  rows[3] = nullptr;
  // The table is still too wide, so 5 in place of 8 shows that a missing row is found before the
  // width is judged.
  EXPECT_EQ(Write_Korrel_Info(0, dir_.file("x").c_str(), &big), 5);
  EXPECT_EQ(Write_Korrel_Info(0, (dir_.path() + "/no/such/dir/x").c_str(), table), 3);
  Free_Korrel_Table(&table);
}

}  // namespace KORVEL_UNITY_ID
