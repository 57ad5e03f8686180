#include "childwin/money_dialog.h"

#include "platform/dialog.h"

namespace tavlin {

std::int32_t MoneyGetDlgItem(platform::WindowHandle dialog, int id) {
  return MoneyFromText(platform::GetDlgItemText(dialog, id, kMoneyFieldChars));
}

MoneyParseResult MoneyReadDlgItem(platform::WindowHandle dialog, int id, std::int32_t* amount) {
  return MoneyParse(platform::GetDlgItemText(dialog, id, kMoneyFieldChars), amount);
}

int MoneySetDlgItem(platform::WindowHandle dialog, int id, std::int32_t amount, int separators) {
  platform::SetDlgItemText(dialog, id, MoneyText(amount, separators != 0));
  return 1;
}

}  // namespace tavlin
