#include "sonavex/noise_reduction_api.h"

namespace sonavex {

// Out of line, so that the module has them to export.
KvAuNRAPI::KvAuNRAPI() = default;
KvAuNRAPI::KvAuNRAPI(const KvAuNRAPI&) = default;
KvAuNRAPI& KvAuNRAPI::operator=(const KvAuNRAPI&) = default;
KvAuNRAPI::~KvAuNRAPI() = default;

}  // namespace sonavex
