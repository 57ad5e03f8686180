#include "childwin/dialog_refuse.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dialog.h"
#include "platform/test_hooks.h"
#include "platform/window.h"
#include "platform/platform_test_support.h"

namespace tavlin::childwin {
namespace {

using platform::WindowHandle;

constexpr int kName = 105;
constexpr int kOther = 106;

platform::DialogTemplate FieldsTemplate() {
  platform::DialogTemplate t;
  t.id = 9921;
  t.caption = "Fields";
  t.controls = {
      {platform::ControlKind::kEdit, kName, "", platform::kWsTabStop, 0, 0, 0, 0, 0},
      {platform::ControlKind::kEdit, kOther, "", platform::kWsTabStop, 0, 0, 0, 0, 0},
      {platform::ControlKind::kDefPushButton, 1, "&OK", platform::kWsTabStop, 0, 0, 0, 0, 0},
  };
  return t;
}

platform::LResult Quiet(WindowHandle, unsigned message, platform::WParam, platform::LParam) {
  return message == platform::kWmInitDialog ? 1 : 0;
}

// Every refusal shows its box in its style, puts the focus back on the
// field and selects the field's text: the next key typed replaces it.
TEST(DialogRefuseTest, TheBoxInItsStyleThenTheFieldFocusedWithItsTextSelected) {
  struct Case {
    RefuseStyle style;
    bool ownText;
    std::string caption;
    std::string text;
  };
  const Case cases[] = {
      {kRefuseError, false, "Error", "Please specify a unique Name."},
      {{kStrAddEntry, platform::kMbIconAsterisk}, false, "Add Entry", "Please specify a unique Name."},
      {kRefuseError, true, "Error", "The program's own words."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption + (c.ownText ? " own" : ""));
    platform::ScriptedMessageBoxes boxes;
    const WindowHandle dialog = platform::CreateDialog(FieldsTemplate(), nullptr, Quiet);
    ASSERT_NE(dialog, nullptr);
    platform::SetDlgItemText(dialog, kName, "taken");
    platform::SetDlgItemFocus(dialog, kOther);
    if (c.ownText) {
      RefuseFieldText(dialog, kName, c.style, c.text);
    } else {
      RefuseField(dialog, kName, c.style, kStrUniqueName);
    }
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].owner, dialog);
    EXPECT_EQ(boxes.shown()[0].caption, c.caption);
    EXPECT_EQ(boxes.shown()[0].text, c.text);
    EXPECT_EQ(boxes.shown()[0].style, platform::kMbOk | c.style.icon);
    EXPECT_EQ(platform::GetFocus(), platform::GetDlgItem(dialog, kName));
    platform::PressKey(platform::GetDlgItem(dialog, kName), 'N');
    EXPECT_EQ(platform::GetDlgItemText(dialog, kName), "n");
    platform::DestroyWindow(dialog);
  }
}

TEST(DialogRefuseTest, ARefusedActionLeavesTheFocusWhereItIs) {
  platform::ScriptedMessageBoxes boxes;
  const WindowHandle dialog = platform::CreateDialog(FieldsTemplate(), nullptr, Quiet);
  ASSERT_NE(dialog, nullptr);
  platform::SetDlgItemFocus(dialog, kOther);
  RefuseAction(dialog, {kStrInsertCaption, platform::kMbIconExclamation}, kStrUniqueName);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Insert");
  EXPECT_EQ(platform::GetFocus(), platform::GetDlgItem(dialog, kOther));
  platform::DestroyWindow(dialog);
}

}  // namespace
}  // namespace tavlin::childwin
