// Posture libraries: named postures kept in a tree, their ".plb" file (an
// XML model file) and the transfer of a posture to and from a manikin.
//
// The tree is an ordered map from a key to an entry.  Key 1 is the root
// (no entry, level 0); the entries have the keys 2 ... n+1 in tree order,
// each group followed by all its descendants, and each entry knows its
// level (1 directly under the root).
#ifndef KORVEL_MISC_TOOLS_POSTURE_LIBRARY_H
#define KORVEL_MISC_TOOLS_POSTURE_LIBRARY_H

#include <map>
#include <string>

namespace NSKorvelMisc {

// A stored posture: value name -> value, ordered bytewise.  Joint angles are
// "<generic joint>-x|-y|-z" in degrees, "LFIX" the length of the line of
// vision, "Translation-x|-y|-z" the position of the body point "GHZ".
using PostureValues = std::map<std::string, double>;

struct PostureLibraryEntry {
  std::string name;
  PostureValues posture;
  int level = 1;
};

class PostureLibrary {
 public:
  // Key -> entry, keys exactly 2 ... n+1.
  std::map<int, PostureLibraryEntry> entries;

  int size() const { return static_cast<int>(entries.size()); }
  // Number of tree items (the root and the entries).
  int items() const { return size() + 1; }
  // Level of an item: 0 for the root (1) and for keys outside the tree.
  int level(int item) const;
  // Items after `item` up to the first whose level is not greater.
  int descendants(int item) const;
  // Descendants one level below `item`.
  int children(int item) const;
  // The last item, or one whose next item is not deeper.
  bool isLeaf(int item) const;
  // Leaves among the descendants (*leaves) and those holding a posture.
  void counts(int item, int* postures, int* leaves) const;

  // Inserts an entry named `name` (no posture) as the last child of
  // `parent` (1: the root); the entries behind move one key up.  Returns
  // the new key, 0 when `parent` is no item.
  int insert(int parent, const std::string& name);
  // Removes the entry `item` with its descendants (1: every entry); the
  // entries behind move down so that the keys stay dense.  Returns the
  // number of entries removed.
  int remove(int item);
};

// The header values of a written file.
struct PostureLibraryHeader {
  std::string author;  // at most 49 characters
  std::string system;  // at most 49 characters
  int month = 1, day = 1, year = 1970, hour = 0, minute = 0;
};

// The login name, $SYSTEM ("[unknown]" where either is missing) and the
// local time now.
PostureLibraryHeader CurrentPostureLibraryHeader();

// The file's text: CR LF line ends, entries in key order.
std::string FormatPostureLibrary(const PostureLibrary& library, const PostureLibraryHeader& header);

// Writes the file beside `path` and renames it into place; false (the
// previous file untouched) when that fails.
bool WritePostureLibrary(const std::string& path, const PostureLibrary& library,
                         const PostureLibraryHeader& header);

// Deepest nesting of entries a file may hold.
constexpr int kMaxPostureLibraryDepth = 256;

// Reads a library file into *library (replaced only on success).  False
// when the file cannot be opened or read as an XML model file, has no
// "Postures" element, an entry lacks its name, or entries nest deeper than
// kMaxPostureLibraryDepth.
bool ReadPostureLibrary(const std::string& path, PostureLibrary* library);

// Puts the manikin into the posture: the line of vision's length, the
// joints known to the manikin (absent axes 0), then "GHZ" onto the stored
// translation (0 where absent).  0 on success; otherwise 1 with *failed
// naming the kernel call that failed (a failing line of vision stops
// before any joint is set).
int ApplyPosture(long manikin, const PostureValues& posture, const char** failed);

// Reads the manikin's posture: every present degree of freedom of every
// joint, "LFIX" where the eye can be read, the translation where "GHZ"
// exists.  0 on success (*posture replaced); 1 with *failed naming the
// kernel call when the joint list cannot be read (*posture unchanged).
int CapturePosture(long manikin, PostureValues* posture, const char** failed);

}  // namespace NSKorvelMisc

#endif  // KORVEL_MISC_TOOLS_POSTURE_LIBRARY_H
