// The list reports: resources, calendars and plans, one line per record.
#include <cstring>
#include <string>
#include <functional>

#include "catalog/catalog.h"
#include "plan/plan_records.h"
#include "recfile/rec_file.h"
#include "report/report_common.h"
#include "report/reports.h"

namespace tavlin {

using platform::DeviceContext;
using platform::Rect;

namespace {

using NextRow = std::function<bool(RptPageState* state, RptRow* row)>;

constexpr std::size_t kCalendarDescriptionPrinted = 60;

// The next record's key after the resume key, taken from the key table and
// made the resume key: the walk `list` makes. Keys strictly increase, so a
// damaged file (a record that does not hold its own key, a changed block
// size) can neither repeat a row nor run on without end.
bool NextKey(RptPageState* state, char key[16]) {
  if (RecFindKey(state->sourceSlot, state->resumeKey, kRecNext, key) != 1) return false;
  std::memcpy(state->resumeKey, key, sizeof state->resumeKey);
  return true;
}

std::string KeyName(const char key[16]) { return std::string(key, ::strnlen(key, 16)); }

bool NextResource(RptPageState* state, RptRow* row) {
  char key[16];
  if (!NextKey(state, key)) return false;
  ResourceRecord r;
  std::memset(&r, 0, sizeof r);
  // A record that cannot be read whole is listed by its name alone.
  if (RecRead(state->sourceSlot, key, &r, sizeof r, kRecEqual) != static_cast<std::int32_t>(sizeof r)) {
    std::memset(&r, 0, sizeof r);
  }
  row->name = KeyName(key);
  row->description = std::string(TextOf(r.rscDescription));
  row->count = 0;
  return true;
}

bool NextCalendar(RptPageState* state, RptRow* row) {
  char key[16];
  if (!NextKey(state, key)) return false;
  CalendarRecord c;
  std::memset(&c, 0, kCalendarHeaderSize);
  if (RecRead(state->sourceSlot, key, &c, kCalendarHeaderSize, kRecEqual) !=
      static_cast<std::int32_t>(kCalendarHeaderSize)) {
    std::memset(&c, 0, kCalendarHeaderSize);
  }
  c.calDescription[sizeof c.calDescription - 1] = '\0';
  const std::string_view description = TextOf(c.calDescription);
  row->name = KeyName(key);
  row->description =
      std::string(description.substr(0, Utf8CutLength(description, kCalendarDescriptionPrinted)));
  row->count = CalScheduleCount(c);
  return true;
}

// The header of the plan file an index entry names, read through one held
// handle; false when the file cannot be read (the entry is then skipped).
bool ReadPlanHeader(const std::string& directory, const PlanIndexEntry& entry, PlanHeader* header) {
  const std::string_view file = TextOf(entry.indexFileName);
  if (!IsPlanFileName(file)) return false;
  const RecReadSlot file_slot(DataFilePath(directory, file));
  const int slot = file_slot.slot();
  if (slot == 0) return false;
  std::memset(header, 0, sizeof *header);
  const std::int32_t length = RecFind(slot, kPlanHeaderKey, kRecEqual, nullptr);
  const bool ok = length >= static_cast<std::int32_t>(kPlanHeaderFixedSize) &&
                  RecRead(slot, kPlanHeaderKey, header,
                          static_cast<std::uint16_t>(std::min<std::int32_t>(length, sizeof *header)),
                          kRecEqual) >= static_cast<std::int32_t>(kPlanHeaderFixedSize);
  return ok;
}

bool NextPlan(RptPageState* state, RptRow* row) {
  for (;;) {
    char key[16];
    if (!NextKey(state, key)) return false;
    PlanIndexEntry e;
    std::memset(&e, 0, sizeof e);
    if (RecRead(state->sourceSlot, key, &e, sizeof e, kRecEqual) != static_cast<std::int32_t>(sizeof e)) continue;
    PlanHeader h;
    if (!ReadPlanHeader(state->dataDirectory, e, &h)) continue;
    // The row is the entry's: a file whose header names another plan (one
    // a writer gave the name to meanwhile, or a damaged entry) lends it no
    // description.
    row->name = KeyName(key);
    row->description = TextOf(h.planName) == row->name ? std::string(TextOf(h.description)) : std::string();
    row->count = 0;
    return true;
  }
}

void DrawListPage(DeviceContext* dc, RptPageState* state, const platform::TextMetrics& tm) {
  int x0 = 0, y0 = 0;
  RptPageHeader(dc, *state, &x0, &y0);
  const int second = x0 + 17 * tm.max_char_width;
  const int right = state->frame.right;
  {
    ScopedFont heading(dc, RptUnderlinedFont(dc));
    RptTextCut(dc, x0, y0, "NAME", second);
    RptTextCut(dc, second, y0, "DESCRIPTION", right);
  }
  int y = y0;
  for (const RptRow& row : state->rows) {
    y += state->lineHeight;
    RptTextCut(dc, x0, y, row.name, second);
    RptTextCut(dc, second, y, row.description, right);
  }
}

int ListReport(DeviceContext* dc, const Rect& band, RptPageState* state, const NextRow& next) {
  ScopedFont font(dc, RptStandardFont(dc));
  platform::TextMetrics tm;
  dc->GetTextMetrics(&tm);
  if (state->pageNumber == 0 && state->copyNumber == 0) RptPageSetup(dc, state, tm, true);
  if (RptBandEmpty(band)) return RptPageEnd(state);
  if (state->bandsDrawn == 0) {
    do {
      ++state->pageNumber;
      state->rows.clear();
      for (int i = 0; i < state->linesPerPage; ++i) {
        RptRow row;
        if (!next(state, &row)) {
          state->endOfData = true;
          break;
        }
        state->rows.push_back(std::move(row));
      }
      state->rowsOnPage = static_cast<int>(state->rows.size());
    } while (state->pageNumber < RptSettings().firstPage);
  }
  ++state->bandsDrawn;
  if (state->rowsOnPage > 0) DrawListPage(dc, state, tm);
  return 1;
}

}  // namespace

int REPORTRESRC(DeviceContext* dc, const Rect& band, RptPageState* state) {
  return ListReport(dc, band, state, NextResource);
}

int REPORTCAL(DeviceContext* dc, const Rect& band, RptPageState* state) {
  return ListReport(dc, band, state, NextCalendar);
}

int REPORTPLAN(DeviceContext* dc, const Rect& band, RptPageState* state) {
  return ListReport(dc, band, state, NextPlan);
}

}  // namespace tavlin
