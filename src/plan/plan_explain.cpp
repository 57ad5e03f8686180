/*
 * Explains one event's timing as text by running the plan's computation again with a temporary day
 * observer that records every PlanDayStep into a Ledger. PlanExplainText reads the entry and its
 * predecessor names; when the calculation block cannot be loaded it prints only why the event was
 * not timed. Otherwise it computes, restores the caller's observer, and prints the method, start,
 * end and assignments, the day tables that belong to the method, a note when work falls short,
 * each assignment's work and the totals of the calculation block.
 */
#include "plan/plan_explain.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "catalog/records.h"
#include "plan/plan_records.h"
#include "plan/plan_timing.h"
#include "timefmt/money_text.h"
#include "timefmt/text.h"
#include "timefmt/time_service.h"

namespace tavlin {
namespace {

// Formats into a 512-byte stack buffer first and, when vsnprintf reports a longer text, formats
// again from a copy of the arguments into a string of n + 1 bytes; the copy is needed because the
// first call consumes the va_list. Example: a 600-character line gives n = 600, so a 601-byte
// string is filled and 600 bytes are appended. A negative n appends nothing.
__attribute__((format(printf, 2, 3))) void Appendf(std::string* out, const char* format, ...) {
  char stack[512];
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(stack, sizeof stack, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (static_cast<std::size_t>(n) < sizeof stack) {
    out->append(stack, static_cast<std::size_t>(n));
  } else {
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, again);
    out->append(big.data(), static_cast<std::size_t>(n));
  }
  va_end(again);
}

// Unknown methods give nullptr, which callers print as "(unknown)".
const char* MethodName(int method) {
  switch (method) {
    case kCalcDuration: return "Duration";
    case kCalcTimeForAll: return "Time for all Resources";
    case kCalcTimePerResource: return "Time per Resource";
    default: return nullptr;
  }
}

std::string DurationText(std::int64_t seconds) {
  char text[kTimeTextSize];
  TimeFormatDuration(static_cast<TimeValue>(seconds), "d L h:i", text, sizeof text);
  // Negative values and values of a day or more keep the whole formatted text.
  std::string s = text;
  // "0  01:00" for less than a day: the day count adds nothing then.
  if (seconds >= 0 && seconds < 86400) s = s.substr(s.find_last_of(' ') + 1);
  return s;
}

std::string WorkText(std::int64_t seconds) {
  char text[kTimeTextSize];
  TimeFormatDuration(static_cast<TimeValue>(seconds), "1", text, sizeof text);
  std::string s = text;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Money(std::int64_t cents) { return MoneyText(static_cast<std::int32_t>(cents), false); }

// Cuts text longer than width, then pads with spaces on the left when right is set (right-aligned)
// or on the right otherwise. Example: Padded("Worked", 8, true) gives "  Worked".
std::string Padded(std::string text, std::size_t width, bool right = false) {
  if (text.size() > width) text.resize(width);
  const std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

std::string Weekday(TimeValue day) {
  static const char* const kNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const DateParts p = TimeToParts(day);
  // A weekday outside 0 to 6 gives an empty string.
  return p.wday >= 0 && p.wday < 7 ? kNames[p.wday] : "";
}

// Collects the day steps of one computation and prints them per mode; resource and calendar names
// are read once from the calculation block, indexed by assignment like the calc arrays.
class Ledger {
 public:
  Ledger(const PlanState& plan, std::string* out) : plan_(plan), out_(out) {
    const PlanCalc& c = plan.calc;
    for (int i = 0; i < c.resourceCount && i < kPlanMaxAssignments; ++i) {
      PlanResourceEntry r;
      std::memset(&r, 0, sizeof r);
      PlanReadResource(plan, c.resources[i], &r);
      resources_.emplace_back(TextOf(r.name));
      calendars_.push_back(PlanCalendarName(plan, c.calendars[i]));
    }
  }

  void Add(const PlanDayStep& step) { steps_.push_back(step); }

  // Prints the steps of one mode as a table with its sums; `booked` says
  // whether their money stands in the totals.
  void Table(char mode, const std::string& title, bool booked) {
    // Rows point into steps_, which Table does not change, so the pointers stay valid.
    std::vector<const PlanDayStep*> rows;
    for (const PlanDayStep& s : steps_) {
      if (s.mode == mode) rows.push_back(&s);
    }
    Appendf(out_, "\n%s\n\n", title.c_str());
    if (rows.empty()) {
      Appendf(out_, "  (no day was walked)\n");
      return;
    }
    // Column widths here must match those of each row, the rule and the sums line; the first nine
    // add up to 87, which the rule and the sums label fill so that Avail, Worked and the money
    // columns line up.
    const std::string head = "  " + Padded("Date", 12) + Padded("Day", 5) + Padded("#", 3) +
                             Padded("Resource", 16) + Padded("Calendar", 16) +
                             Padded("Schedule", 16) + Padded("Use", 5, true) +
                             Padded("From", 7, true) + Padded("To", 7, true) +
                             Padded("Avail", 7, true) + Padded("Worked", 8, true) +
                             Padded("Ends", 7, true) + Padded(booked ? "Cost" : "(Cost)", 12, true) +
                             Padded(booked ? "Income" : "(Income)", 12, true);
    Appendf(out_, "%s\n", head.c_str());
    std::int64_t available = 0, worked = 0, cost = 0, income = 0;
    // Starting at -1 makes the first row print its date; following rows of the same date leave
    // Date and Day blank.
    TimeValue previous_day = -1;
    for (const PlanDayStep* s : rows) {
      const std::size_t i = static_cast<std::size_t>(s->assignment);
      std::string schedule = "-";
      // A step with no governing schedule shows "-"; a governing schedule without a name shows its
      // type in parentheses.
      if (s->governed) {
        schedule = std::string(TextOf(s->schedule.schedName));
        if (schedule.empty()) schedule = "(" + std::string(TypeName(s->schedule.schedType)) + ")";
      }
      const bool new_day = s->date != previous_day;
      previous_day = s->date;
      // Empty names show as "-"; the Ends column is blank on days without work, except in mode
      // 'Q', where it always shows.
      std::string line = "  " + Padded(new_day ? WallTime(s->date, false).substr(0, 10) : "", 12) +
                         Padded(new_day ? Weekday(s->date) : "", 5) +
                         Padded(std::to_string(i + 1), 3) +
                         Padded(i < resources_.size() && !resources_[i].empty() ? resources_[i] : "-", 16) +
                         Padded(i < calendars_.size() && !calendars_[i].empty() ? calendars_[i] : "-", 16) +
                         Padded(schedule, 16) +
                         Padded(std::to_string(plan_.calc.usages[i]) + "%", 5, true) +
                         Padded(MinuteOfDayText(s->fromMinute), 7, true) +
                         Padded(MinuteOfDayText(s->limitMinute), 7, true) +
                         Padded(std::to_string(s->available), 7, true) +
                         Padded(std::to_string(s->worked), 8, true) +
                         Padded(s->worked > 0 || mode == 'Q' ? MinuteOfDayText(s->endMinute) : "", 7, true) +
                         Padded(Money(s->cost), 12, true) + Padded(Money(s->income), 12, true);
      Appendf(out_, "%s\n", line.c_str());
      available += s->available;
      worked += s->worked;
      cost += s->cost;
      income += s->income;
    }
    const std::string rule = "  " + std::string(12 + 5 + 3 + 16 + 16 + 16 + 5 + 7 + 7, ' ') +
                             Padded("-----", 7, true) + Padded("------", 8, true) +
                             std::string(7, ' ') + Padded("-------", 12, true) +
                             Padded("-------", 12, true);
    Appendf(out_, "%s\n", rule.c_str());
    const std::string sums = "  " + Padded("minutes and money of these days", 12 + 5 + 3 + 16 + 16 + 16 + 5 + 7 + 7) +
                             Padded(std::to_string(available), 7, true) +
                             Padded(std::to_string(worked), 8, true) + std::string(7, ' ') +
                             Padded(Money(cost), 12, true) + Padded(Money(income), 12, true);
    Appendf(out_, "%s\n", sums.c_str());
  }

  bool Walked(char mode) const {
    return std::any_of(steps_.begin(), steps_.end(), [&](const PlanDayStep& s) { return s.mode == mode; });
  }

  // Steps count minutes, so each is multiplied by 60: 90 worked minutes add 5400 seconds.
  std::int64_t WorkedSeconds(char mode) const {
    std::int64_t sum = 0;
    for (const PlanDayStep& s : steps_) {
      if (s.mode == mode) sum += 60LL * s.worked;
    }
    return sum;
  }

  const std::vector<std::string>& resources() const { return resources_; }
  const std::vector<std::string>& calendars() const { return calendars_; }

 private:
  // Unknown schedule types show as "?".
  static std::string_view TypeName(std::uint16_t type) {
    switch (type) {
      case kSchedDefault: return "Default";
      case kSchedPattern: return "Pattern";
      case kSchedEveryMonth: return "Every Month";
      case kSchedEveryYear: return "Every Year";
      case kSchedDoNotRepeat: return "Do Not Repeat";
      default: return "?";
    }
  }

  const PlanState& plan_;
  std::string* out_;
  std::vector<std::string> resources_;
  std::vector<std::string> calendars_;
  std::vector<PlanDayStep> steps_;
};

// Why an event without a start could not be timed.
std::string Untimed(PlanState& plan, const EventEntry& entry) {
  // Reasons are checked in this order and the first one found is returned: no predecessors, then
  // for each predecessor in turn an unreadable entry, a placeholder, or a zero start.
  if (entry.predecessorCount == 0) {
    return "it has neither predecessors nor a start time, so it could not be timed.";
  }
  for (int j = 0; j < entry.predecessorCount && j < kPlanMaxPredecessors; ++j) {
    EventEntry p;
    std::memset(&p, 0, sizeof p);
    if (!PlanReadEntry(plan, entry.predecessors[j], &p)) {
      return "one of its predecessors cannot be entered, so it could not be timed.";
    }
    const std::string name(TextOf(p.name));
    if (PlanIsPlaceholder(p)) {
      return "its predecessor " + Quoted(name) + " is no event of the plan, so it could not be timed.";
    }
    if (p.start == 0) {
      return "its predecessor " + Quoted(name) +
             " has no start (a cycle of predecessors, or a chain that leads to one), so it could "
             "not be timed.";
    }
  }
  return "its predecessors end at no time, so it could not be timed.";
}

}  // namespace

std::string PlanExplainText(PlanState& plan, std::string_view planName, int entryNumber) {
  std::string out;
  EventEntry entry;
  std::memset(&entry, 0, sizeof entry);
  // An unreadable entry or a placeholder gives the empty string.
  if (!PlanReadEntry(plan, entryNumber, &entry) || PlanIsPlaceholder(entry)) return out;

  const int line = entry.line;
  const int method = entry.calcMethod;
  const char* method_name = MethodName(method);
  Appendf(&out, "Event %s on line %d of plan %s\n", Quoted(TextOf(entry.name)).c_str(), line,
               Quoted(planName).c_str());
  std::string preds;
  for (int j = 0; j < entry.predecessorCount && j < kPlanMaxPredecessors; ++j) {
    EventEntry p;
    std::memset(&p, 0, sizeof p);
    PlanReadEntry(plan, entry.predecessors[j], &p);
    preds += (j == 0 ? "" : ", ") + Quoted(TextOf(p.name));
  }

  // Without a loaded calculation block only the method, the predecessors and the reason from
  // Untimed are printed.
  if (PlanCalcLoadEntry(&plan, entryNumber) != 1) {
    Appendf(&out, "Method:  %s\n", method_name != nullptr ? method_name : "(unknown)");
    if (!preds.empty()) Appendf(&out, "After:   %s\n", preds.c_str());
    Appendf(&out, "\nNot timed: %s\n", Untimed(plan, entry).c_str());
    return out;
  }

  // The Ledger is built after PlanCalcLoadEntry, so its constructor reads the assignments of this
  // event.
  Ledger ledger(plan, &out);
  {
    // The plan's own observer, if any, hears nothing of this walk.
    PlanDayObserver saved = std::move(plan.dayObserver);
    plan.dayObserver = [&](const PlanDayStep& step) { ledger.Add(step); };
    PlanCompute(&plan);
    // The observer is put back right after the compute; the lambda refers to the local ledger, so
    // it must not stay in the plan once this function returns.
    plan.dayObserver = std::move(saved);
  }
  // From here the calculation block holds the values PlanCompute just produced.
  const PlanCalc& c = plan.calc;

  std::string what;
  switch (method) {
    case kCalcDuration: what = "work of all assignments within a duration of " + DurationText(c.duration); break;
    case kCalcTimeForAll: what = WorkText(c.quantityAll) + " of work by all assignments together"; break;
    case kCalcTimePerResource: what = WorkText(c.quantityPerResource) + " of work by each assignment"; break;
    default: what = "method " + std::to_string(method) + " computes nothing"; break;
  }
  Appendf(&out, "Method:  %s, %s\n", method_name != nullptr ? method_name : "(unknown)",
               what.c_str());
  const std::string after = preds.empty() ? "" : " (the latest end of " + preds + ")";
  Appendf(&out, "Start:   %s %s%s\n", Weekday(c.start).c_str(), WallTime(c.start, true).c_str(),
               after.c_str());
  Appendf(&out, "End:     %s %s, %s after the start\n", Weekday(c.end).c_str(),
               WallTime(c.end, true).c_str(), DurationText(c.duration).c_str());
  Appendf(&out, "Assignments:\n");
  for (std::size_t i = 0; i < ledger.resources().size(); ++i) {
    Appendf(&out, "  %zu  %s on calendar %s at %d%%\n", i + 1, Quoted(ledger.resources()[i]).c_str(),
                 Quoted(ledger.calendars()[i]).c_str(), c.usages[i]);
  }

  // Duration walks in mode 'T' and Time for all in mode 'Q'; Time per Resource prints its 'Q'
  // walk, whose money is not booked, then its 'T' walk. Other methods print no table.
  switch (method) {
    case kCalcDuration:
      ledger.Table('T', "Work within the duration, day by day (\"To\" ends the duration's window of the day)", true);
      break;
    case kCalcTimeForAll:
      ledger.Table('Q', "Work until it is done, day by day (each day the assignments take their share in order)", true);
      break;
    case kCalcTimePerResource:
      ledger.Table('Q', "1. The duration: the first assignment alone does its work (money not booked here)", false);
      ledger.Table('T', "2. The work of every assignment within that duration", true);
      break;
    default:
      break;
  }
  const bool work_method = method == kCalcTimeForAll || method == kCalcTimePerResource;
  const std::int64_t wanted = method == kCalcTimeForAll ? c.quantityAll : c.quantityPerResource;
  // The 59 seconds allow for steps counting whole minutes. Example: 3630 s wanted and 60 minutes
  // worked gives 3600 + 59 = 3659, no note; 59 minutes gives 3599 < 3630, so the note is printed,
  // saying no calendar gives work when no 'Q' day was walked at all.
  if (work_method && wanted >= 60 && ledger.WorkedSeconds('Q') + 59 < wanted) {
    Appendf(&out, "\nThe work is not done within the valid time window: %s\n",
                 ledger.Walked('Q')
                     ? "the calendars give too little time before 2035-01-01 00:00, where the event ends."
                     : "no calendar of the assignments ever gives a minute of work, so the event runs "
                       "to the end of the window, 2035-01-01 00:00.");
  }

  Appendf(&out, "\nWork by assignment\n");
  // Uses the same bounds as the Ledger constructor, so each index has a name.
  for (int i = 0; i < c.resourceCount && i < kPlanMaxAssignments; ++i) {
    Appendf(&out, "  %d  %s %s\n", i + 1, Padded(ledger.resources()[static_cast<std::size_t>(i)], 16).c_str(),
                 WorkText(c.resourceTime[i]).c_str());
  }
  // Fixed cost and income come from the entry, not from the calculation block.
  const std::int32_t fixed_cost = entry.fixedCost, fixed_income = entry.fixedIncome;
  Appendf(&out, "\nTotals (the values of plan compute)\n");
  // Field left-aligned in 20 columns, value right-aligned in 12, unit left-aligned in 6.
  auto total = [&](const char* field, std::int64_t value, const char* unit, const std::string& note) {
    Appendf(&out, "  %-20s %12lld %-6s %s\n", field, static_cast<long long>(value), unit,
                 note.c_str());
  };
  total("duration", c.duration, "s", DurationText(c.duration));
  total("quantityAll", c.quantityAll, "s", WorkText(c.quantityAll));
  total("quantityPerResource", c.quantityPerResource, "s", WorkText(c.quantityPerResource));
  total("resourceCost", c.resourceCost, "cents", Money(c.resourceCost));
  total("resourceIncome", c.resourceIncome, "cents", Money(c.resourceIncome));
  total("fixedCost", fixed_cost, "cents", Money(fixed_cost));
  total("fixedIncome", fixed_income, "cents", Money(fixed_income));
  return out;
}

}  // namespace tavlin
