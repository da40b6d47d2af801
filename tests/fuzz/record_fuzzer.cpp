// Damages a record that the effect FUZZED_EFFECT has made, and hands it back.

#include "tests/support/record_damage.h"

namespace {

const sonavex::test::StoredRecord& Record() {
    static const sonavex::test::StoredRecord record(FUZZED_EFFECT);
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Record();  // loads the module before the fuzzer takes stock of what to cover
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Record().LoadDamaged({data, size});
    return 0;
}
