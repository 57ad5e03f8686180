// The command ids of the program's menus and accelerators, shared by the
// menu and accelerator resources and every window procedure.
#pragma once

namespace tavlin {

// The frame's commands: the ids of the menu items and accelerators, and
// the commands the frame hands to its active child.
enum Command : int {
  kCmdNew = 1,
  kCmdOpen = 2,
  kCmdClose = 3,
  kCmdSave = 4,
  kCmdSaveAs = 5,
  kCmdDelete = 6,
  kCmdPrint = 7,
  kCmdPrintSetup = 8,
  kCmdExit = 9,
  kCmdEventNew = 10,
  kCmdEventDuplicate = 11,
  kCmdEventDelete = 12,
  kCmdEventModify = 13,
  kCmdLineInsert = 14,
  kCmdLineClear = 15,
  kCmdLineDelete = 16,
  kCmdUndo = 17,
  kCmdRedo = 18,
  kCmdInfoCalendar = 20,
  kCmdInfoPlan = 21,
  kCmdExplainEvent = 22,
  kCmdReportResources = 23,
  kCmdReportCalendars = 24,
  kCmdReportPlans = 25,
  // Options: what the plan grid shows beyond the events (checked items).
  kCmdShowLinks = 26,
  kCmdShowChain = 27,
  kCmdShowDaysOff = 30,
  kCmdImportDaysOff = 28,
  kCmdExportCalendar = 29,
  kCmdScale = 32,
  kCmdDirectories = 33,
  kCmdShiftEvents = 34,
  kCmdColorsFonts = 35,
  kCmdHelp = 38,
  kCmdAbout = 39,
  // The record file self-test's steps (101 does nothing).
  kCmdSelfTestFirst = 101,
  kCmdSelfTestLast = 109,
  kCmdWindowTile = 201,
  kCmdWindowCascade = 202,
  kCmdWindowArrange = 203,
  kCmdWindowCloseAll = 204,
};
// Commands below this have a bit in a window kind's command bitmap.
inline constexpr int kCommandCount = 40;

}  // namespace tavlin
