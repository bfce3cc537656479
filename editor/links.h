// The editor's save primitive over the library writer.
#pragma once

// Writes the tables to path; 0, or -1 when the write failed.
int veldsave(const char *path);
