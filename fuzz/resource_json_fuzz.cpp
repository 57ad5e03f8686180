// Any text as a resource import: refused with a message, or a record that
// exports and imports again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tool_catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto rsc = tavlin::tool::ResourceFromJson(text, &error);
  if (!rsc) {
    if (error.empty()) std::abort();
    return 0;
  }
  const auto again = tavlin::tool::ResourceFromJson(tavlin::tool::ResourceToJson(*rsc), &error);
  if (!again || std::memcmp(&*again, &*rsc, sizeof *rsc) != 0) std::abort();
  return 0;
}
