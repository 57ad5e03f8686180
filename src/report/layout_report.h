// The plan layout report: the plan grid as the plan window shows it (line
// numbers down the left, time labels along the top, dotted grid lines,
// every event as a filled, outlined box with its name), at the plan's own
// scale in inches, tiled over pages: across the time range first, then down
// to the next band of lines. Each page carries the plan name, the report
// date and its page number. Geometry comes from plan/plan_geometry.h, the
// same functions the plan window uses.
//
// Choices where the rules leave room or would misprint:
//  - at least one column and one line per page, so the tiling always
//    advances on paper too small for either;
//  - the first page of the Print dialog's range is honoured (pages before it
//    are tiled but not printed);
//  - scale values of the header outside the scale dialog's limits are
//    clamped (a zero column width would divide by zero);
//  - the fonts are released however the job ends.
#pragma once

#include <array>
#include <string>

#include "os/geometry.h"
#include "plan/plan_state.h"
#include "platform/device_context.h"
#include "timefmt/time_service.h"

namespace tavlin {

struct RptLayoutState {
  RptLayoutState() = default;
  ~RptLayoutState();
  RptLayoutState(const RptLayoutState&) = delete;
  RptLayoutState& operator=(const RptLayoutState&) = delete;

  // Filled by the starter.
  TimeValue selectedStart = 0;  // both 0: the plan's whole time range
  TimeValue selectedEnd = 0;
  int selectedFirstLine = 0;    // both 0: every line in use
  int selectedLastLine = 0;
  PlanState* plan = nullptr;
  std::string title = "Plan Layout";
  TimeValue reportTime = 0;
  bool removeGridBackground = true;
  bool whiteEventBackgrounds = false;
  // The view options of the plan window (plan/plan_view_options.h).
  bool links = false;    // predecessor connectors under the boxes
  bool daysOff = false;  // days off shaded, in the Day and Week scales

  // The report's working values.
  bool setUp = false;
  int firstLine = 0, lastLine = 0;
  TimeValue startTime = 0, endTime = 0, alignedStart = 0;
  int columnOffset = 0;
  int pageFirstLine = 0, pageLastLine = 0;
  TimeValue pageLeftTime = 0, pageRightTime = 0;
  int pageNumber = 0;  // pages completed in this copy
  int copyNumber = 0;
  int headerBand = 0, numberColumn = 0, lineHeight = 1, linesPerPage = 1;
  int columnWidth = 1, columnsPerPage = 1;
  int bandsDrawn = 0;
  bool skipPage = false;  // the page is before the first page of the range
  std::uint16_t columnScale = 512;
  platform::Rect frame;
  platform::Rect grid;
  std::array<platform::Font*, 12> fonts{};
};

int REPORTPLANDRAW(platform::DeviceContext* dc, const platform::Rect& band, RptLayoutState* state);


}  // namespace tavlin
