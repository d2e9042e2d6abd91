// VORDAX anthropometric data sets: a numbered set of text files in one
// directory, "info<N>.ant" and one length and one circumference file per
// compound body part (each also spelt in capitals).
#ifndef KORVEL_NGKERNEL_KVS_C_EMULATION_KVS_VORDAX_H
#define KORVEL_NGKERNEL_KVS_C_EMULATION_KVS_VORDAX_H

#include <fstream>
#include <istream>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_records.h"
#include "ngkernel/kvs_c_emulation/kvs38_base.h"

namespace NSKorvel {
namespace NSInterface {
class Manikin;
}
}  // namespace NSKorvel

class KvsVordax : public Kvs38Base {
 public:
  using Manikin = NSKorvel::NSInterface::Manikin;
  using Rows = std::vector<std::vector<double>>;

  // The import of data set `number` of the directory into the manikin: the
  // info file is checked against the manikin (90097 for another gender)
  // and the manikin's typology set; then the length and circumference
  // files become the body parts' lengths and the skin slices' parameters,
  // the hands' from the installation's reference files ($KORVEL_RT/vordax)
  // scaled to the data set's hand size.  Each kind is checked whole before
  // any value is set.  InterfaceException 90098 / 90099 for a body-part
  // name or slice flag that does not match the legacy model, 90101 / 90102
  // for a length / circumference value that cannot be read, 90096 for a
  // missing "END", 90070 for a file that does not open or a hand reference
  // number that is not positive, 90057 without KORVEL_RT, and the setters'
  // codes (90079 out of range).  Restoring the manikin on failure is the
  // caller's business.
  void readAnthroData(Manikin& manikin, const std::string& directory, long number) const;
  // The legacy model of the manikin: its gender, detailed hands, and its
  // shoe model ("Pelko" shoe model 1, "DIN" 2, any other none).
  Kvs38ModFlag getModFlagOfManikin(Manikin& manikin) const;
  // Checks the info file against the manikin and sets its typology.
  void checkManState(Manikin& manikin, std::istream& info) const;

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
  // The data file of a compound ("ibe", "hbe", ...; the feet by shoe model).
  std::string buildBodyPartFileName(const std::string& directory, long number,
                                    const std::string& compound, const std::string& shoe_model,
                                    bool length, bool upper_case) const;
  // The name the legacy model uses for a data format's foot name.
  static std::string changeBodyPartName(const std::string& name);
  // $KORVEL_RT/vordax; 90057 when KORVEL_RT is not set.
  static std::string getReferenceDirectory();

  // The blocks of one compound, from the body part at `index` on (which
  // they advance): lengths rounded to 0.01 after scaling by `factor`;
  // circumference rows of |b|, |a| per pair, scaled, the first row of a
  // body part whose slice 1 lies at its joint taken twice.  The hand
  // readers take their factor, (A + B) / R, from the data file's third and
  // sixth line and the reference file's number.
  void readLengthBlock(std::istream& in, const std::string& compound, const Kvs38ModFlag& flags,
                       std::size_t& index, std::vector<double>& lengths, double factor) const;
  void readHandLengthData(std::istream& data, const std::string& hand, const std::string& compound,
                          const Kvs38ModFlag& flags, std::size_t& index, double& factor,
                          std::vector<double>& lengths) const;
  void readCircumferenceBlock(std::istream& in, const std::string& compound,
                              const Kvs38ModFlag& flags, std::size_t& index, Rows& rows,
                              double factor) const;
  void readHandCircumferenceData(std::ifstream& data, const std::string& hand,
                                 const std::string& compound, const Kvs38ModFlag& flags,
                                 std::size_t& index, double factor, Rows& rows) const;

 private:
  void openInfoFile(const std::string& directory, long number, std::ifstream& in) const;
  // False only for a hand's missing circumference file.
  bool openBodyPartFile(const std::string& directory, long number, const std::string& compound,
                        const std::string& shoe_model, bool length, std::ifstream& in) const;
  void openReferenceFile(const std::string& hand, const std::string& measure,
                         std::ifstream& in) const;
  void readAnthroLengthData(Manikin& manikin, const std::string& directory, long number,
                            double& right_factor, double& left_factor) const;
  void readAnthroCircumferenceData(Manikin& manikin, const std::string& directory, long number,
                                   double right_factor, double left_factor) const;
  bool isSpecialBodyPart(const Kvs38ModFlag& flags, const std::string& name) const;
  void copyCircumferenceRow(std::size_t source, std::size_t target, Rows& rows) const;
  void setLengthParameters(Manikin& manikin, const std::vector<double>& lengths,
                           const Kvs38ModFlag& flags, bool check_only) const;
};

#endif  // KORVEL_NGKERNEL_KVS_C_EMULATION_KVS_VORDAX_H
