// The on-disk format of a record file: a header, then blocks of
// `blockSize` bytes. The header carries the block bitmap and the run list of
// the key table; the key table (one entry per record, the entries in use
// forming a binary search tree by key) lives in blocks like record data.
// Every number is little-endian; every field below is unsigned.
//
// FILE
//
//   offset                          size
//   0                               headerLength            header
//   headerLength + k * blockSize    blockSize               block k (k from 0)
//
// The file is never preallocated: it grows when a block past its end is
// written. Nothing marks a record file as such; a file is a record file when
// its header is readable and agrees with itself and with the file (see
// LoadRecTable in rec_engine.h).
//
// HEADER (RecFileHeader, then the bitmap, then the key segment descriptors)
//
//   offset  size  field
//     0      2    headerLength       42 + 2 * bitmapWords + 4 * keySegmentsMax
//     2      2    blockSize          bytes per block
//     4      2    bitmapWords        16-bit words of the bitmap
//     6      2    bitmapOffset       always 42
//     8      2    keyLength          bytes per key; even, 2 to 32
//    10      2    keyPosition        offset of the key inside every record
//    12      2    keySegmentsMax     descriptors reserved for the key table
//    14      2    keySegmentsUsed    how many of them are valid
//    16      2    keySegmentsOffset  42 + 2 * bitmapWords
//    18      2    keyTableAlloc      entries of the key table, entry 0 included
//    20      2    keyEntrySize       keyLength + 10 + 4 * recordSegmentsMax
//    22      2    recordSegmentsMax  descriptors in every key entry
//    24      2    recordCount        records in the file
//    26     16    reserved           zero
//    42     2*bitmapWords            the bitmap: bit b (LSB = 0) of word w is
//                                    block 16 * w + b; 1 = in use
//    keySegmentsOffset  4*keySegmentsMax   SegmentDesc of the key table
//
// The bitmap addresses bitmapWords * 16 blocks; block numbers are 16 bits.
//
// SEGMENT DESCRIPTOR (SegmentDesc): a run of consecutive blocks.
//
//   offset  size  field
//     0      2    firstBlock
//     2      2    blockCount
//
// A byte stream stored over a run list fills the first run, then the next;
// the last run used may be only partly filled. The engine never makes a run
// whose byte size (blockCount * blockSize) reaches 65536.
//
// KEY TABLE: keyTableAlloc entries of keyEntrySize bytes, stored as one byte
// stream over the key segment descriptors (keyTableAlloc * keyEntrySize is
// below 65536). Entry n starts at byte n * keyEntrySize of the stream.
//
// KEY ENTRY (KeyEntryHead, then the key, then the record's run list)
//
//   offset            size                    field
//     0               1                       entryStatus    always 0
//     1               1                       segmentCount   valid runs below
//     2               2                       recordLength   stored bytes
//     4               2                       parentEntry    tree: parent (0 for the root)
//                                                            free list: previous (0 for the head)
//     6               2                       leftEntry      tree: left child; free list: next
//     8               2                       rightEntry     tree: right child
//    10               keyLength               keyBytes       the record's key
//    10 + keyLength   4 * recordSegmentsMax   blockRuns      SegmentDesc list of the data
//
// Entry 0 is the anchor: its key is all zero, its rightEntry is the root of
// the tree (0 = no records) and its leftEntry the head of the free list.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace tavlin {

static_assert(std::endian::native == std::endian::little,
              "records are moved between memory and disk with memcpy");

struct [[gnu::packed]] RecFileHeader {
  std::uint16_t headerLength;
  std::uint16_t blockSize;
  std::uint16_t bitmapWords;
  std::uint16_t bitmapOffset;
  std::uint16_t keyLength;
  std::uint16_t keyPosition;
  std::uint16_t keySegmentsMax;
  std::uint16_t keySegmentsUsed;
  std::uint16_t keySegmentsOffset;
  std::uint16_t keyTableAlloc;
  std::uint16_t keyEntrySize;
  std::uint16_t recordSegmentsMax;
  std::uint16_t recordCount;
  std::uint8_t reserved[16];
};

constexpr std::size_t kRecHeaderFixedSize = 13 * 2 + 16;
static_assert(sizeof(RecFileHeader) == kRecHeaderFixedSize);
static_assert(offsetof(RecFileHeader, headerLength) == 0);
static_assert(offsetof(RecFileHeader, blockSize) == 2);
static_assert(offsetof(RecFileHeader, bitmapWords) == 4);
static_assert(offsetof(RecFileHeader, bitmapOffset) == 6);
static_assert(offsetof(RecFileHeader, keyLength) == 8);
static_assert(offsetof(RecFileHeader, keyPosition) == 10);
static_assert(offsetof(RecFileHeader, keySegmentsMax) == 12);
static_assert(offsetof(RecFileHeader, keySegmentsUsed) == 14);
static_assert(offsetof(RecFileHeader, keySegmentsOffset) == 16);
static_assert(offsetof(RecFileHeader, keyTableAlloc) == 18);
static_assert(offsetof(RecFileHeader, keyEntrySize) == 20);
static_assert(offsetof(RecFileHeader, recordSegmentsMax) == 22);
static_assert(offsetof(RecFileHeader, recordCount) == 24);
static_assert(offsetof(RecFileHeader, reserved) == 26);

struct [[gnu::packed]] SegmentDesc {
  std::uint16_t firstBlock;
  std::uint16_t blockCount;

  friend bool operator==(const SegmentDesc&, const SegmentDesc&) = default;
};

constexpr std::size_t kSegmentDescSize = 2 + 2;
static_assert(sizeof(SegmentDesc) == kSegmentDescSize);
static_assert(offsetof(SegmentDesc, firstBlock) == 0);
static_assert(offsetof(SegmentDesc, blockCount) == 2);

// The fixed part of a key entry; the key and the run list follow it.
struct [[gnu::packed]] KeyEntryHead {
  std::uint8_t entryStatus;
  std::uint8_t segmentCount;
  std::uint16_t recordLength;
  std::uint16_t parentEntry;
  std::uint16_t leftEntry;
  std::uint16_t rightEntry;
};

constexpr std::size_t kKeyEntryHeadSize = 1 + 1 + 2 + 2 + 2 + 2;
static_assert(sizeof(KeyEntryHead) == kKeyEntryHeadSize);
static_assert(offsetof(KeyEntryHead, entryStatus) == 0);
static_assert(offsetof(KeyEntryHead, segmentCount) == 1);
static_assert(offsetof(KeyEntryHead, recordLength) == 2);
static_assert(offsetof(KeyEntryHead, parentEntry) == 4);
static_assert(offsetof(KeyEntryHead, leftEntry) == 6);
static_assert(offsetof(KeyEntryHead, rightEntry) == 8);

// Limits the format itself sets.
constexpr std::uint32_t kRecBitmapOffset = kRecHeaderFixedSize;
constexpr std::uint32_t kRecMinKeyLength = 2;
constexpr std::uint32_t kRecMaxKeyLength = 32;
constexpr std::uint32_t kRecMaxBitmapWords = 4096;        // block numbers are 16 bits
constexpr std::uint32_t kRecMaxRecordSegments = 255;      // segmentCount is 8 bits
constexpr std::uint32_t kRecMaxTableBytes = 65535;        // key table size is 16 bits
constexpr std::uint32_t kRecMaxRunBytes = 65535;          // run byte size is 16 bits
constexpr std::uint32_t kRecKeyTableGrowth = 64;          // entries added when the table is full

constexpr std::uint32_t RecHeaderLength(std::uint32_t bitmap_words, std::uint32_t key_segments) {
  return kRecHeaderFixedSize + 2 * bitmap_words + kSegmentDescSize * key_segments;
}
constexpr std::uint32_t RecKeyEntrySize(std::uint32_t key_length, std::uint32_t record_segments) {
  return key_length + kKeyEntryHeadSize + kSegmentDescSize * record_segments;
}

// The four kinds of file the program makes (see the sizes the header
// describes): calendar catalog, resource catalog, plan index, plan file.
static_assert(RecHeaderLength((1024 + 15) / 16, 32) == 298 && RecKeyEntrySize(16, 8) == 58);
static_assert(RecHeaderLength((512 + 15) / 16, 32) == 234 && RecKeyEntrySize(16, 1) == 30);
static_assert(RecHeaderLength((1024 + 15) / 16, 64) == 426 && RecKeyEntrySize(16, 1) == 30);
static_assert(RecHeaderLength((2048 + 15) / 16, 128) == 810 && RecKeyEntrySize(16, 4) == 42);

}  // namespace tavlin
