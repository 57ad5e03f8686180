#include "childwin/dialog_refuse.h"


#include "platform/dialog.h"

namespace tavlin::childwin {

void RefuseFocus(platform::WindowHandle dialog, int field) {
  platform::SetDlgItemFocus(dialog, field);
  platform::EditSetSelection(platform::GetDlgItem(dialog, field), 0, -1);
}

void RefuseFieldText(platform::WindowHandle dialog, int field, const RefuseStyle& style,
                     std::string_view text) {
  platform::ShowMessageBox(dialog, text, StringText(style.caption).value_or("Error"),
                           platform::kMbOk | style.icon);
  RefuseFocus(dialog, field);
}

}  // namespace tavlin::childwin
