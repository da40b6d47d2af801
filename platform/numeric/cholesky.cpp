/*
 * Factors the matrix in the caller's memory and solves over the right-hand side, so neither is
 * copied.
 */
#include "platform/numeric/cholesky.h"

#include <Eigen/Cholesky>

namespace sonavex::numeric {

bool SolveCholesky(std::span<float> matrix, std::span<float> b) {
    const auto order = static_cast<Eigen::Index>(b.size());
    Eigen::Map<Eigen::MatrixXf> storage(matrix.data(), order, order);
    // The Ref puts the factor into storage itself, so the diagonal tested below is the factor's.
    const Eigen::LLT<Eigen::Ref<Eigen::MatrixXf>, Eigen::Lower> factor(storage);
    // A NaN passes Eigen's test for a non-positive pivot.
    if (factor.info() != Eigen::Success || !storage.diagonal().allFinite()) return false;
    Eigen::Map<Eigen::VectorXf> solution(b.data(), order);
    factor.solveInPlace(solution);
    return true;
}

}  // namespace sonavex::numeric
