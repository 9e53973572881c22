#pragma once

#include <QIcon>

// `icon` drawn square at every size it is asked for: centred in the largest
// square the size holds, transparent around it. Trays hand the icon the
// room their panel has, which need not be square (20 × 28 in some), and a
// scalable icon would be stretched to fill it.
QIcon squareIcon(const QIcon &icon);
