#include "ngkernel/common_code/condition/interpreter.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/common_code/condition/parser.h"

using NSCommonCode::BooleanExpression;
using NSCommonCode::Condition;
using NSCommonCode::Expression;
using NSCommonCode::IManikinFilterInterface;
using NSCommonCode::Interpreter;
using NSCommonCode::Parser;
using NSCommonCode::Token;
using NSCommonCode::Tokenizer;

namespace KORVEL_UNITY_ID {

// Writes a tree as and(x,y), or(x,y), not(x), pass(x); a condition as its
// variable, argument, comparison and value, e.g. Dim"KPH">1.5 or Gender=Male.
std::string Show(const Expression* e) {
  if (!e) return "null";
  if (auto* b = dynamic_cast<const BooleanExpression*>(e)) {
    static const char* const kNames[] = {"and", "or", "not", "pass"};
    std::string s = kNames[b->getOperator()] + std::string("(") + Show(b->getLeft());
    if (b->getRight()) s += "," + Show(b->getRight());
    return s + ")";
  }
  auto* c = dynamic_cast<const Condition*>(e);
  std::ostringstream out;
  out << c->getIdentifier();
  if (!c->getArgument().empty()) out << '"' << c->getArgument() << '"';
  out << c->getComparison();
  if (c->getStringValue().empty()) {
    out << c->getNumberValue();
  } else {
    out << c->getStringValue();
  }
  return out.str();
}

std::string ParseToText(const std::string& text) {
  Interpreter in;
  std::string error;
  if (!in.parse(text, error)) return "error: " + error;
  EXPECT_TRUE(error.empty()) << error;
  return Show(in.getExpression());
}

// A manikin view with fixed answers.
class View : public IManikinFilterInterface {
 public:
  std::string Age() override { return age; }
  std::string Agegroup() override { return agegroup; }
  std::string Role() override { return role; }
  std::string Gender() override { return gender; }
  std::string Nation() override { return nation; }
  double Dim(const std::string& name) override {
    auto it = dims.find(name);
    return it == dims.end() ? -1 : it->second;
  }
  double Weight(const std::string& part) override {
    weight_asked.push_back(part);
    return part.empty() ? 75.5 : 10;
  }
  std::string ManikinID() override { return id; }
  std::string Shoe() override { return shoe; }

  std::string age, agegroup = "18-29", role, gender = "Woman", nation = "Germany", id = "Manikin-1",
                   shoe;
  std::map<std::string, double> dims = {{"KPH", 1700}};
  std::vector<std::string> weight_asked;
};

TEST(Tokenizer, ScansEveryTokenKind) {
  Tokenizer t;
  std::string error;
  ASSERT_TRUE(t.tokenize(" Dim(\"KPH\") >= 1,5 and\tnot(Shoe()!=\"\")or\r\nGender()<12.", error));
  std::vector<std::pair<int, std::string>> got;
  for (const Token& tok : t.getTokens()) got.emplace_back(tok.getType(), tok.getValue());
  const std::vector<std::pair<int, std::string>> want = {
      {0, "Dim"}, {8, "("},   {2, "KPH"}, {9, ")"},    {4, ">="},     {3, "1,5"},
      {5, "and"}, {7, "not"}, {8, "("},   {0, "Shoe"}, {8, "("},      {9, ")"},
      {4, "!="},  {2, ""},    {9, ")"},   {6, "or"},   {0, "Gender"}, {8, "("},
      {9, ")"},   {4, "<"},   {3, "12."}, {10, ""}};
  EXPECT_EQ(got, want);
  // The cursor hands out the tokens and then the end token for ever.
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(t.getNextToken().getType(), want[i].first);
  EXPECT_EQ(t.getNextToken().getType(), Token::kEnd);
  EXPECT_EQ(Tokenizer().getNextToken().getType(), Token::kEnd);

  // Only blanks: just the end token.
  ASSERT_TRUE(t.tokenize("  \t ", error));
  EXPECT_EQ(t.getTokens().size(), 1u);

  struct Bad {
    const char* text;
    const char* error;
    size_t kept;
  } bad[] = {
      {"", "Tokenizer:Empty expression!", 0},
      {"Age() = \"1\"", "Tokenizer:Found no valid token.", 0},      // not scannable
      {"Gender() = \"Male", "Tokenizer:Found no valid token.", 4},  // no closing quote
      {"Dim(\"x\") > -1", "Tokenizer:Found no valid token.", 5},    // no sign
      {"gender() = \"x\"", "Tokenizer:Found no valid token.", 0},   // case matters
      {"Gender() = \"a\" AND", "Tokenizer:Found no valid token.", 5},
      {"Genders() = \"a\"", "Tokenizer:Found no valid token.", 0},  // whole words only
      {"Shoe() ! \"a\"", "Tokenizer:Found no valid token.", 3},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(t.tokenize(b.text, error)) << b.text;
    EXPECT_EQ(error, b.error) << b.text;
    EXPECT_EQ(t.getTokens().size(), b.kept) << b.text;
  }
}

TEST(Tokenizer, PublishesTheVocabulary) {
  EXPECT_EQ(Tokenizer::getVariablesRegex(), "Role|Gender|Nation|Dim|Weight|ManikinID|Shoe");
  EXPECT_EQ(Tokenizer::getNumberRegex(), "\\b[0-9]+\\.?[0-9]+\\b");
  EXPECT_EQ(Tokenizer::getStringRegex(), "\"{1}[^\"]*\"{1}");
  EXPECT_EQ(Tokenizer::getLogicalOperators(), (std::list<std::string>{"and", "or", "not"}));
  EXPECT_EQ(Tokenizer::getComparisonRegex(), "[<]|[>]|<=|>=|[=]|!=");
  EXPECT_EQ(Tokenizer::getParenthesisRegex(), "[(]|[)]");
}

TEST(Parser, GrammarAndPrecedence) {
  const std::string a = "Role()=\"a\"", b = "Role()=\"b\"", c = "Role()=\"c\"";
  struct Case {
    std::string text, tree;
  } cases[] = {
      {"Gender() = \"Male\"", "pass(Gender=Male)"},
      {a + " or " + b + " or " + c, "or(or(Role=a,Role=b),Role=c)"},
      {a + " and " + b + " or " + c, "or(and(Role=a,Role=b),Role=c)"},
      {a + " or " + b + " and " + c, "or(Role=a,and(Role=b,Role=c))"},
      {a + " and " + b + " and " + c, "pass(and(and(Role=a,Role=b),Role=c))"},
      {"not " + a + " and " + b, "pass(and(not(Role=a),Role=b))"},
      {"not not " + a, "pass(not(not(Role=a)))"},
      {"(" + a + " or " + b + ") and " + c, "pass(and(or(Role=a,Role=b),Role=c))"},
      {"((" + a + "))", "pass(pass(pass(Role=a)))"},
      {"not (" + a + ")", "pass(not(pass(Role=a)))"},
      {"Dim(\"KPH\") <= 1,5", "pass(Dim\"KPH\"<=1.5)"},
      {"Weight(\"BEC\") > 12.", "pass(Weight\"BEC\">12)"},
      {"Nation() != 7", "pass(Nation!=7)"},
  };
  for (const Case& k : cases) EXPECT_EQ(ParseToText(k.text), k.tree) << k.text;
}

TEST(Parser, EverySyntaxError) {
  const std::string a = "Role()=\"a\"";
  struct Case {
    std::string text, error;
  } cases[] = {
      {"   ", "Parser: expected identifier"},
      {"(", "Parser: expected identifier"},
      {a + " and", "Parser: expected identifier"},
      {"\"x\" = \"y\"", "Parser: expected identifier"},
      {"Role = \"a\"", "Parser: expected '('"},
      {"Dim(\"KPH\" > 1", "Parser: expected ')'"},
      {"Dim(1) > 1", "Parser: expected ')'"},
      {"Role() \"a\"", "Parser: expected operator"},
      {"Role() = ", "Parser: expected string or number"},
      {"Role() = Shoe", "Parser: expected string or number"},
      {"(" + a, "Parser: Expected ')'"},
      {"(" + a + " " + a + ")", "Parser: Expected ')'"},
      {a + ")", "Parser: expected 'or' or end of expression"},
      {a + " " + a, "Parser: expected 'or' or end of expression"},
      {a + " not " + a, "Parser: expected 'or' or end of expression"},
  };
  for (const Case& k : cases) EXPECT_EQ(ParseToText(k.text), "error: " + k.error) << k.text;

  // A failed parse leaves no expression behind.
  Interpreter in;
  std::string error;
  ASSERT_TRUE(in.parse(a, error));
  EXPECT_FALSE(in.parse(a + ")", error));
  EXPECT_EQ(in.getExpression(), nullptr);
  View v;
  bool result = false;
  EXPECT_FALSE(in.evaluate(v, result, error));
  EXPECT_EQ(error, "Interpreter:No expression to evaluate!");
}

TEST(Parser, DeepNestingIsRefusedNotOverflowed) {
  const std::string a = "Role()=\"a\"";
  std::string parens = std::string(5000, '(') + a + std::string(5000, ')');
  std::string nots;
  for (int i = 0; i < 5000; ++i) nots += "not ";
  std::string chain = a;
  for (int i = 0; i < 5000; ++i) chain += (i % 2 ? " or " : " and ") + a;
  for (const std::string* text : {&parens, &nots, &chain}) {
    EXPECT_EQ(ParseToText(*text + (text == &nots ? a : "")),
              "error: Parser: expression nested too deeply");
  }
  // Realistic sizes still parse.
  std::string ok = a;
  for (int i = 0; i < 50; ++i) ok = "(" + ok + " or " + a + ")";
  EXPECT_EQ(ParseToText(ok).substr(0, 8), "pass(or(");
}

TEST(Parser, NumbersHaveIntegerPartAndFraction) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"0", 0.0},    {"15", 15.0},     {"1,5", 1.5},           {"1.5", 1.5},
               {"12.", 12.0}, {"007,25", 7.25}, {"1700.125", 1700.125}, {"0,1", 0.1}};
  for (const Case& c : cases) EXPECT_EQ(Parser::parseNumber(c.text), c.value) << c.text;
}

TEST(Interpreter, EvaluatesAgainstAView) {
  View v;
  Interpreter in;
  struct Case {
    const char* text;
    bool ok, result;
    const char* error;
  } cases[] = {
      {"Gender() = \"female\"", true, true, ""},
      {"Gender() = \"Male\"", true, false, ""},
      {"Gender() != \"FEMALE\"", true, false, ""},
      {"Role() = \"*\"", true, true, ""},
      {"Role() != \"*\"", true, false, ""},
      {"Nation() = \"Ger*\"", true, true, ""},
      {"Nation() = \"G?rmany\"", true, true, ""},
      {"Nation() = \"Germ\"", true, false, ""},
      {"ManikinID() = \"Manikin-?\"", true, true, ""},
      {"Dim(\"KPH\") >= 1700", true, true, ""},
      {"Dim(\"KPH\") > 1700", true, false, ""},
      {"Dim(\"XYZ\") < 0", true, true, ""},  // unknown: -1
      {"Dim(\"KPH\") = 1700,0", true, true, ""},
      {"Weight() = 75.5 and not Shoe() = \"?*\"", true, true, ""},
      {"Role() = \"x\" or Gender() < \"a\"", false, false, "Condition:Illegal operator: <"},
      {"Gender() = \"x\" and Shoe() > 1", false, false, "Condition:Illegal operator: >"},
  };
  for (const Case& c : cases) {
    bool result = !c.result;
    std::string error;
    EXPECT_EQ(in.evaluate(v, c.text, result, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(result, c.result) << c.text;
    }
    EXPECT_EQ(error, c.error) << c.text;
  }
  EXPECT_EQ(v.weight_asked, std::vector<std::string>({""}));

  // Conditions built directly: identifiers the scanner cannot produce.
  bool result = true;
  std::string error;
  Condition age("Agegroup", "=", std::string("18-29"), "");
  EXPECT_TRUE(age.evaluate(v, result, error));
  EXPECT_TRUE(result);
  Condition child("Age", "=", std::string("18-29"), "");
  EXPECT_TRUE(child.evaluate(v, result, error));
  EXPECT_FALSE(result);
  // Both operands are evaluated: the unknown identifier fails the and.
  BooleanExpression both(BooleanExpression::kAnd, new Condition("Role", "=", std::string("no"), ""),
                         new Condition("Height", "=", 1.0, ""));
  EXPECT_FALSE(both.evaluate(v, result, error));
  EXPECT_EQ(error, "Condition:Illegal identifier: Height");
  BooleanExpression empty;
  EXPECT_FALSE(empty.evaluate(v, result, error));
  EXPECT_EQ(error, "BooleanExpression:Subexpression is NULL");
  BooleanExpression half(BooleanExpression::kOr, new Condition("Role", "=", std::string("*"), ""));
  EXPECT_FALSE(half.evaluate(v, result, error));
  EXPECT_EQ(error, "BooleanExpression:Subexpression is NULL");
  BooleanExpression odd(7, new Condition("Role", "=", std::string("*"), ""));
  EXPECT_FALSE(odd.evaluate(v, result, error));
  EXPECT_EQ(error, "BooleanExpression:Illegal operator");
}

TEST(Condition, WildcardMatching) {
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  } cases[] = {
      {"", "*", true},
      {"", "", true},
      {"", "?", false},
      {"abc", "abc", true},
      {"abc", "ab", false},
      {"ab", "abc", false},
      {"abc", "a*", true},
      {"abc", "*c", true},
      {"abc", "*b*", true},
      {"abc", "a?c", true},
      {"abc", "?", false},
      {"abc", "***", true},
      {"aXbXc", "a*b*c", true},
      {"abcb", "*b", true},
      {"abcd", "*b", false},
      {"Abc", "abc", false},
      {"mississippi", "*sip*i", true},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*c", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Condition::matchWildcard(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
}

}  // namespace KORVEL_UNITY_ID
