#pragma once
// printf-style formatting for the program's message texts ("%s", "%d", "%ld", "%-28.28s",
// "%06u", ...). Arguments are type-checked at run time: a conversion that does not fit its
// argument prints the argument as best it can instead of reading garbage.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace codalith {

class FormatArg {
 public:
  enum class Kind { Signed, Unsigned, Text, Real };

  template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
  FormatArg(T v) : kind_(Kind::Signed), i_(v) {}
  template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T>, int> = 0>
  FormatArg(T v) : kind_(Kind::Unsigned), u_(v) {}
  FormatArg(double v) : kind_(Kind::Real), d_(v) {}
  FormatArg(std::string_view v) : kind_(Kind::Text), s_(v) {}
  FormatArg(const std::string& v) : kind_(Kind::Text), s_(v) {}
  FormatArg(const char* v) : kind_(Kind::Text), s_(v ? v : "(null)") {}

  Kind kind() const { return kind_; }
  int64_t AsSigned() const;
  uint64_t AsUnsigned() const;
  double AsReal() const;
  std::string AsText() const;

 private:
  Kind kind_;
  int64_t i_ = 0;
  uint64_t u_ = 0;
  double d_ = 0;
  std::string_view s_;
};

std::string FormatArgs(std::string_view format, const std::vector<FormatArg>& args);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
  return FormatArgs(format, std::vector<FormatArg>{FormatArg(args)...});
}

}  // namespace codalith
