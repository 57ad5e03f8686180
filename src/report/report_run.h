// Headless reports: the same report procedures through the same print job,
// onto the PDF printer, for a data directory read without attaching it.
// Every file is opened read-only through one held handle for the whole job.
#pragma once

#include <string>
#include <vector>

namespace tavlin {

struct RptHeadlessJob {
  std::string directory;
  // "resources", "calendars", "plans", "calendar", "resource", "event",
  // "summary" or "layout", with its names.
  std::string kind;
  std::vector<std::string> names;
  std::string pdf;               // the file written
  int firstPage = 1;
  int lastPage = 32767;
  int copies = 1;
  int margins[4] = {100, 100, 100, 100};  // left, top, right, bottom, hundredths of an inch
  std::string paper;             // "Letter", "A4", or empty for the default
};

// Parses the words after "report": DIR KIND [NAME...] --pdf FILE
// [--pages A-B] [--copies N] [--margins L,T,R,B] [--paper Letter|A4].
// False with `error` set when they do not make a job.
bool RptParseArguments(const std::vector<std::string>& args, RptHeadlessJob* job, std::string* error);

// Runs the job. Returns 0 when the PDF was written; 2 with `error` saying
// why otherwise (nothing is then left under the PDF's name).
int RptRunHeadless(const RptHeadlessJob& job, std::string* error);

}  // namespace tavlin
