#include "sonavex/loudness_normaliser.h"

namespace sonavex {

// Out of line, so that the module exports them along with the class's table of operations.
KvAuNormAPI::KvAuNormAPI() = default;
KvAuNormAPI::KvAuNormAPI(const KvAuNormAPI&) = default;
KvAuNormAPI& KvAuNormAPI::operator=(const KvAuNormAPI&) = default;
KvAuNormAPI::~KvAuNormAPI() = default;

}  // namespace sonavex
