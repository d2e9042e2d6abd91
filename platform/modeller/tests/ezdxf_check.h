// The independent reader of SAT text in the tests: a python3-ezdxf script
// that parses a file and checks its header, its pointers and record names.
//   python3 script path version product [record name ...]
// exits 0 when the file passes.
#ifndef KORVEL_PLATFORM_MODELLER_TESTS_EZDXF_CHECK_H
#define KORVEL_PLATFORM_MODELLER_TESTS_EZDXF_CHECK_H

namespace modeller_test {

inline const char kEzdxfCheckScript[] = R"(
import sys
from ezdxf.acis import sat
path, version, product = sys.argv[1], int(sys.argv[2]), sys.argv[3]
text = open(path).read()
b = sat.parse_sat(text)
h = b.header
assert h.version == version, h.version
assert h.product_id == product, h.product_id
assert abs(h.units_in_mm - 1.0) < 1e-12, h.units_in_mm
n = len(b.entities)
for rec in sat.parse_records(text.splitlines()[3:]):
    for tok in rec[1:]:
        if tok.startswith('$'):
            assert -1 <= int(tok[1:]) < n, tok
names = {e.name for e in b.entities}
missing = [x for x in sys.argv[4:] if x not in names]
assert not missing, missing
)";

}  // namespace modeller_test

#endif  // KORVEL_PLATFORM_MODELLER_TESTS_EZDXF_CHECK_H
