// Random call sequences on any effect. The first byte is the id.

#include "tests/support/call_sequence.h"
#include "tests/support/hosting.h"

using namespace sonavex;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The fuzzer keeps pointers into every module it has seen, so none may unload.
    test::TheLibrary();
    static std::vector<std::unique_ptr<IEffectInstance>> keepers;
    for (const host::EffectEntry& entry : host::Catalogue())
        keepers.push_back(test::TheLibrary().CreateEffect(entry.id));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 0 && IsAssignedEffectId(data[0] % 54))
        test::RunCallSequence(test::TheLibrary(), data[0] % 54, {data + 1, size - 1});
    return 0;
}
