// Dense linear algebra in double on one thread: products, LU, inverse, symmetric
// eigen-decomposition, singular value decomposition and pseudo-inverse of the
// library beside Eigen on the same matrices (when Eigen is installed).

#include <random>

#include <benchmark/benchmark.h>

#include "linalg/vorlamatrix.h"
#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlavector.h"

#ifdef SERIVO_HAVE_EIGEN
#include <Eigen/Dense>
#endif

namespace {

// Uniform in [-1, 1), the same sequence for every benchmark of a size.
Matrix<double> randomMatrix(int n, int p, unsigned seed)
{
    // The seed ties a library benchmark to its Eigen peer: 1 and 2 for the product, 3 for LU and
    // inverse, 4 for the singular values, 5 for the pseudo-inverse, 7 for the symmetric matrices.
    // Changing it on one side alone would compare different matrices.
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Matrix<double> m(static_cast<unsigned int>(n), static_cast<unsigned int>(p));
    // Filled row by row, so m(i, j) gets draw i * p + j, counted from 0: in a 200 x 100 matrix
    // m(1, 0) gets draw 100.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) m(i, j) = u(g);
    return m;
}

// A random symmetric matrix: the upper triangle mirrored.
Matrix<double> randomSymmetric(int n)
{
    Matrix<double> m = randomMatrix(n, n, 7);
    // Only elements below the diagonal are overwritten, for example m(2, 0) with m(0, 2); the
    // diagonal keeps its own draws.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) m(i, j) = m(j, i);
    return m;
}

void product(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const Matrix<double> a = randomMatrix(n, n, 1);
    const Matrix<double> b = randomMatrix(n, n, 2);
    for (auto _ : state) {
        // The result is constructed inside the loop, so creating it belongs to the measured time,
        // unlike in eigenProduct, which writes to a matrix made beforehand.
        Matrix<double> c = a * b;
        benchmark::DoNotOptimize(c[0].data());
    }
}

void luDecomp(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const SquareMatrix<double> a(randomMatrix(n, n, 3));
    Vector<int> permutation;
    for (auto _ : state) {
        // The decomposition replaces the matrix it is called on, so each iteration starts from a
        // fresh copy of a; otherwise the second one would decompose the factors left by the first.
        // The copy is part of the time.
        SquareMatrix<double> lu(a);
        lu.luDecomp(permutation, 0.0);
        benchmark::DoNotOptimize(lu[0].data());
    }
}

void inverse(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // The same seed and sizes as in luDecomp, so both work on the same matrix. a is const, and no
    // copy is needed per iteration.
    const SquareMatrix<double> a(randomMatrix(n, n, 3));
    for (auto _ : state) {
        SquareMatrix<double> r = a.inverse();
        benchmark::DoNotOptimize(r[0].data());
    }
}

void eigenJacobi(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const SquareMatrix<double> a(randomSymmetric(n));
    // Both outputs live outside the loop, so their construction is not timed.
    Vector<double> values;
    SquareMatrix<double> vectors;
    for (auto _ : state) {
        a.eigenJacobi(values, vectors, true);
        benchmark::DoNotOptimize(values.data());
    }
}

void svd(benchmark::State& state)
{
    // range(0) is the number of rows and range(1) the number of columns; eigenJacobiSvd and
    // eigenBdcSvdThin read them in the same order.
    const Matrix<double> a = randomMatrix(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 4);
    SquareMatrix<double> U, V;
    for (auto _ : state) {
        Vector<double> w = a.svd(&U, &V);
        benchmark::DoNotOptimize(w.data());
    }
}

void pinverse(benchmark::State& state)
{
    const Matrix<double> a = randomMatrix(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 5);
    for (auto _ : state) {
        // The result has the transposed shape: a 100 x 50 matrix gives a 50 x 100 one.
        Matrix<double> r = a.pinverse();
        benchmark::DoNotOptimize(r[0].data());
    }
}

#ifdef SERIVO_HAVE_EIGEN

Eigen::MatrixXd toEigen(const Matrix<double>& m)
{
    Eigen::MatrixXd e(m.getSize1(), m.getSize2());
    // Copied by index rather than as a block, because MatrixXd stores its elements column by
    // column and a block copy of rows would transpose the matrix.
    for (int i = 0; i < m.getSize1(); ++i)
        for (int j = 0; j < m.getSize2(); ++j) e(i, j) = m(i, j);
    return e;
}

void eigenProduct(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const Eigen::MatrixXd a = toEigen(randomMatrix(n, n, 1));
    const Eigen::MatrixXd b = toEigen(randomMatrix(n, n, 2));
    Eigen::MatrixXd c(n, n);
    for (auto _ : state) {
        // noalias lets Eigen write straight into c without a temporary, which is valid only
        // because c shares no storage with a or b.
        c.noalias() = a * b;
        benchmark::DoNotOptimize(c.data());
    }
}

void eigenPartialPivLu(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const Eigen::MatrixXd a = toEigen(randomMatrix(n, n, 3));
    for (auto _ : state) {
        // The constructor copies a and factors the copy, which matches the copy timed in luDecomp.
        Eigen::PartialPivLU<Eigen::MatrixXd> lu(a);
        benchmark::DoNotOptimize(lu.matrixLU().data());
    }
}

void eigenInverse(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const Eigen::MatrixXd a = toEigen(randomMatrix(n, n, 3));
    Eigen::MatrixXd r(n, n);
    for (auto _ : state) {
        r = a.inverse();
        benchmark::DoNotOptimize(r.data());
    }
}

void eigenJacobiSvdSymmetric(benchmark::State& state)
{
    // The matrix that eigenJacobi decomposes. Its singular values are the absolute eigenvalues, so
    // an eigenvalue of -2 shows up as 2.
    const Eigen::MatrixXd a = toEigen(randomSymmetric(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        Eigen::JacobiSVD<Eigen::MatrixXd> s(a, Eigen::ComputeFullU | Eigen::ComputeFullV);
        benchmark::DoNotOptimize(s.singularValues().data());
    }
}

void eigenSelfAdjoint(benchmark::State& state)
{
    const Eigen::MatrixXd a = toEigen(randomSymmetric(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // The solver reads only the lower triangle and computes the eigenvectors too by default.
        Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> s(a);
        benchmark::DoNotOptimize(s.eigenvalues().data());
    }
}

void eigenJacobiSvd(benchmark::State& state)
{
    const Eigen::MatrixXd a =
        toEigen(randomMatrix(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 4));
    for (auto _ : state) {
        // Full factors are square: a 200 x 100 input gives a 200 x 200 U and a 100 x 100 V.
        Eigen::JacobiSVD<Eigen::MatrixXd> s(a, Eigen::ComputeFullU | Eigen::ComputeFullV);
        benchmark::DoNotOptimize(s.singularValues().data());
    }
}

void eigenBdcSvdThin(benchmark::State& state)
{
    const Eigen::MatrixXd a =
        toEigen(randomMatrix(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 4));
    for (auto _ : state) {
        // With thin factors the U of a 200 x 100 input has only 100 columns, so less is computed
        // here than in eigenJacobiSvd.
        Eigen::BDCSVD<Eigen::MatrixXd> s(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
        benchmark::DoNotOptimize(s.singularValues().data());
    }
}

void eigenCompleteOrthogonal(benchmark::State& state)
{
    const Eigen::MatrixXd a =
        toEigen(randomMatrix(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 5));
    Eigen::MatrixXd r;
    for (auto _ : state) {
        Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd> c(a);
        // pseudoInverse returns an expression; the assignment to r is what evaluates it.
        r = c.pseudoInverse();
        benchmark::DoNotOptimize(r.data());
    }
}

#endif

}  // namespace

BENCHMARK(product)->Arg(64)->Arg(256);
BENCHMARK(luDecomp)->Arg(128)->Arg(256);
BENCHMARK(inverse)->Arg(128)->Arg(256);
BENCHMARK(eigenJacobi)->Arg(32)->Arg(128);
BENCHMARK(svd)->Args({64, 64})->Args({200, 100});
BENCHMARK(pinverse)->Args({100, 50});

#ifdef SERIVO_HAVE_EIGEN
// These sizes repeat those of the library's benchmarks above; a size changed in one list needs the
// same change in the other to keep its counterpart.
BENCHMARK(eigenProduct)->Arg(64)->Arg(256);
BENCHMARK(eigenPartialPivLu)->Arg(128)->Arg(256);
BENCHMARK(eigenInverse)->Arg(128)->Arg(256);
BENCHMARK(eigenJacobiSvdSymmetric)->Arg(32)->Arg(128);
BENCHMARK(eigenSelfAdjoint)->Arg(32)->Arg(128);
BENCHMARK(eigenJacobiSvd)->Args({64, 64})->Args({200, 100});
BENCHMARK(eigenBdcSvdThin)->Args({64, 64})->Args({200, 100});
BENCHMARK(eigenCompleteOrthogonal)->Args({100, 50});
#endif

BENCHMARK_MAIN();
