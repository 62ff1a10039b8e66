#pragma once
// The figures the benchmarks take of their timings.

#include <algorithm>
#include <vector>

namespace bench {

inline double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace bench
