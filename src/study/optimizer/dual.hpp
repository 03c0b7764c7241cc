#pragma once

#include <array>
#include <cmath>
#include <cstddef>

#include "review/fsrs_model.hpp"

namespace memora::study {

// A number with its derivatives by each of the 21 FSRS parameters: forward-mode automatic
// differentiation. The model's formulas are sums, products, quotients, exp, log and pow, each of
// which carries the derivatives along exactly (the chain rule), so a prediction's gradient costs
// one pass over the card's reviews.
struct Dual {
  double value = 0;
  std::array<double, kParameterCount> d{};

  Dual() = default;
  Dual(double constant) : value(constant) {}  // NOLINT: constants mix freely with variables

  // The parameter number `index` itself, whose derivative by itself is 1.
  static Dual variable(double value, std::size_t index) {
    Dual x(value);
    x.d[index] = 1;
    return x;
  }
};

inline double value_of(const Dual& x) {
  return x.value;
}

// The derivatives of a function of x at x: f'(x) times x's own.
inline Dual chain(const Dual& x, double value, double slope) {
  Dual result(value);
  for (std::size_t i = 0; i < kParameterCount; ++i) result.d[i] = slope * x.d[i];
  return result;
}

inline Dual operator+(const Dual& a, const Dual& b) {
  Dual result(a.value + b.value);
  for (std::size_t i = 0; i < kParameterCount; ++i) result.d[i] = a.d[i] + b.d[i];
  return result;
}
inline Dual operator-(const Dual& a, const Dual& b) {
  Dual result(a.value - b.value);
  for (std::size_t i = 0; i < kParameterCount; ++i) result.d[i] = a.d[i] - b.d[i];
  return result;
}
inline Dual operator-(const Dual& a) {
  return chain(a, -a.value, -1.0);
}
inline Dual operator*(const Dual& a, const Dual& b) {
  Dual result(a.value * b.value);
  for (std::size_t i = 0; i < kParameterCount; ++i) {
    result.d[i] = a.d[i] * b.value + b.d[i] * a.value;
  }
  return result;
}
inline Dual operator/(const Dual& a, const Dual& b) {
  double quotient = a.value / b.value;
  Dual result(quotient);
  for (std::size_t i = 0; i < kParameterCount; ++i) {
    result.d[i] = (a.d[i] - quotient * b.d[i]) / b.value;
  }
  return result;
}
inline Dual operator+(const Dual& a, double b) {
  Dual result = a;
  result.value += b;
  return result;
}
inline Dual operator+(double a, const Dual& b) {
  return b + a;
}
inline Dual operator-(const Dual& a, double b) {
  return a + -b;
}
inline Dual operator-(double a, const Dual& b) {
  return chain(b, a - b.value, -1.0);
}
inline Dual operator*(const Dual& a, double b) {
  return chain(a, a.value * b, b);
}
inline Dual operator*(double a, const Dual& b) {
  return b * a;
}
inline Dual operator/(const Dual& a, double b) {
  return chain(a, a.value / b, 1.0 / b);
}

inline Dual exp(const Dual& x) {
  double value = std::exp(x.value);
  return chain(x, value, value);
}
inline Dual log(const Dual& x) {
  return chain(x, std::log(x.value), 1.0 / x.value);
}
inline Dual pow(const Dual& base, double exponent) {
  double value = std::pow(base.value, exponent);
  return chain(base, value, exponent * value / base.value);
}
// base^exponent with both varying: d = value * (exponent' * ln base + exponent * base' / base).
inline Dual pow(const Dual& base, const Dual& exponent) {
  double value = std::pow(base.value, exponent.value);
  double log_base = std::log(base.value);
  double base_slope = value * exponent.value / base.value;
  Dual result(value);
  for (std::size_t i = 0; i < kParameterCount; ++i) {
    result.d[i] = base_slope * base.d[i] + value * log_base * exponent.d[i];
  }
  return result;
}

}  // namespace memora::study
