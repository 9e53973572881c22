#pragma once

#include <QString>

// Why a root folder yields fewer files than it holds.
struct FolderProblem
{
    enum class Kind : quint8 { cloudOnly, noPermission, missing };

    Kind kind = Kind::missing;
    int count = 0; // cloudOnly only: files held only in the cloud

    static FolderProblem cloudOnly(int count) { return {Kind::cloudOnly, count}; }
    static FolderProblem noPermission() { return {Kind::noPermission, 0}; }
    static FolderProblem missing() { return {Kind::missing, 0}; }

    // The explanation shown to the user, verbatim.
    QString message() const;

    friend bool operator==(const FolderProblem &a, const FolderProblem &b)
    {
        return a.kind == b.kind && (a.kind != Kind::cloudOnly || a.count == b.count);
    }
};
