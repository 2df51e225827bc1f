#pragma once
// The parts of the start-up sequence that involve no window.

#include <string>

#include "frame/file_places.h"
#include "frame/library_exports.h"
#include "frame/operator_dialogs.h"
#include "frame/program_state.h"

namespace kestrave::frame {

constexpr const char* kVersionText = "0.90";

// Version, folder, picture header and palette, window, the constants and the region.
void initialiseProgramState(ProgramState& state, const std::string& appFolder);

// Where "TAVRIN.INI", "PARAM.DAT" and the scratch store lie; tells the operator when
// nothing written can be kept.
void settleFilePlaces(ProgramState& state, const FilePlaces& places, OperatorDialogs& dialogs);

// One call into each library, so a missing library or export shows at start-up rather
// than in the middle of a command. False with `failure` naming what is missing.
bool libraryPresenceCalls(ProgramState& state, TessikLibrary& tessik, LumraLibrary& lumra, std::string* failure);

}  // namespace kestrave::frame
