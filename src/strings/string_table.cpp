/*
 * Looks up the program's fixed texts by number in a compile-time table of id/text pairs kept in
 * ascending id order. StringText does a binary search over that table and returns a view of the
 * matching literal. LoadString builds on StringText to copy the text into a caller's character
 * buffer, cutting it to size and terminating it. Numbers that fall in the table's gaps, or outside
 * it, are reported as absent rather than as empty text. The table is read-only, so neither
 * function needs any setup before use.
 */
#include "strings/string_table.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace tavlin {
namespace {

// One table row: the number a caller asks for and the literal it maps to; text points at a string
// literal, so it lives for the whole run.
struct Entry {
  // Must be unique and must rise from row to row, because the binary search in StringText relies
  // on that order; with two rows of one id only one would be found. Different ids may share a
  // text, as the several "Close" and "Error" rows do.
  int id;
  const char* text;
};

// Sorted by number.
constexpr Entry kStrings[] = {
    {1, "ZT"},
    {2, "2.2"},
    {3, "Local memory allocation failed for %n bytes."},
    {4, "Global memory allocation failed for %n bytes."},
    {5, "OK to close window for %s ?"},
    {6, "tavlin.LOG"},
    {7, "Orvanta"},
    {8, "Orvanta 2.2"},
    {11, "Open"},
    {12, "Please select a name."},
    {13, "ztcal.dat"},
    {14, "Calendar"},
    {15, "Calendar \"%s\" has been modified.  Save changes ?"},
    {16, "Add Entry"},
    {17, "Please specify a unique Name."},
    {18, "Revise"},
    {19, "Reduce the number of time segments.  The limit of %d segments has been exceeded."},
    {20, "Close"},
    {21, "Error (%d) while trying to save calendar data."},
    {22, "Close"},
    {23, "Calendar \"%s\" already exists.  Please enter a different name."},
    {24, "Delete"},
    {25, "Delete \"%s\" ?"},
    {27, "\"%s\" is being used.  It cannot be deleted at this time."},
    {28, "Close"},
    {29, "Error (%d) while trying to save resource data."},
    {30, "Plan"},
    {31, "Plan \"%s\" has been modified.  Save changes ?"},
    {32, "Close"},
    {33, "Plan \"%s\" already exists.  Please enter a different name."},
    {34, "Error"},
    {35, "Unable to create a new file."},
    {36, "ztrsc.dat"},
    {37, "ztidx.dat"},
    {38, "Error"},
    {39, "Unable to write to the new file."},
    {40, "Error"},
    {41, "Event \"%s\" already exists.  Try another name."},
    {43, "The event list is empty.  Nothing can be inserted."},
    {45, "The predecessors list is full."},
    {47, "Please select an item from the event list."},
    {49, "The predecessor \"%s\" is already specified."},
    {50, "Insert"},
    {51, "Error"},
    {52, "The line number must be within the range from 1 to %d."},
    {53, "The %s amount must be zero or a positive value."},
    {54, "The resource list is full."},
    {55, "The utilization percentage must be within the range from 1 to 100."},
    {56, "At least one resource must be assigned."},
    {57, "\"%s\" is being used.  It cannot be deleted at this time."},
    {58, "\"%s\" is required.  It cannot be deleted."},
    {59, "A name must be entered."},
    {60, "The name \"%s\" is reserved.  Please use another."},
    {61, "The name \"%s\" is already used.  Please use another."},
    {62, "\"%s\" cannot be deleted.  It is a predecessor for \"%s\"."},
    {63, "Cannot Insert if last line is used."},
    {64, "The line number must be within the range from 1 to %d."},
    {65, "Delete the \"%s\" schedule entry ?"},
    {66, "tavlin.INI"},
    {67, "Enter a number within the range from %d to %d."},
    {68, "Enter the time in \"mm/dd/yy hh:mm\" format."},
    {69, "Invalid %s margin value."},
    {70, "Enter a value for \"%s\" between %d and %d."},
    {71, "Invalid %s range."},
    {72, "Enter the time in MM/DD/YY HH:MM format."},
    {73, "The width must be within the range from 0.25 to 5.0 inches."},
    {74, "The height must be within the range from 0.1 to 2.0 inches."},
    {75, "Data directory \"%s\" is being used.  %s"},
    {76, "Rename"},
    {77, "Resource List"},
    {78, "Calendar List"},
    {79, "Plan List"},
    {80, "Plan Summary"},
    {81, "Plan Layout"},
    {82, "Resource Information"},
    {83, "Calendar Information"},
    {84, "Directory path \"%s\" is not valid."},
    {85, "Enter the time in HH:MM (24-hour) format."},
    {86, "The time must be %.2d:%.2d or earlier."},
    {87, "Resource \"%s\" has been modified.  Save changes ?"},
    {89, "%sDirectory path \"%s\" from .ini file not valid. Defaulting to %s"},
    {90, "New times will be out of range.  Try a smaller shift."},
    {101, "The maximum number of schedules (%d) has been defined."},
    {104, "Resource"},
    {105, "Event Detail"},
    {106, "tavlin.hlp"},
    {125, "TAVLIN"},
    // Texts of ours, for faults the table has no message for.
    {130, "\"%s\" cannot be read.  It is not opened."},
    {131, "Select the days for the new schedule first."},
    {132, "The plan \"%s\" cannot be read.  \"%s\" cannot be deleted while it may be used there."},
};

}  // namespace

// std::lower_bound with a comparator on id finds the first row whose id is not below the key, in
// logarithmic steps. For id 9 it lands on the row for 11, which the check below turns into "no
// such string".
std::optional<std::string_view> StringText(int id) {
  auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                             [](const Entry& e, int key) { return e.id < key; });
  // An id past the last row, such as 200, reaches the end; an id in a gap, such as 126, lands on a
  // larger id. Both give nullopt.
  if (it == std::end(kStrings) || it->id != id) return std::nullopt;
  // The view covers the literal without its terminator and stays valid for the program's life,
  // since it points at static storage.
  return std::string_view(it->text);
}

int LoadString(int id, char* buffer, std::size_t capacity) {
  // With no buffer, or no room even for the terminator, nothing is written and 0 comes back, the
  // same as for a missing string.
  if (buffer == nullptr || capacity == 0) return 0;
  auto text = StringText(id);
  if (!text) {
    // A missing id still leaves an empty string behind, so a caller that ignores the return sees
    // defined text.
    buffer[0] = '\0';
    return 0;
  }
  // One byte stays free for the terminator: id 8 with capacity 3 copies 2 characters, "Or".
  std::size_t n = std::min(text->size(), capacity - 1);
  std::memcpy(buffer, text->data(), n);
  buffer[n] = '\0';
  // The count excludes the terminator; with capacity 1 nothing fits and 0 comes back, just like a
  // missing id.
  return static_cast<int>(n);
}

}  // namespace tavlin
