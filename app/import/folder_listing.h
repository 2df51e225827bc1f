#pragma once
// Folder prompts and listings of the import commands.

#include <string>
#include <vector>

namespace kestrave::import {

// The name of a path: its last piece after "/" or "\".
std::string fileNameOf(const std::string& path);

// The folder of a path: the path without its name, keeping the final separator.
std::string folderOf(const std::string& path);

// A folder typed by the operator as a prefix for file names: "\" becomes "/" and a missing
// final separator is added. An empty answer stays empty (the current directory).
std::string importFolderPrefix(const std::string& typed);

// The ordinary files of a folder (given as a prefix, "" for the current directory) whose
// names match the pattern, sorted by name. Patterns: "*.*" (every file) or "*.ext" (that
// extension, any letter case). Hidden files (names beginning ".") and folders are left out;
// an unreadable folder lists nothing.
std::vector<std::string> listFolder(const std::string& folderPrefix, const std::string& pattern);

}  // namespace kestrave::import
