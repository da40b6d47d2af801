#pragma once

#include <span>

namespace sonavex::numeric {

/// Solves A x = b for a symmetric positive definite A of order b.size(), stored column by column.
/// Only the lower triangle is read, and it is overwritten by the factor; x replaces b.
/// False, with b unchanged, when A proves not to be positive definite.
[[nodiscard]] bool SolveCholesky(std::span<float> matrix, std::span<float> b);

}  // namespace sonavex::numeric
