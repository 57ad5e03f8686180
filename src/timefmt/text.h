// Text helpers the program uses in many places, one copy of each: names in
// quotes for messages and error lines, control characters made visible,
// names compared ignoring case, and times as text.
#pragma once

#include <string>
#include <string_view>

#include "timefmt/time_service.h"

namespace tavlin {

// `text` fit to be shown in a message or an error line: control characters
// (C0, DEL, and the C1 controls U+0080 to U+009F) and bytes that are not
// UTF-8 are written as "\xNN", so a name can neither break a line nor send
// a terminal an escape sequence.
std::string EscapeControls(std::string_view text);

// `text` in double quotes, as it stands.
std::string Quoted(std::string_view text);
// `text` in double quotes with its control characters escaped
// (EscapeControls): for names and paths given from outside the program.
std::string QuotedEscaped(std::string_view text);

// Names compared ignoring the case of ASCII letters, as schedule names and
// the reserved name are compared.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// "YYYY-MM-DD HH:MM" of a time, with ":SS" when `alwaysSeconds` or the
// seconds are not 0.
std::string WallTime(TimeValue value, bool alwaysSeconds);
// Appends "YYYY-MM-DD HH:MM:SS" of a time (the digits placed directly: the
// CSV of a large plan holds thousands of them).
void AppendWallTime(std::string* out, TimeValue value);

// "HH:MM" of a minute of the day (1440 gives "24:00").
std::string MinuteOfDayText(int minute);

}  // namespace tavlin
