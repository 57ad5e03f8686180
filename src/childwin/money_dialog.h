// Money amounts in dialog fields: reading what the user typed and showing
// an amount, over the money text helpers of timefmt. Here, below the
// windows, so that every record window's dialogs can use them.
#pragma once

#include <cstdint>

#include "os/types.h"
#include "timefmt/money_text.h"

namespace tavlin {

// The amount typed in control `id` of `dialog` (its first 39 characters),
// in hundredths; -1 when the text is not a single non-negative number.
std::int32_t MoneyGetDlgItem(platform::WindowHandle dialog, int id);

// The same, telling why a text is refused (MoneyParse); `amount` is 0 then.
MoneyParseResult MoneyReadDlgItem(platform::WindowHandle dialog, int id, std::int32_t* amount);

// Shows `amount` in control `id`, with separators when `separators` is
// non-zero. Returns 1.
int MoneySetDlgItem(platform::WindowHandle dialog, int id, std::int32_t amount, int separators);

}  // namespace tavlin
