// Reading a plan file for the names it uses: whether a resource or a
// calendar is named by the plan's header (its defaults for new events) or
// by any resource assignment of its events. The file is read through the
// record file engine, read-only and without a working copy, with the plan
// record layouts:
//
//   PlanHeader, key "~@#$PLN-HDR$#@~"      EventRecord, key = event name
//     94  16  defaultResource               132   2  resourceCount (1-8)
//    110  16  defaultCalendar               152  34  × resourceCount assignments:
//                                                 0  16  resourceName
//   PlanFontRecord, key "~@#$PLN-HD2$#@~"         16  16  calendarName
//     (no names)                                  32   2  usage
#pragma once

#include <string>
#include <string_view>

namespace tavlin {

// 1 when the plan file `file_name` of `directory` uses the resource (kind
// 1003) or calendar (kind 1002) `name`, 0 when it does not, -1 when the
// file cannot be read as a plan file (nothing is known of it).
int PlanFileUses(const std::string& directory, std::string_view file_name, int kind,
                 std::string_view name);

}  // namespace tavlin
