// The disk's writing of a file begun before it is synced: a large file
// written in pieces has its first pieces on their way while the rest is
// made, so that the sync at its end waits for less.
#pragma once

#include <cstdio>

// Flushes file and asks the system to start writing what it holds of it
// to the disk, without waiting. Only a speed-up: nothing happens where the
// system cannot do it; the sync still decides whether the file is whole.
void startwriteback(std::FILE* file);
