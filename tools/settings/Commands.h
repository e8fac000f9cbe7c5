#pragma once

#include "CommandLine.h"

// Each command of the tool, a unit of its own.
TCommand ShowCommand(); // SettingsCommands.cpp
TCommand SetPrinterCommand(); // SettingsCommands.cpp
TCommand JournalCommand(); // JournalCommands.cpp
TCommand JournalForgetCommand(); // JournalCommands.cpp
TCommand HistoryCommand(); // HistoryCommand.cpp
