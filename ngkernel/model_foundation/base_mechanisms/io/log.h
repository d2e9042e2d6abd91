// The kernel's log: one file per process, text grouped by named levels that
// are switched on or off.  Defaults come from the installation's level file
// (DefaultLogLevels in MODEL_DEFINITION), a user's level file ($TEMP/LogLevels)
// overrides them.  The file is $TEMP/LogNG.<pid>, created exclusively; it is
// removed at the end of the process when nothing was written to it.
//
// The log starts on its first use (not while the library loads), so that a
// program can set up its environment first; levels registered before that
// keep their identifiers.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_LOG_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_LOG_H

#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace NSModelFoundation {

class Log {
 public:
  // Registers a level name once (for example at load) and keeps its
  // identifier for quick tests with isEnabled.
  class RegisterLogLevel {
   public:
    explicit RegisterLogLevel(const std::string& name);
    int getId() const { return id_; }

   private:
    int id_;
  };

  // The process's log, started on first use.  A level file with a value
  // other than YES, yes, 1, NO, no, 0 throws ModelBaseException 69 (the next
  // use tries again); a missing installation ends the process (PathMap).
  static Log& getInstance();
  // The log for callers that must not fail (the exceptions): null when it
  // cannot be started; never throws and never ends the process.
  static Log* tryInstance() noexcept;
  // True once the log was closed at the end of the process.
  static bool isClosed();
  // Closes the log (removing an unwritten file) and switches every level
  // off; the next use starts it again.  For tests.
  static void reset();

  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // The identifier of a level; a new name is appended, switched off.
  int registerLogLevel(const std::string& name);
  int getLogLevelId(const std::string& name) { return registerLogLevel(name); }
  // Switches a known level; an unknown one throws ModelBaseException 69.
  void enableLogLevel(const std::string& name, bool on);
  bool isEnabled(int id) const;
  // Level names in registration order.
  std::vector<std::string> getLogLevels() const;

  // Redirects the log to `file_name` (emptied).  The old file is removed when
  // nothing was written to it.  The same name again changes nothing.
  void setTarget(const std::string& file_name);
  // The output stream; marks the file as written.  Writers call it only
  // after they found their level switched on.
  std::ostream& getStream();
  const std::string& getFileName() const { return file_name_; }
  // Held while a message is written: threads log one message at a time.
  static std::recursive_mutex& writeGuard();

 private:
  explicit Log(bool fatal_installation);
  static void readLevelFile(std::istream& in);
  void openDefaultFile();

  std::unique_ptr<std::streambuf> buffer_;
  std::unique_ptr<std::ostream> stream_;
  std::string file_name_;
  bool written_ = false;
};

// The levels the kernel tests by identifier, registered while it loads.
extern const Log::RegisterLogLevel kLogFileAccess;         // "FileAccess"
extern const Log::RegisterLogLevel kLogFailedFileAccess;   // "FailedFileAccess"
extern const Log::RegisterLogLevel kLogPosturePrediction;  // "PosturePrediction"

// Writes the pieces one after the other, then an end of line, when `level`
// is switched on.  An unknown level is registered, switched off.
template <class... Pieces>
void logMessage(const std::string& level, const Pieces&... pieces) {
  if (Log::isClosed()) return;
  std::lock_guard<std::recursive_mutex> lock(Log::writeGuard());
  Log& log = Log::getInstance();
  if (!log.isEnabled(log.getLogLevelId(level))) return;
  std::ostream& out = log.getStream();
  (out << ... << pieces) << std::endl;
}

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_LOG_H
