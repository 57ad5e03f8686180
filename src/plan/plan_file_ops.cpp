#include "plan/plan_file_ops.h"

#include <cassert>
#include <algorithm>
#include <cerrno>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "containers/list_table.h"
#include "messages/format_text.h"
#include "messages/notify.h"
#include "os/files.h"
#include "os/message_box.h"
#include "plan/plan_change.h"
#include "plan/plan_load.h"
#include "plan/plan_records.h"
#include "recfile/rec_file.h"
#include "strings/string_table.h"

namespace tavlin {
namespace {

// String ids of the messages used here.

// The plan index write has no text of its own; it shows its code.
constexpr const char* kIndexWriteError = "Error (%d) while trying to save plan data.";
// The same with the system's cause, when it gave one.
constexpr const char* kIndexWriteErrorCause = "Error (%d) while trying to save plan data: %s.";

constexpr unsigned kWarning = platform::kMbOk | platform::kMbIconExclamation;
constexpr unsigned kFailure = platform::kMbOk | platform::kMbIconHand;

constexpr std::size_t kCopyChunk = 16000;

using Key = std::array<char, 16>;

// The text of a 16-byte name field, up to its first zero.
std::string_view NameText(const char* field) {
  std::size_t n = 0;
  while (n < 16 && field[n] != '\0') ++n;
  return std::string_view(field, n);
}

// A name field as a record key: its text, zero-padded.
Key KeyOf(std::string_view name) {
  Key key{};
  std::memcpy(key.data(), name.data(), std::min<std::size_t>(name.size(), 15));
  return key;
}

bool IsEmptyKey(const Key& key) { return key[0] == '\0'; }

bool Wrote(std::int32_t result, std::size_t length) { return PlanRecordWrote(result, length); }

// Calls `visit(bytes, length)` for every record of the file that can be
// read whole. The walk meets every record, also one stored with length 0,
// at which a walk by search in key order would stop.
template <class Visit>
void ForEachRecord(int slot, Visit visit) {
  RecForEach(slot, kRecByEntry, [&](const RecVisit& v) {
    if (v.stored > 0 && v.read == v.stored) visit(v.bytes, static_cast<std::size_t>(v.stored));
    return true;
  });
}

// Where the predecessor names of an event record lie; false for a header
// record and for a record whose counts do not fit its length.
bool PredecessorsOf(const std::uint8_t* bytes, std::size_t length, std::size_t* at, int* count) {
  if (length < kEventFixedSize || PlanIsHeaderKey(bytes)) return false;
  if (EventRecordCheck(bytes, length) != EventRecordFault::kNone) return false;
  EventRecord fixed;
  std::memcpy(&fixed, bytes, sizeof fixed);
  *at = kEventFixedSize + kAssignmentSize * fixed.resourceCount;
  *count = fixed.predecessorCount;
  return true;
}

bool SameName(const std::uint8_t* field, const Key& key) {
  return NameText(reinterpret_cast<const char*>(field)) == NameText(key.data());
}

// Reads the whole record `key`; empty when there is none.
std::vector<std::uint8_t> ReadRecord(int slot, const Key& key) {
  const std::int32_t length = RecFind(slot, key.data(), kRecEqual, nullptr);
  if (length <= 0) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  const std::int32_t read =
      RecRead(slot, key.data(), bytes.data(), static_cast<std::uint16_t>(length), kRecEqual);
  if (read != length) return {};
  return bytes;
}

// The names of the events on `line`, in list order.
std::vector<Key> LineEventNames(const PlanState& state, int line) {
  std::vector<Key> names;
  if (state.linesTable <= 0 || line < 1 || line > kPlanMaxLine) return names;
  std::vector<std::uint16_t> entries;
  {
    ListTableLock lock(state.linesTable);
    if (!lock.locked()) return names;
    for (TableResult p = ListTable(kListFirst, state.linesTable, line); p > 0;
         p = ListTable(kListNext, state.linesTable, line)) {
      std::uint16_t entry = 0;
      std::memcpy(&entry, TablePointer<const void>(p), sizeof entry);
      entries.push_back(entry);
    }
  }
  for (std::uint16_t entry : entries) {
    EventEntry event;
    if (!PlanReadEntry(state, entry, &event)) continue;
    Key name;
    std::memcpy(name.data(), event.name, name.size());
    names.push_back(name);
  }
  return names;
}

int DeleteEventIn(PlanView& view, PlanState* state, const char name[16], PlanRecordChange* change);
int ShiftLinesIn(PlanState* state, int firstLine, int lastLine, int offset,
                 PlanRecordChange* change);

// Deletes the events of `line` in list order until one is refused or
// fails. Returns the number deleted, or that refusal or failure.
int DeleteLineEvents(PlanView& view, PlanState* state, int line, PlanRecordChange* change) {
  int deleted = 0;
  for (const Key& name : LineEventNames(*state, line)) {
    const int result = DeleteEventIn(view, state, name.data(), change);
    if (result < 0) return result;
    deleted += result;
  }
  return deleted;
}

// One operation's change of several records: a file error puts every
// record, and the modified flag, back as they were before it.
struct ChangeScope {
  explicit ChangeScope(PlanState* s) : change(s->slot), state(s), wasModified(s->modified) {}
  int Finish(int result) {
    if (result == kPlanOpFileError && change.Rollback()) state->modified = wasModified;
    return result;
  }
  PlanRecordChange change;
  PlanState* state;
  bool wasModified;
};

void EndLineCommand(PlanView& view, PlanSelection* selection) {
  *selection = PlanSelection{};
  view.Invalidate();
  view.RequestReload(false);
}

std::string PlanPath(const PlanState& state) {
  return DataFilePath(state.dataDirectory, state.fileName);
}

int IndexSlot(const PlanState& state) { return PlanIndexSlotOf(state); }

// Writes the plan index entry of `name`. Returns RecWrite's result; a
// partly written entry is removed again.
std::int32_t WriteIndexEntry(const PlanState& state, const Key& name, const std::string& fileName,
                             int* cause) {
  PlanIndexEntry entry;
  std::memset(&entry, 0, sizeof entry);
  std::memcpy(entry.indexPlanName, name.data(), sizeof entry.indexPlanName);
  SetText(entry.indexFileName, fileName);
  errno = 0;
  const std::int32_t written = CatalogWrite(IndexSlot(state), &entry, sizeof entry);
  *cause = errno;  // before the clean-up below can change it
  if (!Wrote(written, sizeof entry) && written >= 0) RecDelete(IndexSlot(state), name.data());
  return written;
}

void ShowIndexWriteError(PlanView& view, std::int32_t code, int cause) {
  if (code == kCatalogFull) {
    platform::ShowMessageBox(view.Window(), CatalogLastFullText(),
                             StringText(kStrCreateErrorCaption).value_or("Error"), kFailure);
    return;
  }
  const std::string reason = cause != 0 ? std::strerror(cause) : "";
  const FormatArg args[] = {FormatArg(code), FormatArg(reason.c_str())};
  platform::ShowMessageBox(view.Window(),
                           FormatText(cause != 0 ? kIndexWriteErrorCause : kIndexWriteError, args),
                           StringText(kStrCreateErrorCaption).value_or("Error"), kFailure);
}

void ShowCannotCreate(PlanView& view) {
  NotifyUser_(view.Window(), kFailure, kStrCreateErrorCaption, kStrCannotCreate);
}

void ShowCannotWrite(PlanView& view) {
  NotifyUser_(view.Window(), kFailure, kStrWriteErrorCaption, kStrCannotWrite);
}

// Copies the slot's working file, byte for byte, into the empty file at
// `path`, through one buffer of 16000 bytes.
bool CopyWorkingFile(int slot, const std::string& path) {
  platform::File* source = RecFileHandle(slot);
  if (source == nullptr) return false;
  struct Release {
    int slot;
    ~Release() { RecFileRelease(slot); }
  } release{slot};
  platform::File target = platform::File::OpenReadWrite(path);
  if (!target.IsOpen()) return false;
  const std::int64_t size = source->Size();
  if (size < 0) return false;
  std::vector<std::uint8_t> buffer(kCopyChunk);
  for (std::int64_t offset = 0; offset < size;) {
    const std::int64_t want = std::min<std::int64_t>(kCopyChunk, size - offset);
    const std::int64_t got = source->ReadAt(offset, buffer.data(), want);
    if (got <= 0) return false;
    if (target.WriteAt(offset, buffer.data(), got) != got) return false;
    offset += got;
  }
  return true;
}

// Gives the plan file at `path` the header `header`, through a working copy
// that is committed only when the header went in whole.
bool WriteHeaderInto(const RecFileOwner* owner, const std::string& path, const PlanHeader& header) {
  const int slot = RecFileOpen(owner, path, kRecOpenWorkingCopy);
  if (slot <= 0) return false;
  const std::uint16_t length = PlanHeaderLength(header);
  if (!Wrote(RecWrite(slot, &header, length), length) || RecFileClose(slot, 1) != 1) {
    RecFileClose(slot, 0);
    return false;
  }
  return true;
}

// Save As of a named plan: the steps of the header comment.
int SaveAsCopy(PlanView& view, PlanState* state, const Key& name) {
  const std::string& directory = state->dataDirectory;
  std::string fileName;
  const std::string_view prefix = StringText(kStrFilePrefix).value_or("ZT");
  if (PlanFileName(directory, prefix, 1, &fileName) <= 0) {
    ShowCannotCreate(view);
    return 0;
  }
  const std::string temp = platform::CreateTempFile(directory, std::string(prefix));
  if (temp.empty()) {
    ShowCannotCreate(view);
    return 0;
  }
  PlanHeader header;
  std::memcpy(&header, &state->header, sizeof header);
  std::memcpy(header.planName, name.data(), sizeof header.planName);
  if (!CopyWorkingFile(state->slot, temp) || !WriteHeaderInto(state->fileOwner, temp, header)) {
    platform::RemoveFile(temp);
    ShowCannotWrite(view);
    return 0;
  }
  const std::string path = DataFilePath(directory, fileName);
  if (platform::FileExists(path)) {  // taken since the name was chosen
    platform::RemoveFile(temp);
    ShowCannotCreate(view);
    return 0;
  }
  if (!platform::ReplaceFile(temp, path)) {
    platform::RemoveFile(temp);
    ShowCannotWrite(view);
    return 0;
  }
  const int slot = RecFileOpen(state->fileOwner, path, kRecOpenWorkingCopy);
  if (slot <= 0) {
    platform::RemoveFile(path);
    ShowCannotWrite(view);
    return 0;
  }
  int cause = 0;
  const std::int32_t indexed = WriteIndexEntry(*state, name, fileName, &cause);
  if (!Wrote(indexed, sizeof(PlanIndexEntry))) {
    RecFileClose(slot, 0);
    platform::RemoveFile(path);
    ShowIndexWriteError(view, indexed, cause);
    return 0;
  }

  // The old working copy goes; the old plan file keeps its last saved state.
  RecFileClose(state->slot, 0);
  state->slot = slot;
  state->fileName = fileName;
  std::memcpy(state->planName, name.data(), sizeof state->planName);
  std::memcpy(&state->header, &header, sizeof header);
  state->modified = false;
  view.NameChanged(NameText(name.data()));
  return 1;
}

// Save As of an untitled plan: its own file becomes the named plan's file.
int SaveAsUntitled(PlanView& view, PlanState* state, const Key& name) {
  PlanHeader saved;
  std::memcpy(&saved, &state->header, sizeof saved);
  auto restore = [&] {
    std::memcpy(&state->header, &saved, sizeof saved);
    PlanWriteHeader(state);
  };

  std::memcpy(state->header.planName, name.data(), sizeof state->header.planName);
  if (!Wrote(PlanWriteHeader(state), PlanHeaderLength(state->header))) {
    restore();
    ShowCannotWrite(view);
    return 0;
  }
  int cause = 0;
  const std::int32_t indexed = WriteIndexEntry(*state, name, state->fileName, &cause);
  if (!Wrote(indexed, sizeof(PlanIndexEntry))) {
    restore();
    ShowIndexWriteError(view, indexed, cause);
    return 0;
  }
  if (RecFileClose(state->slot, 1) != 1) {
    // The slot is still open on its working copy.
    RecDelete(IndexSlot(*state), name.data());
    restore();
    ShowCannotWrite(view);
    return 0;
  }
  state->slot = 0;
  std::memcpy(state->planName, name.data(), sizeof state->planName);
  state->modified = false;
  view.NameChanged(NameText(name.data()));
  const int slot = RecFileOpen(state->fileOwner, PlanPath(*state), kRecOpenWorkingCopy);
  if (slot <= 0) return kPlanOpNotReopened;
  state->slot = slot;
  return 1;
}

}  // namespace

int PlanShiftLines(PlanState* state, int firstLine, int lastLine, int offset) {
  assert(state->linesTable > 0 && state->eventsTable > 0);
  ChangeScope scope(state);
  return scope.Finish(ShiftLinesIn(state, firstLine, lastLine, offset, &scope.change));
}

int PlanDeleteEvent(PlanView& view, PlanState* state, const char name[16]) {
  ChangeScope scope(state);
  return scope.Finish(DeleteEventIn(view, state, name, &scope.change));
}

namespace {

int ShiftLinesIn(PlanState* state, int firstLine, int lastLine, int offset,
                 PlanRecordChange* change) {
  firstLine = std::max(firstLine, 1);
  lastLine = std::min(lastLine, kPlanMaxLine);
  std::vector<Key> names;
  for (int line = firstLine; line <= lastLine; ++line) {
    for (const Key& name : LineEventNames(*state, line)) names.push_back(name);
  }
  for (const Key& name : names) {
    std::vector<std::uint8_t> record = ReadRecord(state->slot, name);
    if (record.size() < kEventFixedSize) continue;
    std::uint16_t line = 0;
    std::memcpy(&line, record.data() + offsetof(EventRecord, line), sizeof line);
    const int moved = line + offset;
    if (moved < 1 || moved > kPlanMaxLine) continue;
    line = static_cast<std::uint16_t>(moved);
    std::memcpy(record.data() + offsetof(EventRecord, line), &line, sizeof line);
    if (!change->Write(record.data(), record.size())) return kPlanOpFileError;
    state->modified = true;
  }
  return 1;
}

int DeleteEventIn(PlanView& view, PlanState* state, const char name[16],
                  PlanRecordChange* change) {
  const Key key = KeyOf(NameText(name));
  if (IsEmptyKey(key)) return 0;
  bool referred = false;
  Key referrer{};
  ForEachRecord(state->slot, [&](const std::uint8_t* bytes, std::size_t length) {
    std::size_t at = 0;
    int count = 0;
    if (!PredecessorsOf(bytes, length, &at, &count)) return;
    if (SameName(bytes, key)) return;
    for (int j = 0; j < count; ++j) {
      if (!SameName(bytes + at + kPredecessorNameSize * j, key)) continue;
      // The message names the first referring event in key order.
      if (!referred || std::memcmp(bytes, referrer.data(), referrer.size()) < 0) {
        std::memcpy(referrer.data(), bytes, referrer.size());
      }
      referred = true;
      break;
    }
  });
  if (referred) {
    NotifyUser_(view.Window(), kWarning, kStrDeleteCaption, kStrIsPredecessor, NameText(key.data()),
                NameText(referrer.data()));
    return kPlanOpRefused;
  }
  const int deleted = change->Delete(key.data());
  if (deleted == 0) return 0;
  if (deleted != 1) return kPlanOpFileError;
  state->modified = true;
  return 1;
}

}  // namespace

int PlanRenameReferences(PlanState* state, const char oldName[16], const char newName[16]) {
  ChangeScope scope(state);
  return scope.Finish(PlanRenameReferencesIn(state, oldName, newName, &scope.change));
}

int PlanRenameReferencesIn(PlanState* state, const char oldName[16], const char newName[16],
                           PlanRecordChange* change) {
  const Key from = KeyOf(NameText(oldName));
  const Key to = KeyOf(NameText(newName));
  if (IsEmptyKey(to) || PlanIsHeaderKey(to.data())) return 0;
  if (RecFind(state->slot, to.data(), kRecEqual, nullptr) > 0) return 0;

  // The records are changed after the walk, never under it.
  std::vector<std::vector<std::uint8_t>> changed;
  ForEachRecord(state->slot, [&](const std::uint8_t* bytes, std::size_t length) {
    std::size_t at = 0;
    int count = 0;
    if (!PredecessorsOf(bytes, length, &at, &count)) return;
    std::vector<std::uint8_t> record(bytes, bytes + length);
    bool renamed = false;
    for (int j = 0; j < count; ++j) {
      std::uint8_t* field = record.data() + at + kPredecessorNameSize * j;
      if (!SameName(field, from)) continue;
      std::memcpy(field, to.data(), to.size());
      renamed = true;
    }
    if (renamed) changed.push_back(std::move(record));
  });
  for (const std::vector<std::uint8_t>& record : changed) {
    if (!change->Write(record.data(), record.size())) return kPlanOpFileError;
    state->modified = true;
  }
  return 1;
}

int PlanClearLine(PlanView& view, PlanState* state, PlanSelection* selection) {
  int result = 0;
  const int line = selection->line;
  if (line >= 1 && line <= kPlanMaxLine) {
    ChangeScope scope(state);
    result = scope.Finish(DeleteLineEvents(view, state, line, &scope.change));
  }
  EndLineCommand(view, selection);
  return result;
}

int PlanDeleteLine(PlanView& view, PlanState* state, PlanSelection* selection) {
  int result = 0;
  const int line = selection->line;
  const Key selected = KeyOf(NameText(selection->name));
  if (line >= 1 && line <= kPlanMaxLine) {
    // The deletions and the shift are one change.
    ChangeScope scope(state);
    result = DeleteLineEvents(view, state, line, &scope.change);
    if (result >= 0) result = ShiftLinesIn(state, line + 1, kPlanMaxLine, -1, &scope.change);
    result = scope.Finish(result);
  } else if (!IsEmptyKey(selected)) {
    result = PlanDeleteEvent(view, state, selected.data());
  }
  EndLineCommand(view, selection);
  return result;
}

int PlanInsertLine(PlanView& view, PlanState* state, PlanSelection* selection) {
  int result = 0;
  const int line = selection->line;
  if (line >= 1 && line < kPlanMaxLine) {
    if (!LineEventNames(*state, kPlanMaxLine).empty()) {
      NotifyUser_(view.Window(), kWarning, kStrError, kStrLastLineUsed);
      result = kPlanOpRefused;
    } else {
      result = PlanShiftLines(state, line, kPlanMaxLine - 1, 1);
    }
  }
  EndLineCommand(view, selection);
  return result;
}

int PlanDuplicate(PlanView& view, PlanState* state, PlanSelection* selection) {
  const Key chosen = KeyOf(NameText(selection->name));
  if (IsEmptyKey(chosen)) return 0;
  std::vector<std::uint8_t> record = ReadRecord(state->slot, chosen);
  if (record.size() < kEventFixedSize) return 0;

  Key copy{};
  PlanNewEventName(state, copy.data());
  // Past the last free four-digit name the name offered is taken: writing
  // it would replace that event.
  if (RecFind(state->slot, copy.data(), kRecEqual, nullptr) > 0) {
    NotifyUser_(view.Window(), kWarning, kStrEventExistsCaption, kStrEventExists,
                NameText(copy.data()));
    return kPlanOpRefused;
  }
  std::memcpy(record.data(), copy.data(), copy.size());
  {
    PlanRecordChange change(state->slot);
    if (!change.Write(record.data(), record.size())) {
      change.Rollback();  // a record cut off or empty goes again
      return kPlanOpFileError;
    }
  }
  const bool wasModified = state->modified;
  state->modified = true;
  std::memcpy(selection->name, copy.data(), copy.size());

  if (view.EditEvent(*state)) {
    selection->line = 0;
    std::memset(selection->name, 0, sizeof selection->name);
    std::memset(selection->previousName, 0, sizeof selection->previousName);
    return 1;
  }
  // The file holds again exactly what it held before.
  PlanRecordChange change(state->slot);
  if (change.Delete(copy.data()) == 1) state->modified = wasModified;
  std::memcpy(selection->name, chosen.data(), chosen.size());
  return 0;
}

int PlanSave(PlanState* state) {
  if (PlanIsUntitled(NameText(state->planName))) return 0;
  if (RecFileClose(state->slot, 1) != 1) return kPlanOpNotCommitted;
  state->slot = 0;
  state->modified = false;
  const int slot = RecFileOpen(state->fileOwner, PlanPath(*state), kRecOpenWorkingCopy);
  if (slot <= 0) return kPlanOpNotReopened;
  state->slot = slot;
  return 1;
}

int PlanSaveAs(PlanView& view, PlanState* state, std::string_view newName) {
  const Key name = KeyOf(newName);
  const std::string_view text = NameText(name.data());
  if (text.empty()) {
    NotifyUser_(view.Window(), kWarning, kStrError, kStrNameMissing);
    return 0;
  }
  if (PlanIsUntitled(text)) {
    NotifyUser_(view.Window(), kWarning, kStrError, kStrNameReserved, "UNTITLED");
    return 0;
  }
  // An existing entry would be replaced and its plan file lost to the index.
  if (RecFind(IndexSlot(*state), name.data(), kRecEqual, nullptr) > 0) {
    NotifyUser_(view.Window(), kWarning, kStrError, kStrNameUsed, text);
    return 0;
  }
  if (PlanIsUntitled(NameText(state->planName))) return SaveAsUntitled(view, state, name);
  return SaveAsCopy(view, state, name);
}

}  // namespace tavlin
