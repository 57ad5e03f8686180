/*
 * Converts between plan times and pixel x under four column units, and serves the rest of the
 * plan's geometry: line rows, event boxes, scroll limits, snapping and clamping of values read
 * from a file. The time and x routines dispatch on PlanColumnUnitOf. Day and Week columns are
 * fixed counts of seconds, while Month and Year columns go through TimeToParts and TimeJoinParts64
 * on the calendar. Intermediate products stay in 64 bits via FloorDiv and CeilDiv, and only
 * results are narrowed by ClampTime or ClampCoord, so out-of-range values saturate instead of
 * wrapping. No function keeps state between calls.
 */
#include "plan/plan_geometry.h"

#include <algorithm>

namespace tavlin {
namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kWeek = 7 * kDay;

// Saturates a 64-bit time to the 32-bit TimeValue range rather than wrapping it.
TimeValue ClampTime(std::int64_t t) {
  return static_cast<TimeValue>(std::clamp<std::int64_t>(t, INT32_MIN, INT32_MAX));
}

// Saturates an x or y to the 16-bit coordinate range.
int ClampCoord(std::int64_t x) {
  return static_cast<int>(std::clamp<std::int64_t>(x, kPlanCoordMin, kPlanCoordMax));
}

// Floor and ceiling of a / b for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // C++ division truncates toward zero, so a negative inexact quotient is moved down one:
  // FloorDiv(-7, 2) gives -3, then -4.
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}
// Ceiling by negating both sides of a floor: CeilDiv(7, 2) = -FloorDiv(-7, 2) = 4.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// Seconds in a full year number (callers add 1900): 366 days when it divides by 4, else 365.
std::int64_t YearLength(int year) { return (year % 4 == 0 ? 366 : 365) * kDay; }

// Midnight of the first day of month `mon` (0-11, may run past) of `year`
// (since 1900), normalised; in 64 bits, so a month past 2038 has its time.
std::int64_t MonthStart(int year, int mon) {
  // Value-initialised, so the time of day is zero and the result is midnight.
  DateParts p{};
  p.mday = 1;
  p.mon = static_cast<std::int16_t>(mon);
  p.year = static_cast<std::int16_t>(year);
  return TimeJoinParts64(p);
}

// At least 1 pixel, so the divisions by the width below never divide by zero.
int Width(const PlanAxis& axis) { return std::max(1, axis.columnWidth); }

}  // namespace

int PlanColumnUnitOf(std::uint16_t columnScale) {
  // Example: the axis default 512 shifts to 2, which is Week.
  const int unit = columnScale >> 8;
  return unit == kColumnDay || unit == kColumnMonth || unit == kColumnYear ? unit : kColumnWeek;
}

int PlanClampScale(PlanHeader* header) {
  // Packed fields: read into locals, never bound by reference.
  int changed = 0;
  const int width = header->columnWidth;
  const int height = header->lineHeight;
  const std::int32_t count = header->resolutionCount;
  if (width < kPlanColumnWidthMin || width > kPlanColumnWidthMax) {
    header->columnWidth = static_cast<std::uint16_t>(std::clamp(width, kPlanColumnWidthMin, kPlanColumnWidthMax));
    changed |= kPlanClampedColumnWidth;
  }
  if (height < kPlanLineHeightMin || height > kPlanLineHeightMax) {
    header->lineHeight = static_cast<std::uint16_t>(std::clamp(height, kPlanLineHeightMin, kPlanLineHeightMax));
    changed |= kPlanClampedLineHeight;
  }
  if (count < kPlanResolutionCountMin || count > kPlanResolutionCountMax) {
    header->resolutionCount = std::clamp<std::int32_t>(count, kPlanResolutionCountMin, kPlanResolutionCountMax);
    changed |= kPlanClampedResolution;
  }
  const std::int32_t seconds = header->resolutionSeconds;
  // The seconds are recomputed from the clamped count so the two never disagree. The bit is set
  // again for a non-positive seconds value, even when the count was in range.
  if ((changed & kPlanClampedResolution) != 0 || seconds <= 0) {
    const std::uint16_t unitField = header->resolutionUnit;
    // Unit 2 counts hours, unit 3 minutes, and any other value days. Example: count 12000 of unit
    // 2 clamps to 9999 x 3600 = 35,996,400 seconds.
    const std::int32_t unit = unitField == 2 ? 3600 : unitField == 3 ? 60 : 86400;
    header->resolutionSeconds = header->resolutionCount * unit;
    changed |= kPlanClampedResolution;
  }
  return changed;
}

int PlanPixels(int pixelsPerInch, int hundredths) {
  // Example: 96 pixels per inch at 25 hundredths gives 24. A zero length is raised to 1.
  const std::int64_t px = static_cast<std::int64_t>(pixelsPerInch) * hundredths / 100;
  return static_cast<int>(std::clamp<std::int64_t>(px, 1, kPlanCoordMax));
}

TimeValue PlanScaleOrigin(TimeValue planStart, std::uint16_t columnScale) {
  const DateParts p = TimeToParts(planStart);
  switch (PlanColumnUnitOf(columnScale)) {
    case kColumnDay:
      // Floor division, so a time before 1970 goes to its own day's midnight, not the next one.
      return ClampTime(FloorDiv(planStart, kDay) * kDay);
    case kColumnMonth:
      return ClampTime(MonthStart(p.year, p.mon));
    case kColumnYear:
      return ClampTime(MonthStart(p.year, 0));
    default: {
      // Subtracts the time of day given by the calendar parts.
      const std::int64_t midnight = static_cast<std::int64_t>(planStart) - (p.hour * 3600 + p.min * 60 + p.sec);
      // Example: a Wednesday start (wday 3) with a Monday scale (1) gives k = -2, two days back.
      // With a Friday scale (5), k = 2 gives 7 - 2 = 5 days back, to the previous Friday.
      const int k = (columnScale & 0xFF) - p.wday;
      return ClampTime(k > 0 ? midnight - (7 - k) * kDay : midnight + k * kDay);
    }
  }
}

TimeValue PlanSnapTime(TimeValue time, std::int32_t resolution, TimeValue base) {
  if (resolution < 1) return time;
  // Adding half a step before flooring rounds to the nearest. With resolution 60 and base 0, 89
  // gives 60 and 90 gives 120.
  const std::int64_t rel = static_cast<std::int64_t>(time) - base + resolution / 2;
  return ClampTime(FloorDiv(rel, resolution) * resolution + base);
}

int PlanTimeToX(const PlanAxis& axis, TimeValue time, bool snap, std::int32_t resolution) {
  if (snap) time = PlanSnapTime(time, resolution);
  // -1 marks a time left of the view. It can only be told apart from real coordinates because it
  // lies left of timeLeft.
  if (time < axis.viewOrigin) return -1;
  const std::int64_t w = Width(axis);
  const std::int64_t s = static_cast<std::int64_t>(time) - axis.viewOrigin;
  std::int64_t x = axis.timeLeft;
  switch (PlanColumnUnitOf(axis.columnScale)) {
    case kColumnDay:
      // Whole columns plus a truncated fraction. With w = 96, 1.5 days is 96 + 43200 x 96 / 86400
      // = 144.
      x += w * (s / kDay) + (s % kDay) * w / kDay;
      break;
    case kColumnMonth: {
      const DateParts t = TimeToParts(time);
      const DateParts o = TimeToParts(axis.viewOrigin);
      // Months counted from the origin's month. The origin's offset into its month is not
      // subtracted here.
      const std::int64_t column = 12 * (t.year - o.year) + t.mon - o.mon;
      const std::int64_t into = (t.mday - 1) * kDay + t.hour * 3600 + t.min * 60 + t.sec;
      x += w * column + into * w / (TimeDaysInMonth(t.year, t.mon) * kDay);
      break;
    }
    case kColumnYear: {
      const DateParts t = TimeToParts(time);
      const DateParts o = TimeToParts(axis.viewOrigin);
      // The fraction of the year is scaled by that year's own length, so a leap year's columns are
      // as wide as the others.
      const std::int64_t into = t.yday * kDay + t.hour * 3600 + t.min * 60 + t.sec;
      x += w * (t.year - o.year) + into * w / YearLength(t.year + 1900);
      break;
    }
    default:
      x += w * (s / kWeek) + (s % kWeek) * w / kWeek;
      break;
  }
  return ClampCoord(x);
}

TimeValue PlanXToTime(const PlanAxis& axis, int x, bool snap, std::int32_t resolution,
                      TimeValue base) {
  // The 64-bit time is saturated first, so the snap sees a valid TimeValue.
  const TimeValue time = ClampTime(PlanXToTime64(axis, x));
  return snap ? PlanSnapTime(time, resolution, base) : time;
}

std::int64_t PlanXToTime64(const PlanAxis& axis, int x) {
  const std::int64_t w = Width(axis);
  const std::int64_t d = static_cast<std::int64_t>(x) - axis.timeLeft;
  // The floor keeps r within 0..w-1 left of timeLeft too. With w = 96, x = timeLeft - 1 gives c =
  // -1 and r = 95.
  const std::int64_t c = FloorDiv(d, w);
  const std::int64_t r = d - c * w;
  std::int64_t t = 0;
  switch (PlanColumnUnitOf(axis.columnScale)) {
    case kColumnDay:
      // Rounding up gives the first second whose truncated x in PlanTimeToX is this pixel. With w
      // = 96, r = 1 gives 900 s, which maps back to 96 x 900 / 86400 = 1.
      t = axis.viewOrigin + c * kDay + CeilDiv(r * kDay, w);
      break;
    case kColumnMonth: {
      const DateParts o = TimeToParts(axis.viewOrigin);
      const int mon = o.mon + static_cast<int>(c);
      // Carries a month index outside 0..11 into the year. Month -1 becomes month 11 of the
      // previous year.
      const int year = o.year + static_cast<int>(FloorDiv(mon, 12));
      const int m = static_cast<int>(mon - FloorDiv(mon, 12) * 12);
      const std::int64_t monthStart = MonthStart(year, m);
      // A view origin inside a month keeps its offset into the month.
      const std::int64_t offset = static_cast<std::int64_t>(axis.viewOrigin) - MonthStart(o.year, o.mon);
      // The pixel fraction is scaled by the target month's length, not the origin month's.
      t = monthStart + offset + CeilDiv(r * TimeDaysInMonth(year, m) * kDay, w);
      break;
    }
    case kColumnYear: {
      const DateParts o = TimeToParts(axis.viewOrigin);
      const int year = o.year + static_cast<int>(c);
      const std::int64_t offset = static_cast<std::int64_t>(axis.viewOrigin) - MonthStart(o.year, 0);
      // Years step from 1 January of the origin's year, plus the origin's offset into that year.
      t = MonthStart(year, 0) + offset + CeilDiv(YearLength(year + 1900) * r, w);
      break;
    }
    default:
      t = axis.viewOrigin + c * kWeek + CeilDiv(r * kWeek, w);
      break;
  }
  return t;
}

int PlanLineAtY(int y, int linesTop, int lineHeight, int firstLine) {
  const std::int64_t line =
      FloorDiv(static_cast<std::int64_t>(y) - linesTop, std::max(1, lineHeight)) + firstLine;
  return static_cast<int>(std::clamp<std::int64_t>(line, kPlanFirstLine, kPlanLastLine));
}

int PlanLineTop(int line, int linesTop, int lineHeight, int firstLine) {
  // A line above firstLine gives a negative offset, so its row lies above linesTop.
  return ClampCoord(static_cast<std::int64_t>(line - firstLine) * lineHeight + linesTop);
}

PlanEventBox PlanEventSpan(const PlanAxis& axis, TimeValue start, std::int32_t duration,
                           std::int64_t rightTime, int clientRight) {
  PlanEventBox box;
  // A negative duration is treated as zero, making the event a mark.
  const std::int64_t end = static_cast<std::int64_t>(start) + std::max(0, duration);
  // A zero-length event is a mark at its start, shown while that lies in view.
  if (start >= rightTime || (end <= axis.viewOrigin && !(duration <= 0 && start == axis.viewOrigin))) {
    return box;
  }
  box.visible = true;
  // A start left of the view pins the box to timeLeft and records the hidden seconds.
  if (start < axis.viewOrigin) {
    box.left = axis.timeLeft;
    box.clippedSeconds = static_cast<std::int64_t>(axis.viewOrigin) - start;
  } else {
    box.left = PlanTimeToX(axis, start);
  }
  // An end past the right edge is drawn one pixel beyond clientRight, so no right border shows.
  box.right = end > rightTime ? clientRight + 1 : PlanTimeToX(axis, ClampTime(end));
  // Every box shown is at least kPlanMinimumBoxWidth pixels wide, so that
  // it can be seen and pressed.
  box.right = std::max(box.right, box.left + kPlanMinimumBoxWidth);
  return box;
}

int PlanHorizontalMaximum(std::uint16_t columnScale, TimeValue scaleOrigin, TimeValue planEnd,
                          int visibleColumns) {
  std::int64_t maximum = 1;
  const DateParts e = TimeToParts(planEnd);
  const DateParts o = TimeToParts(scaleOrigin);
  switch (PlanColumnUnitOf(columnScale)) {
    case kColumnDay:
      // Example: a 30-day extent with 7 visible columns gives 24. An empty plan, with end 0, goes
      // negative and is raised to 1.
      maximum = (static_cast<std::int64_t>(planEnd) - scaleOrigin) / kDay - visibleColumns + 1;
      break;
    case kColumnMonth:
      maximum = 12 * (e.year - o.year) + 3;
      break;
    case kColumnYear:
      maximum = (e.year - o.year) + 1;
      break;
    default:
      maximum = (static_cast<std::int64_t>(planEnd) - scaleOrigin) / kWeek - visibleColumns + 1;
      break;
  }
  return static_cast<int>(std::clamp<std::int64_t>(maximum, 1, kPlanCoordMax));
}

int PlanTopLineLimit(int clientBottom, int linesTop, int lineHeight) {
  // Example: 205 pixels of rows at height 20 hold 10 whole lines, so the limit is 246. With no
  // whole line, 256 is cut to 255.
  const int full = std::max(0, (clientBottom - linesTop) / std::max(1, lineHeight));
  return std::clamp(kPlanLastLine - full + 1, kPlanFirstLine, kPlanLastLine);
}

bool PlanScrollAllowed(std::int64_t oldOrigin, std::int64_t oldRight, std::int64_t newOrigin,
                       std::int64_t newRight, bool checkLeft, bool checkRight) {
  // An edge outside the window is refused only when it does not move back toward the old view.
  if (checkLeft && !TimeInWindow64(newOrigin) && !(newOrigin > oldOrigin)) return false;
  if (checkRight && !TimeInWindow64(newRight) && !(newRight < oldRight)) return false;
  return true;
}

}  // namespace tavlin

namespace tavlin {

std::int64_t PlanShiftOrigin(std::uint16_t columnScale, std::int64_t origin, int columns) {
  switch (PlanColumnUnitOf(columnScale)) {
    // Days and weeks move by a fixed count of seconds, with no calendar lookup.
    case kColumnDay: return origin + static_cast<std::int64_t>(columns) * 86400;
    case kColumnMonth:
    case kColumnYear: {
      DateParts p = TimeToParts64(origin);
      // Year columns move in steps of twelve months, so one normalisation serves both units.
      const std::int64_t months = PlanColumnUnitOf(columnScale) == kColumnMonth
                                      ? static_cast<std::int64_t>(p.mon) + columns
                                      : static_cast<std::int64_t>(p.mon) + 12LL * columns;
      // Years since 1900, kept where the 16-bit field and any view need them.
      const std::int64_t year = std::clamp<std::int64_t>(p.year + FloorDiv(months, 12), -1900, 8000);
      const std::int64_t mon = months - FloorDiv(months, 12) * 12;
      p.year = static_cast<std::int16_t>(year);
      p.mon = static_cast<std::int16_t>(mon);
      // The day is cut to the target month's length. 31 January shifted one Month column becomes
      // the last day of February.
      p.mday = static_cast<std::int16_t>(std::min<int>(p.mday, TimeDaysInMonth(p.year, p.mon)));
      return TimeJoinParts64(p);
    }
    default: return origin + static_cast<std::int64_t>(columns) * 604800;
  }
}

std::int32_t PlanMouseStep(std::uint16_t resolutionUnit, std::int32_t resolutionSeconds,
                           std::uint16_t columnScale, int columnWidth) {
  switch (resolutionUnit) {
    case kResolutionDays: return 86400;
    case kResolutionHours: return 3600;
    case kResolutionMinutes: {
      std::int64_t perColumn = 86400;
      switch (PlanColumnUnitOf(columnScale)) {
        case kColumnWeek: perColumn = 604800; break;
        case kColumnMonth: perColumn = 2592000; break;
        case kColumnYear: perColumn = 31536000; break;
        default: break;
      }
      // Example: Day columns of 200 px give 86400 / 200 / 60 = 7 minutes a pixel, a 600-second
      // step. Month columns use a 30-day month.
      const std::int64_t m = perColumn / std::max(1, columnWidth) / 60;
      if (m >= 30) return 3600;
      if (m >= 15) return 1800;
      if (m >= 10) return 900;
      if (m >= 5) return 600;
      if (m >= 1) return 300;
      return 60;
    }
    // Other units, or a value matching no named unit, use the header's resolution seconds
    // unchanged.
    default: return resolutionSeconds;
  }
}

PlanZones PlanEventZones(int left, int right, int width, bool startClipped, bool endClipped) {
  PlanZones z;
  z.startLeft = z.startRight = left;
  // Example: left 10, right 50 and width 6 give a start zone of 10..16 and an end zone of 44..50.
  // In a box narrower than width, the two zones cover the same pixels.
  if (!startClipped) z.startRight = std::min(right, left + width);
  z.endLeft = z.endRight = right;
  if (!endClipped) z.endLeft = std::max(left, right - width);
  return z;
}

}  // namespace tavlin
