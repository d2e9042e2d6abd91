// VORDAX anthropometric data sets: a numbered set of text files in one
// directory, "info<N>.ant" and one length and one circumference file per
// compound body part (each also spelt in capitals).
#ifndef KORVEL_NGKERNEL_KVS_C_EMULATION_KVS_VORDAX_H
#define KORVEL_NGKERNEL_KVS_C_EMULATION_KVS_VORDAX_H

#include <istream>
#include <string>

#include "ngkernel/flat_interface/kvs_records.h"
#include "ngkernel/kvs_c_emulation/kvs38_base.h"

class KvsVordax : public Kvs38Base {
 public:
  // Fills the record from the info file of data set `number` in the
  // directory and lists the shoe models ("", "Pelko", "DIN", in this order)
  // for which the data set has all four foot files.  The record's texts are
  // new (StrNewF2); on failure the record holds no text.
  // InterfaceException 90070 when the info file does not open, 90096 for a
  // wrong key or a missing "END" (or data after it), 90100 for a value that
  // cannot be read.
  void getManState(const std::string& directory, long number, tVordaxAnthroInfo& info) const;

  // Reads the info file's nine keys into the record (no shoe models).
  void readManStateFromInfoFile(std::istream& in, tVordaxAnthroInfo& info) const;
  // The next data line must be "END", followed by comment lines only;
  // 90096 otherwise.
  void expectEndLine(std::istream& in) const;
  // Whether the length and circumference files of both feet open for the
  // shoe model.
  bool footFilesExist(const std::string& directory, long number,
                      const std::string& shoe_model) const;

  // <directory>/<code><number, at least three digits>.<extension>.
  static std::string buildDataFileName(const std::string& directory, const std::string& code,
                                       long number, const std::string& extension);
};

#endif  // KORVEL_NGKERNEL_KVS_C_EMULATION_KVS_VORDAX_H
