// The report procedures. Each is called by the print job once per band
// (report(dc, band, state)): 1 to continue, 0 when the job is complete.
//
// List reports: one line per record of a catalog under the headings "NAME"
// and "DESCRIPTION". Detail reports: one object as a labelled form. The plan
// layout (layout_report.h) tiles a plan's grid over pages.
//
// Where these differ from a literal reading, on purpose:
//  - no text is drawn past the frame's right edge: descriptions and values
//    are cut at a whole character there (a 60-character description began
//    at cell 17 of a frame about 65 cells wide and ran off the paper);
//  - the calendar block always prints on page 1, even when no schedule row
//    fits under it; the schedules then start on page 2;
//  - nothing is drawn past the frame: labels and texts are cut at whole
//    characters and whole lines (what is cut is not in a PDF's text);
//  - the event detail and the plan summary continue on further pages (with
//    the page header) instead of drawing past the frame bottom; a list of
//    resource names whose first row would not fit goes to the next page;
//  - the calendar report, the event detail and the plan summary print only
//    the pages of the print range: a range past their end prints blank
//    sheets, never page 1; schedule headings print only above a row;
//  - amounts print through the program's money text, sign first and with
//    separators, summed in 64 bits, right-aligned in columns as wide as
//    their widest amount (never cut); per-assignment money is summed day by
//    day as the totals are, and a total the event's record stopped at the
//    32-bit limit is carried in 64 bits, so the lines add up; the plan
//    summary, which sums the stored totals, says when one hit that limit;
//  - a plan without events prints "(not defined)" for its duration figures.
#pragma once

#include <cstdint>
#include <string>

#include "catalog/records.h"
#include "os/geometry.h"
#include "plan/plan_state.h"
#include "platform/device_context.h"
#include "report/print_job.h"

namespace tavlin {

// List reports; the page state's sourceSlot names the catalog (resources,
// calendars, plan index), and dataDirectory where plan files lie.
int REPORTRESRC(platform::DeviceContext* dc, const platform::Rect& band, RptPageState* state);
int REPORTCAL(platform::DeviceContext* dc, const platform::Rect& band, RptPageState* state);
int REPORTPLAN(platform::DeviceContext* dc, const platform::Rect& band, RptPageState* state);

// The event being printed: the dialog's texts (or the record's) and its
// fixed amounts; the figures come from the plan's calculation block.
struct RptEventFields {
  std::string name;
  std::string description;
  std::string line;
  std::string eventClass;
  std::string notes;
  std::int32_t fixedIncome = 0;
  std::int32_t fixedCost = 0;
};

// Detail reports over data held in memory.
int REPORTCALONE(platform::DeviceContext* dc, const platform::Rect& band, RptPageState* state,
                 const CalendarRecord& calendar);
int REPORTRSCONE(platform::DeviceContext* dc, const platform::Rect& band, RptPageState* state,
                 const ResourceRecord& resource);
int REPORTEVENTDET(platform::DeviceContext* dc, const platform::Rect& band, RptPageState* state,
                   PlanState* plan, const RptEventFields& event);
int REPORTPLANSUM(platform::DeviceContext* dc, const platform::Rect& band, RptPageState* state,
                  PlanState* plan);

// Texts of the calendar report, exposed for tests: the available times of a
// schedule ("None" when it has none) and the days it applies to.
std::string RptScheduleTimes(const ScheduleEntry& schedule);
std::string RptScheduleDays(const ScheduleEntry& schedule);
// A resource rate: "$12.50 per 60 minutes", or "not defined".
std::string RptRateText(double amount, std::int32_t minutes);

}  // namespace tavlin
