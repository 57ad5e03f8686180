#include "plan/plan_timing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "calendar/schedule_select.h"
#include "containers/keyed_table.h"
#include "containers/list_table.h"
#include "plan/plan_load.h"

namespace tavlin {
namespace {

constexpr int kDayMinutes = kMinutesPerDay;
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

std::int32_t Clamp32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp(value, kInt32Min, kInt32Max));
}

TimeValue EndOf(TimeValue start, std::int32_t duration) {
  return Clamp32(static_cast<std::int64_t>(start) + duration);
}

// An available run of a day profile, [start, end) in minutes.
struct Run {
  int start;
  int end;
};

// The available runs of twelve segment words. The walk stops after the word
// ending at 1440, after twelve words, or at a word that ends before the run
// it would start or past 1440; the rest of the day is then unavailable.
int AvailableRuns(const std::uint16_t* segments, Run (&runs)[kSegmentWords]) {
  int count = 0;
  int start = 0;
  for (int k = 0; k < kSegmentWords; ++k) {
    const std::uint16_t word = segments[k];
    const int end = word & kSegmentEndMask;
    if (end > kDayMinutes || end < start) break;
    if ((word & kSegmentUnavailable) == 0 && end > start) runs[count++] = Run{start, end};
    if (end == kDayMinutes) break;
    start = end;
  }
  return count;
}

// Cents for `minutes` at `rate` per `period` minutes, truncated toward zero;
// 0 when the period is not above 0 or the product is not a number. A charge
// beyond 32 bits stops at the limit and sets `*limited`.
std::int64_t Accrual(double rate, std::int32_t period, int minutes, bool* limited) {
  if (period <= 0 || minutes <= 0) return 0;
  const double cents = rate * minutes * 100.0 / period;
  if (std::isnan(cents)) return 0;
  if (cents >= static_cast<double>(kInt32Max) || cents <= static_cast<double>(kInt32Min)) {
    *limited = true;
    return cents > 0 ? kInt32Max : kInt32Min;
  }
  return static_cast<std::int64_t>(std::trunc(cents));
}

// The segment words of the schedule that governs the date of `parts` in
// schedule list `list` (they lie at their offset in the schedule entry),
// through the plan's day cache; null when no schedule governs it.
const std::uint8_t* GoverningSegments(PlanState* state, int list, const DateParts& parts) {
  if (list <= 0 || list > state->scheduleLists) return nullptr;
  const std::optional<const ScheduleEntry*> known = state->dayCache.Find(list, parts);
  if (known) {
    return *known != nullptr ? reinterpret_cast<const std::uint8_t*>(*known) + offsetof(ScheduleEntry, segments)
                             : nullptr;
  }
  const std::uint8_t* bytes = CalScheduleForDate(0, &parts, state->schedulesTable, list);
  ScheduleEntry entry;
  if (bytes != nullptr) std::memcpy(&entry, bytes - offsetof(ScheduleEntry, segments), sizeof entry);
  state->dayCache.Store(list, parts, bytes != nullptr ? &entry : nullptr);
  return bytes;
}

// The rates of the assignments' resources, read once per walk.
struct Rates {
  double costRate = 0.0;
  std::int32_t costPeriod = 0;
  double incomeRate = 0.0;
  std::int32_t incomePeriod = 0;
};

// The day walk shared by the two timing routines: one date at a time, each
// assignment's day availability, its bookings and the observer.
class DayWalk {
 public:
  DayWalk(PlanState* state, int count, char mode) : state_(state), mode_(mode) {
    const PlanCalc& c = state->calc;
    count_ = std::clamp(count, 0, std::min<int>(c.resourceCount, kPlanMaxAssignments));
    for (int i = 0; i < count_; ++i) {
      PlanResourceEntry entry;
      if (PlanReadResource(*state, c.resources[i], &entry)) {
        rates_[i] = Rates{entry.costRate, entry.costPeriod, entry.incomeRate, entry.incomePeriod};
      }
    }
  }

  int count() const { return count_; }

  // Whether some assignment can ever work a minute: some schedule of its
  // calendar gives a minute of work on a whole day at its usage. When none
  // can, no day of any walk books work.
  // The work of a whole day is its available minutes times the usage, so
  // the schedule with the most minutes decides; each list's most is found
  // once.
  bool AnyWorkPossible() const {
    const int table = state_->schedulesTable;
    for (int i = 0; i < count_; ++i) {
      const int list = state_->calc.calendars[i];
      if (list <= 0 || list > state_->scheduleLists) continue;
      std::optional<int> most = state_->dayCache.MostAvailable(list);
      if (!most) {
        int minutes = 0;
        for (TableResult at = ListTable(kListFirst, table, list); at > 0;
             at = ListTable(kListNext, table, list)) {
          std::uint16_t segments[kSegmentWords];
          CalCopySegments(TablePointer<const std::uint8_t>(at) + offsetof(ScheduleEntry, segments),
                          segments);
          minutes = std::max(minutes, PlanDayWork(segments, 100, kDayMinutes, 0, 'Q').available);
        }
        state_->dayCache.StoreMostAvailable(list, minutes);
        most = minutes;
      }
      if (static_cast<std::int64_t>(*most) * std::max<int>(state_->calc.usages[i], 0) / 100 > 0) return true;
    }
    return false;
  }

  // Books assignment i's day on the date of `parts` from minute `from`.
  PlanDayResult Day(int i, const DateParts& parts, int from, std::int64_t wanted_minutes) {
    PlanCalc& c = state_->calc;
    const int list = c.calendars[i];
    // The segment words of the governing schedule, which lie at their
    // offset in the schedule entry.
    const std::uint8_t* bytes = GoverningSegments(state_, list, parts);
    std::uint16_t segments[kSegmentWords];
    if (bytes != nullptr) CalCopySegments(bytes, segments);
    const int wanted = static_cast<int>(std::min<std::int64_t>(wanted_minutes, kInt32Max));
    const PlanDayResult r =
        PlanDayWork(bytes != nullptr ? segments : nullptr, c.usages[i], wanted, from, mode_);

    bool costLimited = false;
    bool incomeLimited = false;
    const std::int64_t cost = Accrual(rates_[i].costRate, rates_[i].costPeriod, r.work, &costLimited);
    const std::int64_t income = Accrual(rates_[i].incomeRate, rates_[i].incomePeriod, r.work, &incomeLimited);
    costLimited_ |= costLimited;
    incomeLimited_ |= incomeLimited;
    // At most 8 bookings a day of 32-bit amounts, on fewer than 50 000
    // days (no walk passes 2035): the sums stay far inside 64 bits.
    cost_ += cost;
    income_ += income;
    c.resourceTime[i] = Clamp32(static_cast<std::int64_t>(c.resourceTime[i]) + 60LL * r.work);

    if (state_->dayObserver) {
      PlanDayStep step;
      step.mode = mode_;
      step.assignment = i;
      DateParts day = parts;
      day.hour = day.min = day.sec = 0;
      TimeFromParts(&day, &step.date);
      if (bytes != nullptr) {
        step.governed = true;
        std::memcpy(&step.schedule, bytes - offsetof(ScheduleEntry, segments), sizeof step.schedule);
      }
      step.fromMinute = from;
      step.limitMinute = mode_ == 'T' && from + static_cast<std::int64_t>(wanted) < kDayMinutes
                             ? from + wanted
                             : kDayMinutes;
      step.wanted = wanted;
      step.available = r.available;
      step.worked = r.work;
      step.endMinute = r.endMinute;
      step.cost = Clamp32(cost);
      step.income = Clamp32(income);
      step.costLimited = costLimited;
      step.incomeLimited = incomeLimited;
      state_->dayObserver(step);
    }
    return r;
  }

  // Stores the money booked into the calculation block.
  void Finish() {
    PlanCalc& c = state_->calc;
    c.resourceCost = Clamp32(cost_);
    c.resourceIncome = Clamp32(income_);
    c.costLimited = costLimited_ || c.resourceCost != cost_;
    c.incomeLimited = incomeLimited_ || c.resourceIncome != income_;
  }

 private:
  PlanState* state_;
  char mode_;
  int count_ = 0;
  Rates rates_[kPlanMaxAssignments];
  std::int64_t cost_ = 0;
  std::int64_t income_ = 0;
  bool costLimited_ = false;
  bool incomeLimited_ = false;
};

// Moves `parts`, which stand for `t`, to 00:00 of the next day, and gives
// that time in `next`; false past the last time there is. A day is 86,400
// seconds of the time scale, so the next midnight is found by arithmetic
// and only split into parts.
bool NextDay(DateParts* parts, TimeValue t, TimeValue* next) {
  const std::int64_t midnight =
      static_cast<std::int64_t>(t) - (parts->hour * 3600 + parts->min * 60 + parts->sec) + 86400;
  if (midnight > std::numeric_limits<TimeValue>::max()) return false;
  *next = static_cast<TimeValue>(midnight);
  *parts = TimeToParts(*next);
  return true;
}

// Loads the entry's event into the calculation block; see PlanCalcLoadEntry.
// With a start, `entry` receives the entry with that start.
int LoadEntry(PlanState* state, int number, EventEntry* entry) {
  if (!PlanReadEntry(*state, number, entry)) return -1;
  PlanCalc& c = state->calc;
  c.predecessorCount = std::min<std::uint16_t>(entry->predecessorCount, kPlanMaxPredecessors);
  std::memcpy(c.predecessors, entry->predecessors, sizeof c.predecessors);
  TimeValue start = entry->start;
  if (start == 0) start = PlanPredecessorEnd(state);
  if (start == 0) return 0;
  entry->start = start;

  PlanCalcClear(state);
  c.createStamp = entry->createStamp;
  c.calcMethod = entry->calcMethod;
  c.calcFlags = entry->calcFlags;
  c.start = start;
  c.duration = entry->duration;
  c.end = EndOf(start, c.duration);
  c.quantityAll = entry->quantityAll;
  c.quantityPerResource = entry->quantityPerResource;
  c.createStamp2 = entry->createStamp2;
  c.resourceCount = std::min<std::uint16_t>(entry->resourceCount, kPlanMaxAssignments);
  for (int i = 0; i < c.resourceCount; ++i) {
    c.resources[i] = entry->resources[i];
    c.calendars[i] = entry->calendars[i];
    c.usages[i] = entry->usages[i];
  }
  c.predecessorCount = std::min<std::uint16_t>(entry->predecessorCount, kPlanMaxPredecessors);
  std::memcpy(c.predecessors, entry->predecessors, sizeof c.predecessors);
  return 1;
}

// Times entry `number` when it can be: computes it, writes start, cost,
// income, duration and quantityAll back and widens plan start and end.
bool TimeEntry(PlanState* state, int number) {
  EventEntry entry;
  if (LoadEntry(state, number, &entry) != 1) return false;
  PlanCompute(state);
  const PlanCalc& c = state->calc;
  entry.resourceCost = c.resourceCost;
  entry.resourceIncome = c.resourceIncome;
  entry.duration = c.duration;
  entry.quantityAll = c.quantityAll;
  PlanWriteEntry(*state, number, entry);
  if (state->planStart == 0 || state->planStart > entry.start) state->planStart = entry.start;
  const TimeValue end = EndOf(entry.start, entry.duration);
  if (end > state->planEnd) state->planEnd = end;
  return true;
}

}  // namespace

PlanDayResult PlanDayWork(const std::uint16_t* segments, int usage, int wanted, int from,
                          char mode) {
  from = std::clamp(from, 0, kDayMinutes);
  wanted = std::max(wanted, 0);
  int limit = kDayMinutes;
  if (mode == 'T' && static_cast<std::int64_t>(from) + wanted < kDayMinutes) limit = from + wanted;

  PlanDayResult result;
  result.endMinute = limit;
  if (segments == nullptr) return result;
  Run runs[kSegmentWords];
  const int n = AvailableRuns(segments, runs);

  int available = 0;
  for (int k = 0; k < n; ++k) {
    available += std::max(0, std::min(runs[k].end, limit) - std::max(runs[k].start, from));
  }
  result.available = available;
  if (available == 0) return result;

  int work = static_cast<int>(static_cast<std::int64_t>(available) * std::max(usage, 0) / 100);
  if (mode == 'Q') work = std::min(work, wanted);

  // The work lies on the earliest available minutes from `from`: it ends
  // where the work-th of them ends.
  int count = 0;
  for (int k = 0; k < n; ++k) {
    const int start = std::max(runs[k].start, from);
    const int end = std::min(runs[k].end, limit);
    if (end <= start) continue;
    count += end - start;
    if (count >= work) {
      result.work = work;
      result.endMinute = end - (count - work);
      return result;
    }
  }
  // More work than minutes (a usage above 100): all of them, to the limit.
  result.work = count;
  result.endMinute = limit;
  return result;
}

int PlanCompute(PlanState* state) {
  ListTableLock lock(state->schedulesTable);
  PlanCalc& c = state->calc;
  const int resources = std::min<int>(c.resourceCount, kPlanMaxAssignments);
  for (int i = 0; i < resources; ++i) c.resourceTime[i] = 0;
  switch (c.calcMethod) {
    case kCalcDuration:
      c.quantityAll = PlanWorkInDuration(state, resources);
      break;
    case kCalcTimeForAll:
      c.duration = PlanElapsedForWork(state, resources);
      break;
    case kCalcTimePerResource:
      c.quantityAll = c.quantityPerResource;
      c.duration = PlanElapsedForWork(state, std::min(resources, 1));
      for (int i = 0; i < resources; ++i) c.resourceTime[i] = 0;
      c.quantityAll = PlanWorkInDuration(state, resources);
      break;
    default:
      break;
  }
  c.end = EndOf(c.start, c.duration);
  return 1;
}

std::int32_t PlanElapsedForWork(PlanState* state, int count) {
  ListTableLock lock(state->schedulesTable);
  PlanCalc& c = state->calc;
  c.resourceIncome = c.resourceCost = 0;
  c.incomeLimited = c.costLimited = false;
  DayWalk walk(state, count, 'Q');
  std::int64_t remaining = c.quantityAll;
  TimeValue t = c.start;
  std::int64_t elapsed = 0;
  if (remaining < 60) return 0;
  if (!walk.AnyWorkPossible()) {
    // Every day would book nothing: the walk would run to the end of the
    // valid time window.
    return t < kTimeWindowHigh ? Clamp32(static_cast<std::int64_t>(kTimeWindowHigh) - t) : 0;
  }
  DateParts parts = TimeToParts(t);
  while (remaining >= 60 && t < kTimeWindowHigh) {
    const int from = parts.hour * 60 + parts.min;
    int latest = 0;
    for (int i = 0; i < walk.count(); ++i) {
      const PlanDayResult r = walk.Day(i, parts, from, remaining / 60);
      remaining -= 60LL * r.work;
      latest = std::max(latest, r.endMinute);
      if (remaining < 60) break;
    }
    TimeValue next = 0;
    if (remaining >= 60) {
      if (!NextDay(&parts, t, &next)) break;
    } else {
      parts.hour = static_cast<std::int16_t>(latest / 60);
      parts.min = static_cast<std::int16_t>(latest % 60);
      if (TimeFromParts(&parts, &next) != 1) break;
    }
    elapsed += static_cast<std::int64_t>(next) - t;
    t = next;
  }
  walk.Finish();
  return Clamp32(elapsed);
}

std::int32_t PlanWorkInDuration(PlanState* state, int count) {
  ListTableLock lock(state->schedulesTable);
  PlanCalc& c = state->calc;
  c.resourceIncome = c.resourceCost = 0;
  c.incomeLimited = c.costLimited = false;
  DayWalk walk(state, count, 'T');
  std::int64_t remaining = c.duration;
  std::int64_t total = 0;
  TimeValue t = c.start;
  DateParts parts = TimeToParts(t);
  while (remaining > 0 && t < kTimeWindowHigh) {
    const int from = parts.hour * 60 + parts.min;
    for (int i = 0; i < walk.count(); ++i) {
      total += 60LL * walk.Day(i, parts, from, remaining / 60).work;
    }
    TimeValue next = 0;
    if (!NextDay(&parts, t, &next)) break;
    remaining -= static_cast<std::int64_t>(next) - t;
    t = next;
  }
  walk.Finish();
  return Clamp32(total);
}

TimeValue PlanPredecessorEnd(PlanState* state) {
  const PlanCalc& c = state->calc;
  const int count = std::min<int>(c.predecessorCount, kPlanMaxPredecessors);
  std::int64_t result = 0;
  for (int j = 0; j < count; ++j) {
    EventEntry entry;
    if (!PlanReadEntry(*state, c.predecessors[j], &entry) || entry.start == 0) return 0;
    result = std::max(result, static_cast<std::int64_t>(entry.start) + entry.duration);
  }
  return Clamp32(result);
}

int PlanCalcLoadEntry(PlanState* state, int entry) {
  EventEntry copy;
  return LoadEntry(state, entry, &copy);
}

int PlanTimeAll(PlanState* state) {
  const int pending = state->pendingTable;
  if (pending <= 0) return 1;
  const int entries = PlanTableCapacity(state->eventsTable);
  std::vector<std::uint8_t> waiting(static_cast<std::size_t>(entries) + 1, 0);
  std::vector<std::uint8_t> timed(static_cast<std::size_t>(entries) + 1, 0);
  // By event: how many of its predecessors keep it from being timed, the
  // ones that never can be (no entry: 0 or outside the table) and the
  // waiting ones not timed yet; counted down as those are timed.
  std::vector<std::uint16_t> blocking(static_cast<std::size_t>(entries) + 1, 0);
  {
    ListTableLock lock(pending);

    // Who waits for whom: successor lists by predecessor, for the events on
    // the pending list.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> edges;
    for (TableResult at = ListTable(kListFirst, pending, 1); at > 0;
         at = ListTable(kListNext, pending, 1)) {
      std::uint16_t number;
      std::memcpy(&number, TablePointer<const std::uint8_t>(at), sizeof number);
      EventEntry entry;
      if (number == 0 || number > entries || !PlanReadEntry(*state, number, &entry)) continue;
      waiting[number] = 1;
      const int count = std::min<int>(entry.predecessorCount, kPlanMaxPredecessors);
      for (int j = 0; j < count; ++j) {
        const std::uint16_t p = entry.predecessors[j];
        if (p > 0 && p <= entries) {
          edges.emplace_back(p, number);
        } else {
          ++blocking[number];
        }
      }
    }
    std::sort(edges.begin(), edges.end());
    std::vector<std::size_t> first(static_cast<std::size_t>(entries) + 2, 0);
    for (const auto& edge : edges) {
      ++first[edge.first + 1u];
      if (waiting[edge.first]) ++blocking[edge.second];
    }
    for (std::size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];

    // An event is timed once all its predecessors are timed in this pass.
    // A predecessor without predecessors has a start from the moment it is
    // read, but its duration is only what its record last stored until it
    // is timed itself; waiting for it keeps the result independent of the
    // order of the records. Walking the list once, each event timed at once
    // times the waiting events it was the last missing predecessor of, so
    // every event that can be timed is timed in one pass; an event that
    // never can (its predecessors lead to a missing record or a cycle)
    // stays on the list, untimed.
    auto ready = [&](std::uint16_t number) {
      return !timed[number] && waiting[number] && blocking[number] == 0;
    };
    std::vector<std::uint16_t> stack;
    // Marks `number` timed; the events it was the last blocking predecessor
    // of are ready then.
    auto timed_now = [&](std::uint16_t number) {
      timed[number] = 1;
      for (std::size_t k = first[number]; k < first[number + 1u]; ++k) --blocking[edges[k].second];
      stack.push_back(number);
    };
    auto time = [&](std::uint16_t number) {
      if (!ready(number) || !TimeEntry(state, number)) return;
      timed_now(number);
      while (!stack.empty()) {
        const std::uint16_t done = stack.back();
        stack.pop_back();
        for (std::size_t k = first[done]; k < first[done + 1u]; ++k) {
          const std::uint16_t next = edges[k].second;
          if (ready(next) && TimeEntry(state, next)) timed_now(next);
        }
      }
    };

    TableResult at = ListTable(kListFirst, pending, 1);
    while (at > 0) {
      std::uint16_t number;
      std::memcpy(&number, TablePointer<const std::uint8_t>(at), sizeof number);
      if (number > 0 && number <= entries) time(number);
      if (number > 0 && number <= entries && timed[number]) {
        ListTable(kListUnlink, pending, 1);
        at = ListTable(kListCurrent, pending, 1);
      } else {
        at = ListTable(kListNext, pending, 1);
      }
    }
  }
  ListTable(kListDestroy, pending, 0);
  state->pendingTable = 0;
  return 1;
}

int PlanPutEvent(PlanState* state, const std::uint8_t* record, std::size_t length) {
  const int number = PlanEnterEvent(state, record, length);
  if (number <= 0) return -1;
  EventEntry entry;
  if (!PlanReadEntry(*state, number, &entry)) return -2;
  {
    ListTableLock lock(state->linesTable);
    const std::uint16_t n = static_cast<std::uint16_t>(number);
    if (entry.line >= 1 && entry.line <= kPlanMaxLine) {
      ListTable(kListAppend, state->linesTable, entry.line, &n);
    }
  }
  TimeEntry(state, number);
  return 1;
}

int PlanDayAvailableMinutes(PlanState* state, int list, TimeValue day) {
  DateParts parts = TimeToParts(day);
  parts.hour = parts.min = parts.sec = 0;
  const std::uint8_t* bytes = GoverningSegments(state, list, parts);
  if (bytes == nullptr) return 0;
  std::uint16_t segments[kSegmentWords];
  CalCopySegments(bytes, segments);
  return PlanDayWork(segments, 100, kDayMinutes, 0, 'Q').available;
}

std::vector<bool> PlanDaysOff(PlanState* state, TimeValue first, int days) {
  std::vector<bool> off(static_cast<std::size_t>(std::max(0, days)), false);
  const int list = state->defaultCalendarEntry;
  if (list <= 0 || list > state->scheduleLists) return off;
  ListTableLock lock(state->schedulesTable);
  const std::int64_t midnight = static_cast<std::int64_t>(first) - (static_cast<std::int64_t>(first) % 86400 + 86400) % 86400;
  for (int d = 0; d < days; ++d) {
    const std::int64_t day = midnight + static_cast<std::int64_t>(d) * 86400;
    if (day < kTimeWindowLow || day >= kTimeWindowHigh) continue;
    off[static_cast<std::size_t>(d)] = PlanDayAvailableMinutes(state, list, static_cast<TimeValue>(day)) == 0;
  }
  return off;
}

}  // namespace tavlin
