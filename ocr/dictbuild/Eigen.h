// Eigen decomposition of a symmetric matrix (Householder tridiagonalisation
// and implicit QL), for the dictionary builder's statistics (sizes up to a
// few hundred).
#pragma once

#include <vector>

// a: n x n symmetric, row-major (overwritten). values: the n eigenvalues in
// descending order; vectors: n x n row-major, column k the unit eigenvector
// of values[k].
void symmetric_eigen(std::vector<double>& a, int n, std::vector<double>& values, std::vector<double>& vectors);
