#pragma once
// "kestrave-cli render": one picture of a volume file, or the frames of a full spin.

#include <cstdio>

void printRenderUsage(FILE* stream);

// The arguments after "render"; returns the exit status (1 on refused options or failure).
int renderCommand(int count, char** arguments);
