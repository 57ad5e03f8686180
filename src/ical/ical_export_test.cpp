/*
 * Checks the calendar export and the file writer. One test builds three events under a fixed time
 * zone and checks CR LF line ends and folding. It then parses the text back with libical and
 * compares every property of each VEVENT. The other tests cover an empty calendar and
 * `IcsWriteFile` replacing a file, failing on a missing folder, and surviving a forced rename
 * failure.
 */
#include "ical/ical_export.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "os/files.h"

namespace tavlin {
namespace {

// Seconds stay 0 from value-initialization; a failed conversion leaves 0.
TimeValue At(int year, int month, int day, int hour, int minute) {
  DateParts p{};
  p.year = static_cast<std::int16_t>(year - 1900);
  p.mon = static_cast<std::int16_t>(month - 1);
  p.mday = static_cast<std::int16_t>(day);
  p.hour = static_cast<std::int16_t>(hour);
  p.min = static_cast<std::int16_t>(minute);
  TimeValue v = 0;
  TimeFromParts(&p, &v);
  return v;
}

struct Free {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// An absent property gives "(none)", so the expected table can name it. Other values come back in
// their iCalendar text form, such as a basic-format date-time.
std::string Text(icalcomponent* event, icalproperty_kind kind) {
  icalproperty* p = icalcomponent_get_first_property(event, kind);
  if (!p) return "(none)";
  const char* text = icalvalue_as_ical_string(icalproperty_get_value(p));
  // Texts come back unescaped through their own getters.
  if (kind == ICAL_SUMMARY_PROPERTY) text = icalproperty_get_summary(p);
  if (kind == ICAL_DESCRIPTION_PROPERTY) text = icalproperty_get_description(p);
  if (kind == ICAL_CATEGORIES_PROPERTY) text = icalproperty_get_categories(p);
  if (kind == ICAL_UID_PROPERTY) text = icalproperty_get_uid(p);
  return text ? text : "";
}

TEST(IcsPlanCalendar, EachEventIsAVEventThatReadsBackAsWritten) {
  // The stamp is the local wall clock made UTC by the system's zone.
  const char* zone = std::getenv("TZ");
  const std::string saved = zone ? zone : "";
  ::setenv("TZ", "CET-1", 1);
  ::tzset();
  const std::string long_notes =
      "Line one of the notes, long enough to be folded by the writer: \xC3\xA6\xC3\xB8\xC3\xA5 "
      "\xC3\xA6\xC3\xB8\xC3\xA5 \xC3\xA6\xC3\xB8\xC3\xA5 \xC3\xA6\xC3\xB8\xC3\xA5.\r\nLine two; with, marks\\.";
  const std::vector<IcsPlanEvent> events = {
      {"Weld", "Frame welds", long_notes, "Trades", At(2026, 3, 2, 8, 0), At(2026, 3, 4, 12, 30)},
      {"Paint, prime", "", "", "", At(2026, 3, 4, 12, 30), At(2026, 3, 4, 14, 30)},
      {"Only notes", "", "N", "", At(2026, 3, 5, 0, 0), At(2026, 3, 6, 0, 0)},
  };
  // The text is made while the zone is set; the zone is restored before any ASSERT can return
  // early.
  const std::string text = IcsPlanCalendar("Bridge 2/3", events, At(2026, 7, 1, 12, 0));
  // The same plan and events give the same text at the same time.
  EXPECT_EQ(IcsPlanCalendar("Bridge 2/3", events, At(2026, 7, 1, 12, 0)), text);
  if (zone) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
  ::tzset();

  // Lines end in CR LF and are folded at 75 octets.
  for (std::size_t at = 0; at < text.size();) {
    // Every line, the last included, must end in CR LF.
    const std::size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a line without CR LF at " << at;
    // The 75-octet limit excludes the CR LF.
    EXPECT_LE(end - at, 75u) << text.substr(at, end - at);
    // No bare LF may remain inside a line, so the notes' line break must have been escaped.
    EXPECT_EQ(text.substr(at, end - at).find('\n'), std::string::npos);
    at = end + 2;
  }

  // Parsing the text back shows it is well-formed; `count_errors` counts the error properties the
  // parser adds.
  std::unique_ptr<icalcomponent, Free> calendar(icalparser_parse_string(text.c_str()));
  ASSERT_NE(calendar, nullptr);
  ASSERT_EQ(icalcomponent_isa(calendar.get()), ICAL_VCALENDAR_COMPONENT);
  EXPECT_EQ(icalcomponent_count_errors(calendar.get()), 0);
  EXPECT_EQ(Text(calendar.get(), ICAL_VERSION_PROPERTY), "2.0");
  EXPECT_NE(Text(calendar.get(), ICAL_PRODID_PROPERTY).find("Orvanta"), std::string::npos);

  struct Want {
    const char* uid;
    const char* start;
    const char* end;
    const char* summary;
    const char* description;
    const char* categories;
  };
  // The notes' CR LF comes back as LF. The UTF-8 letters, the semicolon, the commas and the
  // backslash survive escaping.
  const std::string notes = "Frame welds\n\n" + std::string(
      "Line one of the notes, long enough to be folded by the writer: \xC3\xA6\xC3\xB8\xC3\xA5 "
      "\xC3\xA6\xC3\xB8\xC3\xA5 \xC3\xA6\xC3\xB8\xC3\xA5 \xC3\xA6\xC3\xB8\xC3\xA5.\nLine two; with, marks\\.");
  // In the UIDs a space becomes %20, '/' becomes %2F and ',' becomes %2C. Only the separating '/'
  // stays literal.
  const Want want[] = {
      {"Bridge%202%2F3/Weld@orvanta.tavlin", "20260302T080000", "20260304T123000", "Weld", notes.c_str(), "Trades"},
      {"Bridge%202%2F3/Paint%2C%20prime@orvanta.tavlin", "20260304T123000", "20260304T143000", "Paint, prime",
       "(none)", "(none)"},
      {"Bridge%202%2F3/Only%20notes@orvanta.tavlin", "20260305T000000", "20260306T000000", "Only notes", "N",
       "(none)"},
  };
  int i = 0;
  for (icalcomponent* e = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT), ++i) {
    // This stops the test before `want` is indexed past its three entries.
    ASSERT_LT(i, 3);
    SCOPED_TRACE(want[i].summary);
    EXPECT_EQ(Text(e, ICAL_UID_PROPERTY), want[i].uid);
    // Local time without a zone, as the plan's times are.
    EXPECT_EQ(Text(e, ICAL_DTSTART_PROPERTY), want[i].start);
    EXPECT_EQ(Text(e, ICAL_DTEND_PROPERTY), want[i].end);
    // The start has no TZID, so it is a floating local time.
    EXPECT_EQ(icalproperty_get_first_parameter(icalcomponent_get_first_property(e, ICAL_DTSTART_PROPERTY),
                                               ICAL_TZID_PARAMETER),
              nullptr);
    EXPECT_EQ(Text(e, ICAL_SUMMARY_PROPERTY), want[i].summary);
    EXPECT_EQ(Text(e, ICAL_DESCRIPTION_PROPERTY), want[i].description);
    EXPECT_EQ(Text(e, ICAL_CATEGORIES_PROPERTY), want[i].categories);
    // 12:00 local at UTC+1 is 11:00Z, and it is the same for every event.
    EXPECT_EQ(Text(e, ICAL_DTSTAMP_PROPERTY), "20260701T110000Z");
  }
  EXPECT_EQ(i, 3);

  EXPECT_EQ(IcsEventUid("Bridge 2/3", "Weld"), "Bridge%202%2F3/Weld@orvanta.tavlin");
  // Because names are percent-encoded, moving the '/' between plan and event changes the UID.
  EXPECT_NE(IcsEventUid("A/B", "C"), IcsEventUid("A", "B/C"));
}

TEST(IcsPlanCalendar, APlanWithoutTimedEventsIsAnEmptyCalendar) {
  // Even with no events, the text has both the VCALENDAR header and footer; `rfind` at 0 tests the
  // prefix.
  const std::string text = IcsPlanCalendar("Empty", {}, At(2026, 7, 1, 12, 0));
  EXPECT_EQ(text.rfind("BEGIN:VCALENDAR\r\n", 0), 0u) << text;
  EXPECT_EQ(text.find("BEGIN:VEVENT"), std::string::npos);
  EXPECT_NE(text.find("END:VCALENDAR\r\n"), std::string::npos);
}

TEST(IcsWriteFile, ReplacesTheFileWholeOrLeavesItAsItWas) {
  // The process id keeps parallel runs in separate folders.
  const std::string dir = ::testing::TempDir() + "icswrite_" + std::to_string(::getpid());
  ASSERT_TRUE(platform::MakeDirectories(dir));
  const std::string path = dir + "/plan.ics";
  std::string error;
  ASSERT_EQ(IcsWriteFile(path, "first", &error), 1) << error;
  // The second write must replace the existing file.
  ASSERT_EQ(IcsWriteFile(path, "second", &error), 1) << error;
  auto read = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(read(path), "second");
  // No temporary file can be made in a missing folder, and the error names the path.
  EXPECT_EQ(IcsWriteFile(dir + "/missing/plan.ics", "x", &error), 0);
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  // A failed rename leaves the old file and no temporary.
  platform::SetFileFaultsForTest({nullptr, [](const std::string&, const std::string&) { return false; }});
  EXPECT_EQ(IcsWriteFile(path, "third", &error), 0);
  platform::SetFileFaultsForTest({});
  EXPECT_EQ(read(path), "second");
  platform::RemoveFile(path);
  // `rmdir` only succeeds on an empty folder, so it proves no temporary file was left.
  EXPECT_TRUE(::rmdir(dir.c_str()) == 0) << "a temporary file was left in " << dir;
}

}  // namespace
}  // namespace tavlin
