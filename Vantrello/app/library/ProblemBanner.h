#pragma once

#include "Vantrello/library/FolderProblem.h"

#include <QFrame>

class LibraryStore;

// The banner over a root folder's page that says why the folder yields fewer
// files than it holds: the problem's message, "Open Privacy Settings" (for
// missing permission only; opens the file manager's properties of the root,
// where its permissions can be changed) and "Rescan". Main thread; the store
// must outlive the banner.
class ProblemBanner : public QFrame
{
    Q_OBJECT
public:
    ProblemBanner(const FolderProblem &problem, const QString &rootPath, LibraryStore &store,
                  QWidget *parent = nullptr);

    const FolderProblem &problem() const { return m_problem; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FolderProblem m_problem;
};
