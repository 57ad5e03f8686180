// The money fields of dialogs live in childwin/, below every window.
#pragma once

#include "childwin/money_dialog.h"
