// A millisecond clock and a stop watch that prints average run times of
// marked code sections.
#ifndef KORVEL_BASE_STOPWATCH_H
#define KORVEL_BASE_STOPWATCH_H

#include <cstdint>
#include <ostream>
#include <string>

// Milliseconds elapsed since construction, from the monotonic clock.
class MilliSecTime {
 public:
  MilliSecTime();
  // Milliseconds since the start, truncated to 32 bits.
  std::int32_t now() const;

 private:
  double ms_per_tick_;
  std::int64_t start_;
};

// Measures marked sections (start ... end) and reports their averages every
// N calls, by the monotonic clock and by the processor clock.
class PerfMeasure {
 public:
  enum tTimeUnit { MILLISECONDS = 0, SECONDS = 1, MINUTES = 2 };

  // interval: calls between automatic reports (0 never, negative means 0).
  explicit PerfMeasure(int interval);

  void setTimeUnit(tTimeUnit unit) { unit_ = unit; }
  void setDecimalPlaces(int places) { decimals_ = places; }
  // null means standard output.
  void setOutputStream(std::ostream* stream);
  // Count and all accumulated times to 0, label emptied.
  void reset();
  // Stores the label and the start of the section.
  void start(const std::string& label);
  // Ends the section: adds one call; reports when the count reaches a
  // multiple of the interval, or at once when print_now is set.
  void end(bool print_now = false);
  // Prints the averages since the last reset.
  void printAverageTime();

  int count() const { return count_; }

 private:
  void printAverages(double hr_ms, double clock_ms, int calls);

  std::string label_;
  tTimeUnit unit_ = MILLISECONDS;
  int decimals_ = 1;
  int interval_;
  int count_ = 0;
  double hr_since_report_ = 0, clock_since_report_ = 0;
  double hr_since_reset_ = 0, clock_since_reset_ = 0;
  std::int64_t hr_start_ = 0;
  long clock_start_ = 0;
  std::ostream* out_;
};

#endif  // KORVEL_BASE_STOPWATCH_H
