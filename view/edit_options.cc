#include "view/edit_options.h"

#include <algorithm>

namespace codalith {
namespace {
EditOptionsProvider g_provider;
}

void SetEditOptionsProvider(EditOptionsProvider provider) {
  g_provider = std::move(provider);
}

DocumentOptions EditOptionsFor(const FileBuffer& buffer) {
  DocumentOptions o = g_provider ? g_provider(buffer) : DocumentOptions{};
  o.tabWidth = std::clamp(o.tabWidth, kMinTabWidth, kMaxTabWidth);
  o.marginWidth = std::clamp(o.marginWidth, kMinMarginWidth, kMaxMarginWidth);
  return o;
}

}  // namespace codalith
