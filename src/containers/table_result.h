// The result type shared by the two container entry points, `ListTable` and
// `KeyedTable`.
//
// Each entry point returns, depending on its operation, a count, a number, a
// failure code or a pointer into the table's memory, all in one value: wide
// enough to carry a pointer, signed so that -1 stays -1. A pointer result is
// never negative and never 0, so "0 = nothing there" and "-1 = misuse" are
// told apart from pointers by value alone.
#pragma once

#include <cstdint>

namespace tavlin {

using TableResult = std::intptr_t;

// The pointer carried by a pointer result; nullptr for 0 and for any negative
// (failure) result, so that a failure is never dereferenced by mistake.
template <class T = void>
T* TablePointer(TableResult result) {
  return result > 0 ? reinterpret_cast<T*>(result) : nullptr;
}

// A pointer as a result value.
inline TableResult PointerResult(const void* pointer) {
  return reinterpret_cast<TableResult>(pointer);
}

}  // namespace tavlin
