// Shoe sizes in named size systems from a manikin's foot length ("LFUL").
//
// The tables come from "ShoeSizeTable.xml" in the directory of the path key
// "ANTHROPOMETRY": size tables ("SizeTable", "name") of gender tables
// ("GenderRelatedTable", "gender": a gender name, "Adult" or "Unisex") of
// mappings ("SizeMapping", "dimension": the largest foot length covered,
// "size").  They are read once per process; a failed reading is not
// repeated and keeps what was read completely before it.
//
// Errors are KorvelAnthropometryException: 3 no valid foot length, 7 no
// gender table, 10 no size table of that name, 14 no size for the length.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_SHOE_SIZE_TABLES_H
#define KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_SHOE_SIZE_TABLES_H

#include <list>
#include <map>
#include <string>

namespace NSModelFoundation {
class BasicManikin;
class IModelNode;
}  // namespace NSModelFoundation

namespace NSKorvel {

class ShoeSizeTables {
 public:
  struct TSizeMapping {
    double dimension = 0;
    double size = 0;
  };
  struct TGenderRelatedTable {
    std::string gender;
    std::list<TSizeMapping> mappings;
  };
  struct TSizeTable {
    std::string name;
    std::list<TGenderRelatedTable> genderTables;
  };

  // Loads the tables unless they are loaded.
  ShoeSizeTables();

  // The shoe size for the manikin's foot length "LFUL" (its measuring value)
  // plus `addition`: the size of the smallest dimension not below it, the
  // first on equal dimensions.  Uses the tables as loaded.
  double getShoeSize(const NSModelFoundation::BasicManikin& manikin, const std::string& table_name,
                     double addition) const;
  // The names of the loaded tables, ascending.
  std::list<std::string> getShoeSizeTableNames() const;
  // The mappings the named table gives for `gender`, in file order.
  std::list<TSizeMapping> getAllShoeSizesForTable(const std::string& gender,
                                                  const std::string& table_name) const;

  static void loadSizeTables();
  // For tests: forgets the tables, so that the next use loads again.
  static void resetSizeTables();

 private:
  static void loadSizeTable(const NSModelFoundation::IModelNode& node);
  static void loadGenderRelatedTable(const NSModelFoundation::IModelNode& node, TSizeTable& table);
  const TGenderRelatedTable* findGenderRelatedTable(const TSizeTable& table,
                                                    const std::string& gender) const;
  const TSizeTable& findTable(const std::string& table_name) const;

  static std::map<std::string, TSizeTable>& tables();
  static bool& loaded();
};

}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_SHOE_SIZE_TABLES_H
