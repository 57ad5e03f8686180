// Readable dumps of an open record file: the header with its bitmap and key
// segment map (kRecDumpHeader), the key table entry by entry
// (kRecDumpKeyTable), and blocks byte by byte (kRecDumpBlocks). Each line is formatted with C printf and handed to a sink: the
// error log (RecFileInfo) or a caller's (tavlin-tool dump). A line is a C
// string, so a "%c" of a zero byte ends it there.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "recfile/rec_engine.h"

namespace tavlin {
namespace {

void Emit(const RecLineSink& sink, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  sink(std::string_view(line, std::strlen(line)));
}

void DumpHeader(const RecTable& t, const RecLineSink& sink) {
  auto field = [&](std::size_t offset) -> unsigned { return t.HeaderField(offset); };
  Emit(sink, "<<<<< File Header >>>>>");
  Emit(sink, "      Full Header length : %u", field(offsetof(RecFileHeader, headerLength)));
  Emit(sink, "              Block size : %u", field(offsetof(RecFileHeader, blockSize)));
  Emit(sink, "         Words in Bitmap : %u", field(offsetof(RecFileHeader, bitmapWords)));
  Emit(sink, "  Offset (hex) to bitmap : %u (%x)", field(offsetof(RecFileHeader, bitmapOffset)),
       field(offsetof(RecFileHeader, bitmapOffset)));
  Emit(sink, "              Key length : %u", field(offsetof(RecFileHeader, keyLength)));
  Emit(sink, "            Key position : %u", field(offsetof(RecFileHeader, keyPosition)));
  Emit(sink, "     Key Record segments : %u", field(offsetof(RecFileHeader, keySegmentsMax)));
  Emit(sink, "   Key Rec segments used : %u", field(offsetof(RecFileHeader, keySegmentsUsed)));
  Emit(sink, "Offset (hex) to Key segs : %u (%x)", field(offsetof(RecFileHeader, keySegmentsOffset)),
       field(offsetof(RecFileHeader, keySegmentsOffset)));
  Emit(sink, "    Key Table allocation : %u ", field(offsetof(RecFileHeader, keyTableAlloc)));
  Emit(sink, "    Key Table entry size : %u ", field(offsetof(RecFileHeader, keyEntrySize)));
  Emit(sink, "         Record Segments : %u ", field(offsetof(RecFileHeader, recordSegmentsMax)));
  Emit(sink, "            Record count : %u ", field(offsetof(RecFileHeader, recordCount)));

  Emit(sink, "<<<<< Bitmap >>>>>");
  Emit(sink, "Block     Offset     Bits");
  for (unsigned w = 0; w < t.bitmapWords; ++w) {
    Emit(sink, "%05.5u  %05.5u (%04.4x) = %04.4x", 16 * w, w, w, unsigned{t.BitmapWord(w)});
  }

  Emit(sink, "<<<<< Key Record Segment Map >>>>>");
  Emit(sink, "Segment   Start Block   Length");
  for (unsigned i = 0; i < t.keySegmentsMax; ++i) {
    const SegmentDesc run = t.KeySegment(i);
    Emit(sink, "%05.5u     %05.5u         %u", i, unsigned{run.firstBlock}, unsigned{run.blockCount});
  }
}

void DumpKeyTable(const RecTable& t, const RecLineSink& sink) {
  Emit(sink, "<<<<< Key Table >>>>>");
  Emit(sink, "Entry Parent Left  Right Length  Segs Status");
  for (unsigned n = 0; n < t.KeyTableAlloc(); ++n) {
    Emit(sink, "%5.5u %5.5u  %5.5u %5.5u  %5.5u %5.5u  %5.5u", n, unsigned{t.Parent(n)}, unsigned{t.Left(n)},
         unsigned{t.Right(n)}, unsigned{t.Length(n)}, unsigned{t.SegmentCount(n)}, unsigned{t.Status(n)});
    for (unsigned s = 0; s < t.recordSegmentsMax; ++s) {
      const SegmentDesc run = t.Run(n, s);
      Emit(sink, s == 0 ? "     segments: %5.5u %5.5u %5.5u" : "               %5.5u %5.5u %5.5u", s,
           unsigned{run.firstBlock}, unsigned{run.blockCount});
    }
    const std::uint8_t* key = t.Key(n);
    for (unsigned k = 0; k < t.keyLength / 2; ++k) {
      const unsigned word = key[2 * k] | (unsigned{key[2 * k + 1]} << 8);
      Emit(sink, k == 0 ? "     key data: %5.5u %4.4x" : "               %5.5u %4.4x", k, word);
    }
  }
}

// `param`: low 16 bits the first block, high 16 bits the number of blocks;
// no number means to the end of the bitmap (so 0 means every block).
void DumpBlocks(const RecTable& t, platform::File& file, std::uint32_t param, const RecLineSink& sink) {
  const std::uint32_t total = t.BlockTotal();
  const std::uint32_t first = param & 0xFFFF;
  const std::uint32_t count = param >> 16;
  const std::uint32_t end = count == 0 ? total : first + count;
  Emit(sink, "<<<<< Dump by Blocks from %d to %d >>>>>", static_cast<int>(first), static_cast<int>(end) - 1);
  std::vector<std::uint8_t> buffer(t.blockSize + (t.blockSize % 2));
  for (std::uint32_t b = first; b < end && b < total; ++b) {
    if (!t.Bit(b)) {
      Emit(sink, "Block %6.6d unused.", static_cast<int>(b));
      continue;
    }
    Emit(sink, "Block %6.6d:", static_cast<int>(b));
    std::fill(buffer.begin(), buffer.end(), 0);  // bytes past the end of the file show as 0
    file.ReadAt(t.BlockOffset(b), buffer.data(), t.blockSize);
    for (std::size_t i = 0; i < buffer.size(); i += 2) {
      // The word is shown as the unsigned 16-bit value it is.
      const int word = buffer[i] | (buffer[i + 1] << 8);
      Emit(sink, "%5.5d (%04.4x)  %6.6d (%04.4x) %c %c", static_cast<int>(i), static_cast<unsigned>(i), word,
           static_cast<unsigned>(word), buffer[i], buffer[i + 1]);
    }
  }
}

}  // namespace

int RecFileDump(int slot, int code, std::uint32_t param, const RecLineSink& sink) {
  if (code != kRecDumpHeader && code != kRecDumpKeyTable && code != kRecDumpBlocks) return 1;
  RecSession s(slot, false);
  if (s.status() < 0) return s.status();
  switch (code) {
    case kRecDumpHeader:
      DumpHeader(s.table(), sink);
      break;
    case kRecDumpKeyTable:
      DumpKeyTable(s.table(), sink);
      break;
    default:
      DumpBlocks(s.table(), s.file(), param, sink);
      break;
  }
  return 1;
}

}  // namespace tavlin
