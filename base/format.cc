/*
 * FormatArg holds one value tagged with its kind, and its As methods convert it to whatever a
 * conversion asks for. FormatArgs scans the format and copies plain text through. For each
 * conversion it rebuilds the flags, width and precision, then calls snprintf with a length
 * modifier of its own choosing, so the printf call always matches the converted value. Arguments
 * are used in order, one per conversion.
 */
#include "base/format.h"

#include <cstdio>

namespace codalith {

// Reals are truncated toward zero and text reads as 0, so "%d" given a string prints "0".
int64_t FormatArg::AsSigned() const {
  switch (kind_) {
    case Kind::Signed:
      return i_;
    case Kind::Unsigned:
      return static_cast<int64_t>(u_);
    case Kind::Real:
      return static_cast<int64_t>(d_);
    case Kind::Text:
      return 0;
  }
  return 0;
}

uint64_t FormatArg::AsUnsigned() const {
  // A negative signed value wraps: -1 printed with "%u" gives 18446744073709551615.
  return kind_ == Kind::Unsigned ? u_ : static_cast<uint64_t>(AsSigned());
}

double FormatArg::AsReal() const {
  switch (kind_) {
    case Kind::Real:
      return d_;
    case Kind::Unsigned:
      return static_cast<double>(u_);
    default:
      return static_cast<double>(AsSigned());
  }
}

std::string FormatArg::AsText() const {
  switch (kind_) {
    case Kind::Text:
      return std::string(s_);
    case Kind::Signed:
      return std::to_string(i_);
    case Kind::Unsigned:
      return std::to_string(u_);
    case Kind::Real:
      // std::to_string prints six decimals, so "%s" given 2.5 shows "2.500000".
      return std::to_string(d_);
  }
  return {};
}

std::string FormatArgs(std::string_view format, const std::vector<FormatArg>& args) {
  std::string out;
  out.reserve(format.size() + 32);
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%') {
      out += c;
      continue;
    }
    // "%%" produces one '%' and takes no argument.
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Collect one conversion: flags, width, precision, length modifiers, conversion letter.
    size_t j = i + 1;
    std::string flags;
    while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos)
      flags += format[j++];
    std::string width;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') width += format[j++];
    std::string precision;
    if (j < format.size() && format[j] == '.') {
      precision = ".";
      ++j;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9') precision += format[j++];
    }
    while (j < format.size() && (format[j] == 'l' || format[j] == 'h' || format[j] == 'z')) ++j;
    if (j >= format.size()) {  // a lone trailing '%' stays as written
      out.append(format.substr(i));
      break;
    }
    char conv = format[j];
    std::string conversion = "%" + flags + width + precision;
    char buf[64];
    // A conversion with no argument left prints nothing but still advances `next`.
    const FormatArg* arg = next < args.size() ? &args[next] : nullptr;
    switch (conv) {
      case 'd':
      case 'i':
        if (arg) {
          // "%-5d" with 42 becomes "%-5lld" and prints "42   ".
          std::snprintf(buf, sizeof buf, (conversion + "lld").c_str(),
                        static_cast<long long>(arg->AsSigned()));
          out += buf;
        }
        ++next;
        break;
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        if (arg) {
          std::snprintf(buf, sizeof buf, (conversion + "ll" + conv).c_str(),
                        static_cast<unsigned long long>(arg->AsUnsigned()));
          out += buf;
        }
        ++next;
        break;
      case 'c':
        if (arg) {
          std::snprintf(buf, sizeof buf, (conversion + "c").c_str(),
                        static_cast<int>(arg->AsSigned()));
          out += buf;
        }
        ++next;
        break;
      case 'f':
      case 'g':
      case 'e':
        if (arg) {
          std::snprintf(buf, sizeof buf, (conversion + conv).c_str(), arg->AsReal());
          out += buf;
        }
        ++next;
        break;
      case 's':
        if (arg) {
          std::string text = arg->AsText();
          // Strings are measured first and written into a buffer of that size, so they are not
          // limited by `buf`; precision still cuts them, as with "%-28.28s".
          int needed = std::snprintf(nullptr, 0, (conversion + "s").c_str(), text.c_str());
          if (needed > 0) {
            std::string piece(static_cast<size_t>(needed) + 1, '\0');
            std::snprintf(piece.data(), piece.size(), (conversion + "s").c_str(), text.c_str());
            piece.resize(static_cast<size_t>(needed));
            out += piece;
          }
        }
        ++next;
        break;
      default:  // unknown conversion: copy it through unchanged
        // An unknown letter such as "%q" is copied as written and uses up no argument.
        out.append(format.substr(i, j - i + 1));
        break;
    }
    // Leaves `i` on the conversion letter; the loop's increment moves past it.
    i = j;
  }
  return out;
}

}  // namespace codalith
