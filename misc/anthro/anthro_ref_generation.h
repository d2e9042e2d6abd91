// Anthropometric reference export: a control file that lists reference
// manikins (family, region, reference year, type, sex, age group, nation,
// acceleration year and three lead measures) becomes a tree of
// body-dimension data sets (PART I, "<family>/<region>/<year>/<type>.bd"
// beside the control file) and, from every ".bd" file under that
// directory, a tree of readable text files with the body dimensions (PART
// II, ".txt").  Both passes log to "<control file name>.log" beside it.
// The kernel's flat interface must be open.
#ifndef KORVEL_MISC_ANTHRO_ANTHRO_REF_GENERATION_H
#define KORVEL_MISC_ANTHRO_ANTHRO_REF_GENERATION_H

#include <list>
#include <map>
#include <ostream>
#include <string>

// The answer to the question whether an existing output file is replaced.
enum tOverWriteQuery {
  OWQ_OVERWRITE = 0,      // this file
  OWQ_OVERWRITE_ALL = 1,  // this and every later file of the pass, without asking
  OWQ_SKIP = 2,           // keep the file, skip the data set
  OWQ_ABORT = 3
};
// Asked with the existing file's path; null: always overwrite.
typedef tOverWriteQuery (*tOverWriteQueryFunction)(const std::string& path);

// The words of a reference manikin shown in its text file.
struct tManikinParameter {
  std::string gender;
  std::string family;
  std::string region;
  std::string referenceYear;
  std::string type;
};

class AnthroRefGeneration {
 public:
  AnthroRefGeneration(const std::string& outputDirectory, const std::string& controlFile,
                      const std::string& logFile);
  ~AnthroRefGeneration();

  // PART I: true when the control file was read to its end; false when it
  // cannot be opened or the caller aborted.
  bool generate(tOverWriteQueryFunction query) const;

 private:
  std::string outputDirectory_;  // ends with "/"
  std::string controlFile_;
  std::string logFile_;
};

// PART II: a text file for every ".bd" file under the directory; true
// (also after an abort).
bool generateAsciiFiles(const std::string& outputDirectory, const std::string& logFile,
                        tOverWriteQueryFunction query);

// The entry point of the anthropometric reference window.
void generateAnthroRefFiles(const std::string& controlFile, tOverWriteQueryFunction query);

// Internal operations, open for the tests.
namespace anthro_ref {
// 0 with either a typology class ("T<integer>") or a percentile
// ("P<real>"); 1 otherwise.
int parseLeadMeasure(const std::string& word, bool* isClass, long* typologyClass,
                     double* percentile);
// Family, region, year and type of a relative path "f/r/y/Type.bd", the
// type spelt for reading ("Male-50Percentile" -> "Male - 50 Percentile").
tManikinParameter parseManikinParameter(const std::string& relativePath);
std::string genderName(long sex);
// The relative paths of the files with the extension under the directory,
// in text order.
std::list<std::string> listFilesRecursive(const std::string& directory,
                                          const std::string& extension);
std::string lastPathComponent(const std::string& path);
// Lead index -> percentile; 0 or an error code (logged to `log`).
long setLeadMeasuresFromPercentiles(const std::map<int, double>& percentiles, std::ostream& log,
                                    long manikin);
bool writeAnthroRefAsciiFile(const tManikinParameter& parameter, long manikin,
                             const std::string& path);
}  // namespace anthro_ref

#endif  // KORVEL_MISC_ANTHRO_ANTHRO_REF_GENERATION_H
