// One REFA lifting task: identifying texts, article, persons, lifting
// conditions and the positions of one or two lifts with an optional peak;
// validating setters, the flat records and the keyword parameter file
// "REFALIFTPARAMDESCRIPTION".
#ifndef KORVEL_MISC_PROCESS_REFALIFTPARAM_H
#define KORVEL_MISC_PROCESS_REFALIFTPARAM_H

#include <string>

#include "misc/process/refakernel.h"

// Carries one task between the flat record, the parameter file and callers. A new object does not
// yet pass every range check: age, frequency and period start at 0, which checkAgeOfPersons,
// checkLiftFrequency and checkLiftPeriod refuse.
class RefaLiftParam {
 public:
  // Bands run without gaps from 0 for the youngest to 4 for the oldest. No value stands for an age
  // below 15, so getAgeGroup has to raise an error there.
  enum AgeGroup { AGE_15_18 = 0, AGE_19_35 = 1, AGE_36_45 = 2, AGE_46_55 = 3, AGE_56 = 4 };
  // The keys of the parameter file in the writer's order.
  enum TokenId {
    // The names after this one count up by one, which gives TK_PEAKPOS_II the number 35.
    TK_HEADER = 0,
    TK_VERSION,
    TK_REVISION,
    TK_ORIGINATOR,
    TK_DATE,
    TK_COST_CENTER,
    TK_COST_OBJECT,
    TK_ARTICLE,
    TK_OPERATION,
    TK_ARTICLE_LENGTH,
    TK_ARTICLE_WIDTH,
    TK_ARTICLE_HEIGHT,
    TK_ARTICLE_WEIGHT,
    TK_NUM_PERSONS,
    TK_TRAINING_STATE,
    TK_AGE_OF_PERSON,
    TK_NUM_HANDS,
    TK_EXTRA_WORK,
    TK_FREQUENCY,
    TK_PERIOD,
    TK_CONST_DISTANCE,
    TK_INITPOS_FIRST_DEPTH_I,
    TK_INITPOS_FIRST_DEPTH_II,
    TK_INITPOS_FIRST_HEIGHT,
    TK_ENDPOS_FIRST_DEPTH_I,
    TK_ENDPOS_FIRST_DEPTH_II,
    TK_ENDPOS_FIRST_HEIGHT,
    TK_INITPOS_SECOND_DEPTH_I,
    TK_INITPOS_SECOND_DEPTH_II,
    TK_INITPOS_SECOND_HEIGHT,
    TK_ENDPOS_SECOND_DEPTH_I,
    TK_ENDPOS_SECOND_DEPTH_II,
    TK_ENDPOS_SECOND_HEIGHT,
    TK_PEAK,
    TK_PEAKPOS_I,
    TK_PEAKPOS_II,
    // Fixed at the first number after TK_PEAKPOS_II. A key inserted above shifts its successors,
    // so this value and TK_EOF must move up with it, or two names share one number.
    TK_UNKNOWN = 36,
    TK_EOF = 37
  };

  // The text getters return copies, which later setter calls do not change.
  std::string getOriginator() const { return originator; }
  std::string getDate() const { return date; }
  std::string getCostCenter() const { return costCenter; }
  std::string getCostObject() const { return costObject; }
  std::string getArticle() const { return article; }
  std::string getOperation() const { return operation; }
  // The six texts are stored unchecked, and an empty text is accepted.
  void setOriginator(const std::string& v) { originator = v; }
  void setDate(const std::string& v) { date = v; }
  void setCostCenter(const std::string& v) { costCenter = v; }
  void setCostObject(const std::string& v) { costObject = v; }
  void setArticle(const std::string& v) { article = v; }
  void setOperation(const std::string& v) { operation = v; }

  // RefaError 110 to 120 for a refused value, which leaves the member.
  void setArticleLength(double v);
  void setArticleWidth(double v);
  void setArticleHeight(double v);
  void setArticleWeight(double v);
  void setAge(double v);
  void setNumPersons(int v);
  void setNumHands(int v);
  void setFrequency(double v);
  void setPeriod(double v);
  void setFirstInitPos(const tRefaLiftingDistance& v);
  void setFirstEndPos(const tRefaLiftingDistance& v);
  void setSecondInitPos(const tRefaLiftingDistance& v);
  void setSecondEndPos(const tRefaLiftingDistance& v);
  void setPeakPos(const tRefaPeakPosition& v);
  // These four setters store without a check. setPeak touches only the flag, so a stored peak
  // position survives switching the peak off and on again.
  void setTrainingState(tRefaTrainingState v) { trainingState = v; }
  void setExtraWork(bool v) { extraWork = v; }
  void setConstDistance(bool v) { constDistance = v; }
  void setPeak(bool v) { peak = v; }

  double getArticleLength() const { return articleLength; }
  double getArticleWidth() const { return articleWidth; }
  double getArticleHeight() const { return articleHeight; }
  double getArticleWeight() const { return articleWeight; }
  int getNumPersons() const { return numPersons; }
  // Reads the member. The static overload taking a text converts a keyword and needs no object.
  tRefaTrainingState getTrainingState() const { return trainingState; }
  double getAge() const { return age; }
  int getNumHands() const { return numHands; }
  bool getExtraWork() const { return extraWork; }
  double getFrequency() const { return frequency; }
  double getPeriod() const { return period; }
  bool getConstDistance() const { return constDistance; }
  // The position getters return references into this object: they show later changes and must not
  // outlive it.
  const tRefaLiftingDistance& getFirstInitPos() const { return firstInitPos; }
  const tRefaLiftingDistance& getFirstEndPos() const { return firstEndPos; }
  const tRefaLiftingDistance& getSecondInitPos() const { return secondInitPos; }
  const tRefaLiftingDistance& getSecondEndPos() const { return secondEndPos; }
  bool getPeak() const { return peak; }
  const tRefaPeakPosition& getPeakPos() const { return peakPos; }
  // RefaError 114 for an age below 15.
  AgeGroup getAgeGroup() const;

  // The checks are static, so input can be tested before a setter would throw.
  static bool checkNumPersons(int v) { return v == 1 || v == 2; }
  static bool checkNumHands(int v) { return v == 1 || v == 2; }
  // 15.0 passes and 14.9 fails, with no upper limit. NaN fails as well, because every ordered
  // comparison with it is false.
  static bool checkAgeOfPersons(double v) { return v >= 15.0; }
  // Zero is refused for frequency and period, unlike dimensions and positions, where it passes.
  static bool checkLiftFrequency(double v) { return v > 0.0; }
  static bool checkLiftPeriod(double v) { return v > 0.0; }
  static bool checkArticleDimension(double v) { return v >= 0.0; }
  static bool checkLiftDistance(double v) { return v >= 0.0; }
  static bool checkLiftPosition(double v) { return v >= 0.0; }
  // The overloads for whole records; a plain number selects the double versions above.
  static bool checkLiftDistance(const tRefaLiftingDistance& d);
  static bool checkLiftPosition(const tRefaPeakPosition& p);

  void setParameters(const tRefaParam& record);
  void getParameters(tRefaParam& record) const;
  // Static like clearParameters: both work on the caller's record and have no RefaLiftParam object
  // to read or change.
  static void initParameters(tRefaParam& record);
  static void clearParameters(tRefaParam& record);

  // RefaError 121 (open), 124 (format) or a refused value; members read
  // before a failure keep their new values.
  void readParameters(const std::string& file);
  // RefaError 121 (open), 123 (write); the old file stays on failure.
  void writeParameters(const std::string& file) const;

  static std::string getTokenStr(TokenId id);
  static TokenId getTokenId(const std::string& text);
  static std::string getTrainingStateStr(tRefaTrainingState v);
  // Well trained for an unknown keyword.
  static tRefaTrainingState getTrainingState(const std::string& text);

 private:
  std::string originator;
  std::string date;
  std::string costCenter;
  std::string costObject;
  std::string article;
  std::string operation;
  double articleLength = 0.0;
  double articleWidth = 0.0;
  double articleHeight = 0.0;
  double articleWeight = 0.0;
  // One person, like one hand below, already passes its check.
  int numPersons = 1;
  tRefaTrainingState trainingState = RTS_WELL_TRAINED;
  // Lies below the limit of 15, so getAgeGroup raises RefaError 114 on a new object until setAge
  // has stored an accepted age.
  double age = 0.0;
  int numHands = 1;
  bool extraWork = false;
  double frequency = 0.0;
  double period = 0.0;
  bool constDistance = true;
  // The empty braces zero the coordinates; without them a new object would hold indeterminate
  // numbers.
  tRefaLiftingDistance firstInitPos{};
  tRefaLiftingDistance firstEndPos{};
  tRefaLiftingDistance secondInitPos{};
  tRefaLiftingDistance secondEndPos{};
  bool peak = false;
  tRefaPeakPosition peakPos{};
};

#endif  // KORVEL_MISC_PROCESS_REFALIFTPARAM_H
