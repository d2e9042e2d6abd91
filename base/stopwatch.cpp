/*
 * Times code sections by the monotonic clock and the processor clock and prints their averages in
 * the chosen unit. A section runs from start to end; end adds both durations to two pairs of sums,
 * one emptied by each automatic report and one kept until reset. Both kinds of report scale and
 * print through printAverages. An object holds a single start time, so sections on one object
 * cannot nest.
 */
#include "base/stopwatch.h"

#include <ctime>
#include <iomanip>
#include <iostream>

namespace {

std::int64_t MonotonicNs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

MilliSecTime::MilliSecTime() : ms_per_tick_(1e-6), start_(MonotonicNs()) {}

std::int32_t MilliSecTime::now() const {
  const double ms = static_cast<double>(MonotonicNs() - start_) * ms_per_tick_;
  // The cast goes through 64 bits because a double beyond the 32-bit range has no defined direct
  // conversion; 2^31 ms is about 24.8 days.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(ms));
}

PerfMeasure::PerfMeasure(int interval) : interval_(interval < 0 ? 0 : interval), out_(&std::cout) {}

void PerfMeasure::setOutputStream(std::ostream* stream) { out_ = stream ? stream : &std::cout; }

void PerfMeasure::reset() {
  count_ = 0;
  hr_since_report_ = clock_since_report_ = hr_since_reset_ = clock_since_reset_ = 0;
  label_.clear();
}

void PerfMeasure::start(const std::string& label) {
  label_ = label;
  hr_start_ = MonotonicNs();
  clock_start_ = static_cast<long>(clock());
}

void PerfMeasure::end(bool print_now) {
  ++count_;
  const double hr = static_cast<double>(MonotonicNs() - hr_start_) / 1e6;
  const double cl = static_cast<double>(static_cast<long>(clock()) - clock_start_) * 1000.0 /
                    static_cast<double>(CLOCKS_PER_SEC);
  hr_since_report_ += hr;
  hr_since_reset_ += hr;
  clock_since_report_ += cl;
  clock_since_reset_ += cl;
  // Interval 0 is tested first: it suppresses the report even with print_now and keeps the modulo
  // from dividing by zero.
  if (interval_ == 0 || (count_ % interval_ != 0 && !print_now)) return;
  int covered = count_ % interval_;
  // Remainder 0 stands for a full round: interval 5 at count 10 averages over 5 calls.
  if (covered == 0) covered = interval_;
  std::ostream& out = *out_;
  out << label_ << ": " << std::setw(4) << count_ << ". Average time";
  if (covered == 1)
    out << ": ";
  else
    out << " per " << std::setw(4) << covered << " call(s): ";
  printAverages(hr_since_report_, clock_since_report_, covered);
  hr_since_report_ = clock_since_report_ = 0;
}

void PerfMeasure::printAverageTime() {
  std::ostream& out = *out_;
  out << label_ << "  * total average time ";
  if (count_ > 1) out << "for " << std::setw(4) << count_ << " calls * ";
  printAverages(hr_since_reset_, clock_since_reset_, count_);
}

void PerfMeasure::printAverages(double hr_ms, double clock_ms, int calls) {
  std::ostream& out = *out_;
  // The stream is shared with other writers, so its flags and precision are restored at the end.
  const std::ios_base::fmtflags flags = out.flags();
  const std::streamsize precision = out.precision();
  double divisor = unit_ == SECONDS ? 1000.0 : unit_ == MINUTES ? 60000.0 : 1.0;
  const char* unit = unit_ == SECONDS ? " s" : unit_ == MINUTES ? " m" : " ms";
  const double n = calls > 0 ? calls : 1;
  out << std::fixed << std::setprecision(decimals_) << std::setw(8) << hr_ms / n / divisor << unit
      << " (clock: " << std::setw(8) << clock_ms / n / divisor << unit << ")" << std::endl;
  out.flags(flags);
  out.precision(precision);
}
