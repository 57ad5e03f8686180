#include "plan_draw/time_labels.h"

#include "plan/plan_labels.h"

namespace tavlin {
namespace {

using platform::DeviceContext;
using platform::Rect;

constexpr unsigned kCellText = platform::kDtSingleLine | platform::kDtVCenter | platform::kDtNoPrefix;

}  // namespace

bool PlanDrawLabel(DeviceContext* dc, const Rect& cell, const std::string& text, int rightLimit) {
  // A label that would run past the right limit is left out whole, on the
  // screen as on paper: never a word cut in half.
  const int width = dc->GetTextExtent(text).width;
  if (cell.left + cell.width() / 2 + width / 2 >= rightLimit) return false;
  Rect r = cell;
  dc->DrawText(text, &r, platform::kDtCenter | kCellText);
  return true;
}

int PlanDrawTimeLabels(DeviceContext* dc, std::uint16_t columnScale, const Rect& band, int offset,
                       int columnWidth, int horizontalPosition, TimeValue viewOrigin, const Rect& fitIn) {
  platform::TextMetrics tm;
  dc->GetTextMetrics(&tm);
  const PlanTimeLabels labels = PlanTimeLabelsFor(columnScale, band, offset, columnWidth, horizontalPosition,
                                                  viewOrigin, tm.height + tm.external_leading);
  auto corner = [&](const Rect& row, const std::string& text) {
    if (fitIn.right > fitIn.left) {
      // On paper the year keeps inside its corner: a font made smaller in
      // proportion when the label font's year is wider than the corner.
      Rect r{fitIn.left, row.top, fitIn.right, row.bottom};
      const int textWidth = dc->GetTextExtent(text).width;
      platform::Font* smaller = nullptr;
      platform::LogFont lf;
      if (textWidth > r.width() && platform::GetLogFont(dc->CurrentFont(), &lf)) {
        const int height = lf.height != 0 ? lf.height : -tm.height;
        lf.height = static_cast<std::int16_t>(height * r.width() / textWidth);
        lf.width = 0;
        smaller = lf.height != 0 ? platform::CreateFontIndirect(lf) : nullptr;
      }
      platform::Font* before = smaller != nullptr ? dc->SelectFont(smaller) : nullptr;
      dc->DrawText(text, &r, platform::kDtCenter | kCellText | platform::kDtWholeChars);
      if (before != nullptr) dc->SelectFont(before);
      if (smaller != nullptr) platform::DeleteObject(smaller);
      return;
    }
    // The year is wider than the number strip: it runs on into the first
    // column's margin rather than being cut.
    Rect r{band.left, row.top, band.right, row.bottom};
    dc->DrawText(text, &r, platform::kDtLeft | kCellText | platform::kDtNoClip);
  };
  if (labels.hasYear) corner(labels.yearRow, labels.year);
  for (const PlanTimeLabel& label : labels.cells) PlanDrawLabel(dc, label.cell, label.text, band.right);
  return labels.stoppedWidth;
}

}  // namespace tavlin
