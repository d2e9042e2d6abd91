// The complete input of a lifting analysis: the texts that identify the
// job and its lifting tasks; conversion from and to the flat records, and
// the keyword parameter file "NIOSHLIFTPARAMDESCRIPTION".
#ifndef KORVEL_MISC_PROCESS_NIOSHLIFTPARAM_H
#define KORVEL_MISC_PROCESS_NIOSHLIFTPARAM_H

#include <list>
#include <string>

#include "misc/process/NioshLiftTaskParam.h"
#include "misc/process/nioshkernel.h"

class NioshLiftParam {
 public:
  enum TokenId {
    TK_HEADER = 0,
    TK_VERSION,
    TK_REVISION,
    TK_DEPARTMENT,
    TK_DATE,
    TK_ANALYST,
    TK_ACTIVITY,
    TK_NUM_DESCRIPTIONS,
    TK_DESCRIPTION,
    TK_NUM_TASKS,
    TK_AVERAGE_WEIGHT,
    TK_MAX_WEIGHT,
    TK_FREQUENCY,
    TK_LIFTDURATION,
    TK_CONTROL,
    TK_COUPLING_CLASS,
    TK_HORIZONTAL_LOCATION_START,
    TK_VERTICAL_LOCATION_START,
    TK_ASYMMETRY_ANGLE_START,
    TK_HORIZONTAL_LOCATION_END,
    TK_VERTICAL_LOCATION_END,
    TK_ASYMMETRY_ANGLE_END,
    TK_UNKNOWN = 22,
    TK_EOF = 23
  };

  const std::string& getDepartment() const { return department; }
  const std::string& getDate() const { return date; }
  const std::string& getAnalyst() const { return analyst; }
  const std::string& getActivity() const { return activity; }
  const std::list<std::string>& getDescription() const { return description; }
  const std::list<NioshLiftTaskParam>& getTasks() const { return tasks; }
  void setDepartment(const std::string& v) { department = v; }
  void setDate(const std::string& v) { date = v; }
  void setAnalyst(const std::string& v) { analyst = v; }
  void setActivity(const std::string& v) { activity = v; }
  void setDescription(const std::list<std::string>& v) { description = v; }
  void setTasks(const std::list<NioshLiftTaskParam>& v) { tasks = v; }

  // Fresh tracked copies in the record (ProcessError 3 on shortage).
  void getParameters(tNioshLiftParam& record) const;
  // Checks the record (NioshError 200 to 215; ProcessError 2 for a count
  // above 0 with a null array) and takes it; nothing changes on failure.
  void setParameters(const tNioshLiftParam& record);
  static void clearParameters(tNioshLiftParam& record);
  static void checkParameters(const tNioshLiftParam& record);

  // NioshError 300 (open), 307 (format); texts read before a format
  // failure are already stored.
  void readParameters(const std::string& file);
  // NioshError 300 (open), 304 (write); the old file stays on failure.
  void writeParameters(const std::string& file) const;

  static std::string getTokenStr(TokenId id);
  static TokenId getTokenId(const std::string& text);
  static std::string getLiftDurationStr(tNioshLiftDuration v);
  static tNioshLiftDuration getLiftDuration(const std::string& text);
  static std::string getControlStr(tNioshLiftSignCntrl v);
  static tNioshLiftSignCntrl getControl(const std::string& text);
  static std::string getCouplingClassStr(tNioshLiftCoupling v);
  static tNioshLiftCoupling getCouplingClass(const std::string& text);

 private:
  void getParameters(tNioshLiftGeneral& general) const;
  void getParameters(int& count, tNioshLiftTaskParam*& array) const;
  static bool checkGeneralString(const char* text) { return text != nullptr; }
  static bool checkGeneralCount(int count) { return count >= 0; }

  std::string department;
  std::string date;
  std::string analyst;
  std::string activity;
  std::list<std::string> description;
  std::list<NioshLiftTaskParam> tasks;
};

#endif  // KORVEL_MISC_PROCESS_NIOSHLIFTPARAM_H
