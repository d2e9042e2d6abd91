// The task of one motion simulation: action, strategy, chosen sub-strategies,
// the geometry object chosen for each environment role and, per restriction,
// its object and active flag.  Saved to and read from an XML document with
// the root element "KORVELMotionSimulationTask".
#ifndef KORVEL_DBBMOTSIM_MOTIONSIMULATIONTASK_H
#define KORVEL_DBBMOTSIM_MOTIONSIMULATIONTASK_H

#include <map>
#include <ostream>
#include <string>
#include <utility>

namespace NSAnimCore {

class MotionSimulationTask {
 public:
  // Results of save and load.
  enum Errorcode {
    OK = 0,
    XML_EXCEPTION = 1,    // the parser raised an exception, or writing failed
    PARSE_ERRORS = 2,     // the parser reported errors in the document
    MISSING_ELEMENT = 3,  // a needed element or attribute is missing or unreadable
    WRONG_VERSION = 4,    // the format version is not 1.0
    TEXT_TOO_LONG = 5     // save: a text longer than the document's readers take
  };
  // The longest text (in bytes) of a task document's attributes: the
  // element reader refuses longer values, so save refuses them too.
  static constexpr size_t kMaxText = 255;

  // Initialises Xerces-C for the library's lifetime (terminated at unload);
  // a failure throws BaseException 2 with the parser's message.
  class XercesInitializer {
   public:
    XercesInitializer();
    ~XercesInitializer();
    XercesInitializer(const XercesInitializer&) = delete;
    XercesInitializer& operator=(const XercesInitializer&) = delete;
  };

  MotionSimulationTask() = default;

  // Writes the document into a temporary file beside fileName and renames
  // it into place: a failure leaves a previous file as it was.
  Errorcode save(const std::string& fileName) const;
  // Adds the document's entries to the task (load into a fresh task).  On
  // failure the task keeps what was read before it.
  Errorcode load(const std::string& fileName);

  std::string action;
  std::string strategy;
  // Each map is ordered by key (byte-wise); equal keys keep their insertion
  // order.
  std::multimap<std::string, std::string> subStrategies;  // type -> selected name
  std::multimap<std::string, std::string> environment;    // role object -> geometry object
  std::multimap<std::string, std::pair<std::string, bool>>
      restrictions;  // name -> (object, active)

 private:
  friend struct MotionSimulationTaskDom;
};

// The text form: "Motion Simulation Task:", the action, the strategy and the
// three lists, one entry a line.
std::ostream& operator<<(std::ostream& out, const MotionSimulationTask& task);

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_MOTIONSIMULATIONTASK_H
