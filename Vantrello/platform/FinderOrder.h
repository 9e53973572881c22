#pragma once

#include <QString>

// The file manager's order of names: case-insensitive, numbers compared by
// value ("Project 2" before "Project 10"), the case breaking ties. Negative,
// zero or positive like strcmp. Safe from any thread.
int finderCompare(const QString &a, const QString &b);
