// Random call sequences on any effect, or on those that the environment variable FUZZED_IDS lists
// with commas between them. The first byte chooses the effect.

#include <cstdlib>

#include "tests/support/call_sequence.h"
#include "tests/support/hosting.h"

namespace {

using namespace sonavex;

/// One instance of each effect to fuzz. They keep the companion modules loaded, into which the
/// fuzzer holds pointers.
const std::vector<std::unique_ptr<IEffectInstance>>& Keepers() {
    const host::Library& library = test::TheLibrary();
    static const auto keepers = [&library] {
        std::vector<std::unique_ptr<IEffectInstance>> effects;
        if (const char* ids = std::getenv("FUZZED_IDS")) {
            for (const auto id : host::Split(ids, ','))
                effects.push_back(library.CreateEffect(host::FindEffect(id).id));
        } else {
            for (const auto& entry : host::Catalogue())
                effects.push_back(library.CreateEffect(entry.id));
        }
        return effects;
    }();
    return keepers;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Keepers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const DSP_ID id = Keepers()[data[0] % Keepers().size()]->GetEffectId();
    test::RunCallSequence(test::TheLibrary(), id, {data + 1, size - 1});
    return 0;
}
