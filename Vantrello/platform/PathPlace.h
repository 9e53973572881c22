#pragma once

#include <QByteArray>

// A path as the file system has it, split at its last "/" into the folder
// that holds it and its own name: "/a/b" gives "/a" and "b", "/b" gives "/"
// and "b", and a bare name lies in the current folder ("."). Nothing is
// resolved or cleaned.
struct PathPlace
{
    QByteArray folder;
    QByteArray name;
};

PathPlace placeOf(const QByteArray &path);
