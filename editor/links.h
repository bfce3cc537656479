// The editor's one door to the link-table operations and the writer of the
// VELD library: everything the graph commands need from the tables.
#pragma once
#include <cstdint>

// Record tag of a node name (0: no record) and its index (-1: no underscore).
uint32_t node_tag(const char *name);
long node_index(const char *name);
// 1 when a parent of parentTag holds one child of childTag only.
int node_isOnly1child(uint32_t parentTag, uint32_t childTag);
// Writes the tables to path; 0, or -1 when the write failed.
int veldsave(const char *path);
