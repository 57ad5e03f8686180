// Test fixture of the report module: prints a report on the page-keeping
// printer with a drawing recording, and gives the drawing of each page.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/device_context.h"
#include "platform/printer.h"
#include "report/print_job.h"

namespace tavlin::reporttest {

using platform::DrawRecord;

struct Printed {
  int result = 0;
  std::vector<std::vector<DrawRecord>> pages;  // what each page drew
  std::string document;
};

// Letter paper at 100 dpi: 850 x 1100 pixels, the printable area 25 pixels
// inside each edge, so one-inch margins give the frame 75..725 x 75..975.
inline Printed PrintRecorded(const RptReportProc& report, int width = 850, int height = 1100) {
  platform::ImagePrinter printer(width, height, 100, 25);
  platform::DrawRecording recording;
  Printed out;
  std::size_t mark = 0;
  out.result = RptPrintJob(nullptr, "Test", [&](platform::DeviceContext* dc, const platform::Rect& band) {
    if (band.IsEmpty()) {
      const auto& r = recording.records();
      out.pages.emplace_back(r.begin() + static_cast<std::ptrdiff_t>(mark), r.end());
      mark = r.size();
    }
    return report(dc, band);
  });
  out.document = printer.last_document();
  return out;
}

// The texts of a page as lines: texts whose tops agree, left to right,
// joined by one blank.
inline std::vector<std::string> Lines(const std::vector<DrawRecord>& page) {
  std::map<int, std::vector<std::pair<int, std::string>>> rows;
  for (const DrawRecord& r : page) {
    if (r.kind == DrawRecord::Kind::kText && !r.text.empty()) rows[r.rect.top].push_back({r.rect.left, r.text});
  }
  std::vector<std::string> lines;
  for (auto& [top, texts] : rows) {
    std::sort(texts.begin(), texts.end());
    std::string line;
    for (const auto& t : texts) line += (line.empty() ? "" : " ") + t.second;
    lines.push_back(line);
  }
  return lines;
}

inline bool HasText(const std::vector<DrawRecord>& page, const std::string& text) {
  return std::any_of(page.begin(), page.end(), [&](const DrawRecord& r) { return r.text == text; });
}

inline const DrawRecord* FindText(const std::vector<DrawRecord>& page, const std::string& text) {
  for (const DrawRecord& r : page) {
    if (r.kind == DrawRecord::Kind::kText && r.text == text) return &r;
  }
  return nullptr;
}

// The page numbers printed in the headers, in order ("Page %d").
inline std::vector<int> PageNumbers(const Printed& p) {
  std::vector<int> numbers;
  for (const auto& page : p.pages) {
    for (const DrawRecord& r : page) {
      if (r.text.rfind("Page ", 0) == 0) numbers.push_back(std::stoi(r.text.substr(5)));
    }
  }
  return numbers;
}

// Print settings restored after each test.
class SettingsGuard {
 public:
  SettingsGuard() : saved_(RptSettings()) {}
  ~SettingsGuard() { RptSettings() = saved_; }

 private:
  RptPrintSettings saved_;
};

}  // namespace tavlin::reporttest
