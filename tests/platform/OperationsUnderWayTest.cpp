#include "Vantrello/platform/OperationsUnderWay.h"
#include "Vantrello/platform/DataFiles.h"
#include "Vantrello/platform/QuitSummaries.h"
#include "support/TempHome.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const OperationWords kTrash{QStringLiteral("moving %1 to the Trash"), QStringLiteral("moved")};
const OperationWords kRename{QStringLiteral("renaming %1"), QStringLiteral("renamed")};

TEST(OperationsUnderWayTest, SummariesCountWhatWasDoneAndWhatWasNot)
{
    const struct
    {
        OperationWords words;
        int total;
        int done;
        const char *expected;
    } cases[] = {
        {kTrash, 120, 40, "Vantrello quit while moving 120 files to the Trash: 40 were moved, 80 were not."},
        {kRename, 2, 1, "Vantrello quit while renaming 2 files: 1 was renamed, 1 was not."},
        {kRename, 1, 0, "Vantrello quit while renaming 1 file: 0 were renamed, 1 was not."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quitSummary(c.words, c.total, c.done).toStdString(), c.expected);
}

// Quitting stops every operation under way; only those it stopped short are
// told of, each once: a finished one is not, nor one that started after.
TEST(OperationsUnderWayTest, QuittingStopsEachOperationAndTellsOfThoseItCutShort)
{
    OperationsUnderWay operations;
    QSignalSpy ended(&operations, &OperationsUnderWay::allEnded);
    const std::shared_ptr<OperationTicket> cutShort = operations.begin(kTrash, 10);
    const std::shared_ptr<OperationTicket> finishing = operations.begin(kRename, 3);
    const std::shared_ptr<OperationTicket> slow = operations.begin(kRename, 5);
    {
        // Its holders let go without ending it: no longer under way.
        const std::shared_ptr<OperationTicket> dropped = operations.begin(kTrash, 1);
    }
    EXPECT_FALSE(cutShort->stopRequested());

    operations.stopAll();
    EXPECT_TRUE(cutShort->stopRequested());
    EXPECT_TRUE(slow->stopRequested());
    const std::shared_ptr<OperationTicket> late = operations.begin(kTrash, 4);

    operations.end(cutShort, 4);
    operations.end(finishing, 3);
    operations.end(late, 0);
    EXPECT_EQ(ended.count(), 0);
    slow->setDone(2);
    EXPECT_EQ(operations.takeSummaries(),
              (QStringList{"Vantrello quit while moving 10 files to the Trash: 4 were moved, 6 were not.",
                           "Vantrello quit while renaming 5 files: 2 were renamed, 3 were not."}));
    EXPECT_TRUE(operations.takeSummaries().isEmpty());
    // The run ends while it is still under way (it outlived the quit wait):
    // stopped once more, it is not told of twice.
    operations.stopAll();
    EXPECT_TRUE(operations.takeSummaries().isEmpty());
    operations.end(slow, 2);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(operations.isEmpty());
}

TEST(OperationsUnderWayTest, StoredSummariesAreGivenOnceAndACorruptFileIsSetAside)
{
    TempHome home;
    EXPECT_TRUE(takeQuitSummaries().isEmpty());
    ASSERT_TRUE(storeQuitSummaries({QStringLiteral("first")}));
    ASSERT_TRUE(storeQuitSummaries({QStringLiteral("second"), QStringLiteral("third")}));
    EXPECT_EQ(takeQuitSummaries(), (QStringList{"first", "second", "third"}));
    EXPECT_TRUE(takeQuitSummaries().isEmpty());

    const QString path = dataFolderPath() + QStringLiteral("/interrupted-operations.json");
    for (const QByteArray &bad : {QByteArray("[\"cut off"), QByteArray("[1, 2]"), QByteArray(300'000, '[')}) {
        SCOPED_TRACE(bad.left(20).toStdString());
        ASSERT_TRUE(writeFileAtomically(path, bad));
        EXPECT_TRUE(takeQuitSummaries().isEmpty());
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(QFile::exists(path + QStringLiteral(".corrupt")));
        QFile::remove(path + QStringLiteral(".corrupt"));
    }
    // A corrupt file never stops new summaries from being kept.
    ASSERT_TRUE(writeFileAtomically(path, "{"));
    ASSERT_TRUE(storeQuitSummaries({QStringLiteral("kept")}));
    EXPECT_EQ(takeQuitSummaries(), QStringList{"kept"});
}

} // namespace
