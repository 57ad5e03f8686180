// Any text as a plan import: refused with a message, or a plan whose export
// is accepted again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tool_plan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tavlin::PlanDocument doc;
  std::string error;
  if (tavlin::PlanFromJson(text, &doc, &error) != 1) {
    if (error.empty()) std::abort();
    return 0;
  }
  std::string json;
  if (tavlin::PlanToJson(doc, &json, &error) != 1) return 0;
  tavlin::PlanDocument again;
  if (tavlin::PlanFromJson(json, &again, &error) != 1) std::abort();
  return 0;
}
