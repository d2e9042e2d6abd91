// The records of one ZEFTA percentile data file, in file order, with an
// index by percentile.
//
// The file is text, one record per line of at most 1023 characters (LF or
// CR LF).  A line holds up to 27 decimal numbers: the percentile, angle 0,
// point 0, point 1, angle 1, point 2, angle 2, points 3 to 6 (each x, z,
// y) and x and z of point 7.  Parsing a line stops at the first missing or
// malformed number; a line without a percentile (a heading, a remark) is
// skipped, and text after the last line end is not read.
#ifndef KORVEL_MISC_PROCESS_ZEFTAPARAM_H
#define KORVEL_MISC_PROCESS_ZEFTAPARAM_H

#include <istream>
#include <map>
#include <string>
#include <vector>

#include "misc/process/ZeftaPercParam.h"

class ZeftaParam {
 public:
  ZeftaParam() = default;
  ZeftaParam(const ZeftaParam&) = default;
  ZeftaParam& operator=(const ZeftaParam&) = default;

  // Clears the set and reads the file.  ZeftaError 15 when it cannot be
  // opened, 16 for a read error or an over-long line, 22 for a repeated
  // percentile; the set then holds the records before the failing line.
  void readFromFile(const std::string& path);
  // The same from an open stream (the data-file fuzz target reads bytes).
  void readFromStream(std::istream& in);

  // The record of exactly this percentile; ZeftaError 21 when none.
  const ZeftaPercParam& getPositionData(double percentile) const;
  // Percentiles of the fully defined records, in file order.
  std::vector<double> getFullDefPerc() const;
  const std::vector<ZeftaPercParam>& getRecords() const { return records_; }
  void clear();

 private:
  static bool getNextDataLine(std::istream& in, std::string& line);
  static bool getPositionData(const std::string& line, ZeftaPercParam& record);
  void addPercParam(const ZeftaPercParam& record);

  std::vector<ZeftaPercParam> records_;
  std::map<double, int> index_;
};

#endif  // KORVEL_MISC_PROCESS_ZEFTAPARAM_H
