// List tables: numbered in-memory containers of fixed-size records threaded
// on any number of doubly linked lists. Windows keep their working lists in
// them (a plan window, for example, keeps one list per plan line of the
// entry numbers of the events on that line).
//
// There are 32 table numbers (1 to 32). Every operation goes through the one
// entry point `ListTable`, selected by an operation code. The tables are
// program-wide state for one thread; nothing here is re-entrant.
//
// Records and lists
// -----------------
// A table holds record slots numbered 1 to `capacity` of `recordSize` bytes
// of caller data each, and lists numbered 1 to `listCount`. Each list has a
// first, a last and a current record (0 = none). A record number is on the
// free list, on exactly one list, or unlinked (operation 3); the free list
// hands out records in increasing number, and when it runs dry the table grows
// by 8 records. Records never move to another number: a record number stays
// valid for the table's life. An unlinked record is not handed out again
// before the table is destroyed.
//
// Locking
// -------
// Operations 3 to 12 work only while the table is locked (13 ... 14); the
// program brackets every group of operations with 13 and 14. A data pointer
// returned by operations 4 to 8 points at the record's `recordSize` bytes of
// caller data and stays valid until operation 14, also across a growth of the
// table in between. The data follows a 4-byte link header in slots of
// `recordSize` + 4 bytes, so it has no particular alignment: copy fields in
// and out with std::memcpy. Unlocked, the operations answer without touching the
// table: 4, 5 and 6 with 0 ("nothing there"), all others with -1.
//
// Operations: ListTable(op, table, list, a, b, data) -> TableResult
// ------------------------------------------------------------------
// For every operation but 1, `table` must be 1 to 32 and in use, else -1; for
// every operation but 1, 2, 13 and 14, `list` must be 1 to `listCount`,
// else -1. `data` is the caller's record for 9 and 10 and unused otherwise.
//
//   op  name      arguments                  result
//    1  create    list = number of lists,    the table number 1 to 32; -1 when
//                 a = capacity,              no number is free, there is no
//                 b = record size            memory, or an argument is out of
//                                            range (see below)
//    2  destroy   table                      1; the memory is freed, the number
//                                            becomes free
//    3  unlink    table, list                1: the current record leaves the
//                                            list (see Unlink); -1 when the list
//                                            has no current record
//    4  current   table, list                data pointer of the current record;
//                                            0 when there is none
//    5  first     table, list                data pointer of the first record,
//                                            which becomes current; 0 when empty
//    6  last      table, list                as 5, the last record
//    7  next      table, list                data pointer of the record after
//                                            the current one, which becomes
//                                            current; 0 at the end (current
//                                            becomes 0); -1 when there is no
//                                            current record
//    8  prev      table, list                as 7, towards the front
//    9  insert    table, list, data          -1 in every case; a new record with
//                                            `recordSize` bytes from `data` goes
//                                            before the current one and becomes
//                                            current (see Insert)
//   10  append    table, list, data          the new record's number (it goes
//                                            last and becomes current); -1 when
//                                            the table cannot grow
//   11  index     table, list                the current record's number, 0 =
//                                            none
//   12  seek      table, list, b = record    -1 in every case; the record becomes
//                 number                     current if it is on the list,
//                                            otherwise nothing changes
//   13  lock      table                      1; -1 when there is no memory to
//                                            join the slots of earlier growths
//   14  unlock    table                      1; pointers handed out become
//                                            invalid
//  other                                     -1
//
// Unlink (3): if the current record c is first, the next record becomes first
// and current (or the list becomes empty); else if c is last, the record
// before it becomes last and current becomes 0; otherwise c's neighbours are
// joined and the record after c becomes current.
//
// Insert (9): into an empty list the record becomes first and last; otherwise
// it goes in front of the current record. A non-empty list without a current
// record (after next ran off the end, or after the last record was unlinked)
// is positioned past its last record, so the new record is appended there.
//
// Create (1) takes 0 to 65535 lists, a capacity of 0 to 65535 records and a
// record size of 0 to 65531 bytes; other values give -1. A table with
// capacity 0 grows at its first record. A table stops growing when its
// capacity would pass 65535 (record numbers are 16-bit words); operations 9
// and 10 then return -1 and change nothing.
#pragma once

#include "containers/table_result.h"

namespace tavlin {

// Operation codes of `ListTable`.
constexpr int kListCreate = 1;
constexpr int kListDestroy = 2;
constexpr int kListUnlink = 3;
constexpr int kListCurrent = 4;
constexpr int kListFirst = 5;
constexpr int kListLast = 6;
constexpr int kListNext = 7;
constexpr int kListPrev = 8;
constexpr int kListInsert = 9;
constexpr int kListAppend = 10;
constexpr int kListIndex = 11;
constexpr int kListSeek = 12;
constexpr int kListLock = 13;
constexpr int kListUnlock = 14;

constexpr int kListTableCount = 32;  // table numbers 1 to 32
constexpr int kListGrowth = 8;       // records added when the free list is empty

// The entry point; see the operation table above.
TableResult ListTable(int op, int table, int list, int a = 0, int b = 0, const void* data = nullptr);

// Whether table `table` is in use and locked (for the preconditions of its
// callers).
bool ListTableLocked(int table);

// Operations 9 and 10 with the caller's record as fourth argument:
// ListTable(kListAppend, table, list, &record).
inline TableResult ListTable(int op, int table, int list, const void* data) {
  return ListTable(op, table, list, 0, 0, data);
}

}  // namespace tavlin
