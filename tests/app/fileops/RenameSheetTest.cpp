// The rename sheet over a real library in a temporary home: titles and base
// names, the three modes, the suggestions task, the Rename button, the
// result line and Undo.
#include "app/PaletteScreenshots.h"
#include "app/WindowFixture.h"

#include "Vantrello/app/fileops/RenameRowsModel.h"
#include "Vantrello/app/fileops/RenameSheet.h"
#include "Vantrello/app/fileops/ResultLine.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/fileops/Renamer.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/search/LocalModel.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/ProgramServices.h"
#include "support/FakeModelServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

// makeFiles() puts files on disk and returns their library items, and sheet() opens a rename sheet
// over them. The helpers then act on its rows, through the model or by clicks, and read them back.
// Where a model is needed, a lambda stands in for it; heldModel() blocks until m_release is set,
// which lets a test look at the sheet while it is still loading.
class RenameSheetTest : public WindowFixture
{
protected:
    void TearDown() override
    {
        // Set before the base class is torn down. A test that stopped early may have left a model
        // call looping on this flag, and the loop has no other way out.
        m_release = true; // a held model call may finish
        WindowFixture::TearDown();
    }

    // The sheet was built over *m_store, so the base fixture gets this hook to have it destroyed.
    void destroyViews() override { m_sheet.reset(); }

    // Real files, oldest first by their position (a day apart).
    QList<FileItem> makeFiles(const QList<std::pair<QString, QByteArray>> &files)
    {
        // File number i is dated i days after noon on 10 January 2026, so the order of the list is
        // also the order of age.
        const QDateTime first(QDate(2026, 1, 10), QTime(12, 0));
        for (int i = 0; i < files.size(); ++i)
            m_home.createFile(files[i].first, files[i].second, first.addDays(i));
        makeStore();
        EXPECT_TRUE(refreshAndWait());
        QList<FileItem> items;
        for (const auto &file : files) {
            // The item is looked up by the last part of its path, "a.txt" for "Documents/a.txt",
            // so the names in one test must differ even across folders. A file that is not found
            // fails the test and is left out, which makes the returned list shorter.
            const std::optional<FileItem> item = itemNamed(file.first.section(QLatin1Char('/'), -1));
            EXPECT_TRUE(item.has_value()) << file.first.toStdString();
            if (item)
                items.append(*item);
        }
        return items;
    }

    // Opens a new sheet in place of the one before, whose references are invalid from then on.
    // Without a naming argument there is no model, and names come from the text in the files.
    RenameSheet &sheet(const QList<FileItem> &items, RenameSheet::Naming naming = {})
    {
        m_sheet = std::make_unique<RenameSheet>(items, *m_store, m_renamer, std::move(naming));
        m_sheet->show();
        return *m_sheet;
    }

    // A model that answers after the test lets it, counting its calls.
    NamingModel heldModel(const QString &reply)
    {
        // The lambda runs away from the window's thread, which is why the counter and the flag are
        // atomic. It ignores the stop request on purpose: a call under way still returns its reply
        // after the sheet has moved on.
        return [this, reply](const QString &, const QString &,
                             const StopRequest &) -> std::optional<QString> {
            ++m_calls;
            while (!m_release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return reply;
        };
    }

    // Lists the names in the order of the rows, those of switched-off rows included.
    QStringList newNames() const
    {
        QStringList names;
        for (const RenameRowsModel::Row &row : m_sheet->rowsModel()->rows())
            names.append(row.newName);
        return names;
    }

    QList<bool> included() const
    {
        QList<bool> flags;
        for (const RenameRowsModel::Row &row : m_sheet->rowsModel()->rows())
            flags.append(row.include);
        return flags;
    }

    QString placeholder(int row) const
    {
        return m_sheet->rowsModel()
            ->index(row, RenameRowsModel::NameColumn)
            .data(RenameRowsModel::PlaceholderRole)
            .toString();
    }

    // Goes through setData() with the check state role, the way a view hands a tick to its model,
    // so the sheet reacts as it does to the user.
    void setInclude(int row, bool on)
    {
        m_sheet->rowsModel()->setData(m_sheet->rowsModel()->index(row, RenameRowsModel::IncludeColumn),
                                      on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }

    void setNewName(int row, const QString &name)
    {
        m_sheet->rowsModel()->setData(m_sheet->rowsModel()->index(row, RenameRowsModel::NameColumn), name,
                                      Qt::EditRole);
    }

    // Clicks a row's name field, as the user does to edit it, and gives the
    // field that opens.
    QLineEdit *editName(int row)
    {
        QTableView *list = m_sheet->rowsView();
        const QRect cell = list->visualRect(m_sheet->rowsModel()->index(row, RenameRowsModel::NameColumn));
        // The point lies 40 pixels in from the left and 12 above the bottom edge of the cell,
        // where the name field is drawn.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 40, cell.bottom() - 12));
        // A field closed before is hidden until it is deleted.
        for (QLineEdit *field : list->viewport()->findChildren<QLineEdit *>()) {
            if (field->isVisible())
                return field;
        }
        return nullptr;
    }

    // Whether a row shows a name refused in the warning orange, as drawn.
    bool drawsAProblem(int row) const
    {
        QTableView *list = m_sheet->rowsView();
        const QRect cell = list->visualRect(m_sheet->rowsModel()->index(row, RenameRowsModel::NameColumn));
        // Grabs this one cell, so a warning drawn on a neighbouring row does not count.
        const QImage image = list->viewport()->grab(cell).toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Smoothed letters blend with the background, so a near match is enough: red from
                // 201 to 247, green from 99 to 145 and blue below 40.
                if (std::abs(c.red() - 0xE0) < 24 && std::abs(c.green() - 0x7A) < 24 && c.blue() < 40)
                    return true;
            }
        }
        return false;
    }

    bool onDisk(const QString &relativePath) const { return QFile::exists(m_home.filePath(relativePath)); }

    // Declared before m_sheet, which is built over it. Members are destroyed in reverse order, so
    // the sheet goes first.
    Renamer m_renamer{renameUndoRecordPath()};
    std::unique_ptr<RenameSheet> m_sheet;
    // Once set, it stays set for the rest of the test, and later calls of a held model return at
    // once.
    std::atomic<bool> m_release{false};
    std::atomic<int> m_calls{0};
};

TEST_F(RenameSheetTest, TitleAndBaseNameComeFromTheItems)
{
    makeStore();
    FileItem::Fields shot;
    shot.path = m_home.filePath(QStringLiteral("Desktop/Screenshot 1.png"));
    shot.name = QStringLiteral("Screenshot 1.png");
    shot.ext = QStringLiteral("png");
    shot.category = FileCategory::images;
    shot.isScreenshot = true;
    // Each record starts as a copy of the one before and changes what differs, so the PDF is no
    // screenshot because the photo it was copied from is none.
    FileItem::Fields photo = shot;
    photo.name = QStringLiteral("IMG_1.jpg");
    photo.path = m_home.filePath(QStringLiteral("Desktop/IMG_1.jpg"));
    photo.isScreenshot = false;
    FileItem::Fields pdf = photo;
    pdf.name = QStringLiteral("scan.pdf");
    pdf.path = m_home.filePath(QStringLiteral("Desktop/scan.pdf"));
    pdf.category = FileCategory::documents;
    // The order of the files matters: a screenshot followed by photos gives "Screenshot", while a
    // photo followed by a screenshot gives "Photo". A PDF in front gives "File", and an empty list
    // falls back to "Photo".
    const struct
    {
        QList<FileItem> items;
        QString title;
        QString base;
    } cases[] = {
        {{FileItem(shot), FileItem(photo), FileItem(photo)}, QStringLiteral("Rename 3 Files"),
         QStringLiteral("Screenshot")},
        {{FileItem(photo), FileItem(shot)}, QStringLiteral("Rename 2 Files"), QStringLiteral("Photo")},
        {{FileItem(pdf), FileItem(shot)}, QStringLiteral("Rename 2 Files"), QStringLiteral("File")},
        {{FileItem(pdf)}, QStringLiteral("Rename File"), QStringLiteral("File")},
        {{}, QStringLiteral("Rename 0 Files"), QStringLiteral("Photo")},
    };
    for (const auto &[items, title, base] : cases) {
        RenameSheet &view = sheet(items);
        EXPECT_EQ(view.titleLabel()->text(), title);
        EXPECT_EQ(view.baseNameField()->text(), base) << title.toStdString();
        // Its own size, as far as the tests' small screen has room.
        EXPECT_EQ(view.width(), 760);
        EXPECT_LE(view.height(), 600);
        EXPECT_GE(view.height(), 580);
        EXPECT_EQ(view.mode(), RenameSheet::Mode::contents);
        // The sheet opens in contents mode and no name has been suggested for these records, so
        // there is nothing to rename yet.
        EXPECT_FALSE(view.renameButton()->isEnabled());
        // "Find & Replace" has no shortcut letter and shows its "&".
        EXPECT_TRUE(QKeySequence::mnemonic(view.modeButton(RenameSheet::Mode::replace)->text()).isEmpty());
        EXPECT_EQ(view.modeButton(RenameSheet::Mode::replace)->text(), QStringLiteral("Find && Replace"));
    }
}

TEST_F(RenameSheetTest, SuggestionsFromTheModelFillTheRowsOneByOne)
{
    const QList<FileItem> items = makeFiles({
        {QStringLiteral("Documents/a.txt"), "Electricity bill for March\nTotal due 42 EUR"},
        {QStringLiteral("Documents/b.txt"), "Flight booking to Lisbon\nSeat 14A"},
    });
    RenameSheet &view = sheet(items, {[](const QString &, const QString &prompt, const StopRequest &) -> std::optional<QString> {
                                          return prompt.contains(QStringLiteral("Lisbon"))
                                              ? QStringLiteral("Lisbon flight booking")
                                              : QStringLiteral("March electricity bill");
                                      },
                                      true});
    EXPECT_EQ(view.descriptionLabel()->text(), QStringLiteral("Names written on this computer by the local model "
                                                              "from what's inside each file."));
    ASSERT_TRUE(waitFor([&] { return !view.loadingSuggestions(); }));
    EXPECT_EQ(newNames(), (QStringList{QStringLiteral("March electricity bill"), QStringLiteral("Lisbon flight booking")}));
    EXPECT_EQ(included(), (QList<bool>{true, true}));
    EXPECT_EQ(view.renameButton()->text(), QStringLiteral("Rename 2"));
    EXPECT_FALSE(view.progressBar()->isVisible());
}

// The "From Contents" description follows the model's state while the
// sheet is open.
TEST_F(RenameSheetTest, TheContentsDescriptionFollowsTheModel)
{
    const QList<FileItem> items = makeFiles({{QStringLiteral("Documents/a.txt"), "Electricity bill for March"}});
    FakeModelServer server;
    server.answer("/v1/models", {200, FakeModelServer::llamaServerModels("tiny-model")});
    // The server stops after its address is known, so the model has a real address to ask and gets
    // no answer there.
    server.stop();
    LocalModel model(QStringList{server.base()});
    model.setIntervals(5000, 1000, 50);
    model.check();
    ASSERT_TRUE(waitFor([&] { return model.state() == LocalModel::State::unavailable; }));
    RenameSheet &view = sheet(items, {{}, false, &model});
    const QString withModel =
        QStringLiteral("Names written on this computer by the local model from what's inside each file.");
    EXPECT_NE(view.descriptionLabel()->text(), withModel);
    // From here the test touches neither the sheet nor the model. The label has to change because
    // the model notices the server by itself, and change back once it stops.
    ASSERT_TRUE(server.resume());
    EXPECT_TRUE(waitFor([&] { return view.descriptionLabel()->text() == withModel; }));
    server.stop();
    EXPECT_TRUE(waitFor([&] { return view.descriptionLabel()->text() != withModel; }));
    // The sheet was given a pointer to the local model, so it is destroyed before the model goes
    // out of scope.
    m_sheet.reset();
}

// A one-slot model server is not kept busy for a sheet that is gone: the
// request for the file under way is closed as the sheet is cancelled.
TEST_F(RenameSheetTest, CancellingTheSheetClosesItsModelRequest)
{
    const QList<FileItem> items = makeFiles({
        {QStringLiteral("Documents/a.txt"), "Electricity bill for March"},
        {QStringLiteral("Documents/b.txt"), "Flight booking to Lisbon"},
    });
    FakeModelServer server;
    server.answerAsWorking("March electricity bill");
    // Set after answerAsWorking(), so that this reply is the one in force for chat requests. The
    // request has to be still waiting when the sheet is cancelled.
    server.answer("/v1/chat/completions", {200, FakeModelServer::chatReply("Too late"), 60'000});
    // Has to be in place before programNamingModel() is called on the next line, so that the
    // program's model asks the fake server.
    qputenv("VantrelloModelURL", server.base().toUtf8());
    RenameSheet &view = sheet(items, {programNamingModel(), true});
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/v1/chat/completions").size() == 1; }));
    QTest::mouseClick(view.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(waitFor([&] { return server.requestsClosedWhileWaiting() == 1; }));
    // The next file is not asked about.
    EXPECT_TRUE(waitForBackgroundWork(QDeadlineTimer(10'000)));
    // Results handed back to the window's thread wait in its event queue. Once the background work
    // has ended and the queue has run, a request for the second file would have shown up in the
    // count.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requestsTo("/v1/chat/completions").size(), 1);
    // The environment belongs to the whole process, so the address is removed for the tests that
    // follow.
    qunsetenv("VantrelloModelURL");
}

TEST_F(RenameSheetTest, WithoutAModelNamesComeFromTheText)
{
    const QList<FileItem> items = makeFiles({
        {QStringLiteral("Documents/IMG_0001.txt"), "Quarterly report for Acme\n\n"},
        {QStringLiteral("Documents/empty.txt"), ""},
    });
    RenameSheet &view = sheet(items, {{}, false});
    EXPECT_EQ(view.descriptionLabel()->text(), QStringLiteral("Names taken from the text inside each file.\nTo have "
                                                              "answers written, start a local model server such as "
                                                              "Ollama or llama.cpp's llama-server on this computer."));
    ASSERT_TRUE(waitFor([&] { return !view.loadingSuggestions(); }));
    // The first file gives its line of text without the line breaks after it. The empty file gives
    // an empty name.
    EXPECT_EQ(newNames(), (QStringList{QStringLiteral("Quarterly report for Acme"), QString()}));
    // No suggestion: the row stays empty and off, the placeholder is plain.
    EXPECT_EQ(included(), (QList<bool>{true, false}));
    EXPECT_EQ(placeholder(1), QStringLiteral("New name"));
    // A file without a usable name counts as answered too, so both files are in the list although
    // one row stays empty.
    EXPECT_EQ(view.suggestions().size(), 2);
    EXPECT_EQ(view.renameButton()->text(), QStringLiteral("Rename 1"));
}

TEST_F(RenameSheetTest, ProgressAndModeSwitchesWhileSuggestionsLoad)
{
    const QList<FileItem> items = makeFiles({
        {QStringLiteral("Documents/a.txt"), "First document text here"},
        {QStringLiteral("Documents/b.txt"), "Second document text here"},
        {QStringLiteral("Documents/c.txt"), "Third document text here"},
    });
    RenameSheet &view = sheet(items, {heldModel(QStringLiteral("Suggested name")), true});
    ASSERT_TRUE(waitFor([&] { return m_calls == 1; }));
    EXPECT_TRUE(view.loadingSuggestions());
    EXPECT_TRUE(view.progressBar()->isVisible());
    // The label counts the file being read and the bar the files finished, so the first file shows
    // as "1 of 3" with the bar at 0.
    EXPECT_EQ(view.progressLabel()->text(), QStringLiteral("Reading 1 of 3…"));
    EXPECT_EQ(view.progressBar()->maximum(), 3);
    EXPECT_EQ(view.progressBar()->value(), 0);
    EXPECT_EQ(placeholder(0), QStringLiteral("Reading…"));
    // The window goes on working meanwhile.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.loadingSuggestions());

    // Leaving the mode stops before the next file; the file under way still
    // stores its suggestion without touching the rows.
    view.setMode(RenameSheet::Mode::pattern);
    m_release = true;
    ASSERT_TRUE(waitFor([&] { return view.suggestions().size() == 1; }));
    // Gives a wrongly started second call time to show up before the counter is checked.
    settle(200);
    EXPECT_EQ(m_calls, 1);
    EXPECT_FALSE(view.loadingSuggestions());
    EXPECT_EQ(newNames(), (QStringList{QStringLiteral("File 01"), QStringLiteral("File 02"), QStringLiteral("File 03")}));
    EXPECT_EQ(placeholder(1), QStringLiteral("New name"));

    // Back: the suggestion made is shown again, the others are asked for.
    view.setMode(RenameSheet::Mode::contents);
    // Checked before any waiting: the stored suggestion must be back on its row as soon as the
    // mode is.
    EXPECT_EQ(newNames().first(), QStringLiteral("Suggested name"));
    ASSERT_TRUE(waitFor([&] { return !view.loadingSuggestions(); }));
    // One call from before and two for the files still open. Three in all shows that the first
    // file was not asked about again.
    EXPECT_EQ(m_calls, 3);
    EXPECT_EQ(newNames(), QStringList(3, QStringLiteral("Suggested name")));
}

TEST_F(RenameSheetTest, ProgressMovesWithEachSuggestion)
{
    const QList<FileItem> items = makeFiles({
        {QStringLiteral("Documents/a.txt"), "First document text here"},
        {QStringLiteral("Documents/b.txt"), "Second document text here"},
        {QStringLiteral("Documents/c.txt"), "Third document text here"},
    });
    // The first file is named at once, the second waits for the test.
    RenameSheet &view = sheet(items, {[this](const QString &, const QString &, const StopRequest &) -> std::optional<QString> {
                                          // The counter goes up before the comparison: the first
                                          // call sees 1 and returns at once, while the second sees
                                          // 2 and waits for m_release.
                                          if (++m_calls > 1) {
                                              while (!m_release)
                                                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                          }
                                          return QStringLiteral("Named");
                                      },
                                      true});
    ASSERT_TRUE(waitFor([&] { return m_calls == 2; }));
    EXPECT_EQ(view.suggestions().size(), 1);
    EXPECT_EQ(view.progressLabel()->text(), QStringLiteral("Reading 2 of 3…"));
    // One file is done and the second under way, so the bar stands at 1 while the label says 2 of
    // 3.
    EXPECT_EQ(view.progressBar()->value(), 1);
    EXPECT_EQ(newNames().first(), QStringLiteral("Named"));
    // A name can be used as soon as it is there, while the other rows are still loading.
    EXPECT_EQ(view.renameButton()->text(), QStringLiteral("Rename 1"));
    m_release = true;
    ASSERT_TRUE(waitFor([&] { return !view.loadingSuggestions(); }));
    EXPECT_FALSE(view.progressBar()->isVisible());
}

TEST_F(RenameSheetTest, NamesThatCannotBeUsedAreRefusedOnTheirRow)
{
    const QList<FileItem> items = makeFiles({{QStringLiteral("Documents/a.pdf"), "a"}});
    RenameSheet &view = sheet(items);
    view.setMode(RenameSheet::Mode::replace);
    // Replace mode with an empty Find leaves the row off, and a name is refused only on a row that
    // is switched on.
    setInclude(0, true);
    const QModelIndex name = view.rowsModel()->index(0, RenameRowsModel::NameColumn);
    // The null character is put in as QChar(0), since a plain string literal would end there.
    // Spaces and tabs alone count as an empty name. The last case is a good name after the bad
    // ones, which shows that the refusal is taken back.
    const struct
    {
        QString typed;
        QString shown; // on the row; empty when the name can be used
    } cases[] = {
        {QStringLiteral("Acme") + QChar(0) + QStringLiteral("Invoice"),
         QStringLiteral("A name can't contain a null character.")},
        {QStringLiteral("March/April"), QStringLiteral("A name can't contain \u201C/\u201D.")},
        {QStringLiteral(" \t "), QStringLiteral("A name can't be empty.")},
        {QStringLiteral("."), QStringLiteral("\u201C.\u201D and \u201C..\u201D can't be used as names.")},
        {QStringLiteral(".."), QStringLiteral("\u201C.\u201D and \u201C..\u201D can't be used as names.")},
        {QStringLiteral("Acme Invoice"), QString()},
    };
    for (const auto &[typed, shown] : cases) {
        setNewName(0, typed);
        EXPECT_EQ(name.data(RenameRowsModel::ProblemRole).toString(), shown);
        // A refused name is left out of the count, so the one row gives "Rename 0" until its name
        // can be used.
        EXPECT_EQ(view.renameButton()->text(), shown.isEmpty() ? QStringLiteral("Rename 1") : QStringLiteral("Rename 0"));
    }
    // A row that is switched off is not renamed: nothing to refuse.
    setNewName(0, QStringLiteral("a/b"));
    setInclude(0, false);
    EXPECT_TRUE(name.data(RenameRowsModel::ProblemRole).toString().isEmpty());
}

TEST_F(RenameSheetTest, NoNameIsRefusedWhileItsSuggestionLoads)
{
    const QList<FileItem> items = makeFiles({
        {QStringLiteral("Documents/a.txt"), "First document text here"},
        {QStringLiteral("Documents/b.txt"), "Second document text here"},
    });
    RenameSheet &view = sheet(items, {heldModel(QStringLiteral("Suggested name")), true});
    ASSERT_TRUE(waitFor([&] { return m_calls == 1; }));
    // Both rows are empty and switched on while they wait.
    for (int row : {0, 1}) {
        EXPECT_EQ(placeholder(row), QStringLiteral("Reading…"));
        EXPECT_TRUE(view.rowsModel()->index(row, RenameRowsModel::NameColumn)
                        .data(RenameRowsModel::ProblemRole)
                        .toString()
                        .isEmpty());
        // Looks at the drawn pixels as well as the model's answer, since the row could be painted
        // as refused even when the model reports no problem.
        EXPECT_FALSE(drawsAProblem(row)) << row;
    }
    // A name the user blanks is theirs: it is refused at once.
    QLineEdit *field = editName(1);
    ASSERT_NE(field, nullptr);
    // The keys go into the open field and no Return follows, so the check below also shows that
    // the text reaches the model while it is typed.
    QTest::keyClicks(field, QStringLiteral("  "));
    EXPECT_EQ(view.rowsModel()->index(1, RenameRowsModel::NameColumn).data(RenameRowsModel::ProblemRole).toString(),
              QStringLiteral("A name can't be empty."));
    EXPECT_TRUE(drawsAProblem(1));
    EXPECT_FALSE(drawsAProblem(0));
}

TEST_F(RenameSheetTest, ReturnRenamesTheNameJustTyped)
{
    const QList<FileItem> items = makeFiles({
        {QStringLiteral("Documents/IMG_0001.txt"), ""},
        {QStringLiteral("Documents/IMG_0002.txt"), ""},
    });
    RenameSheet &view = sheet(items);
    ASSERT_TRUE(waitFor([&] { return !view.loadingSuggestions(); }));
    // The files are empty and there is no model, so no row has a name. The Return keys that follow
    // must find nothing to do.
    ASSERT_FALSE(view.renameButton()->isEnabled());

    // Nothing to rename: Return in an untouched field or in the list does
    // nothing, and the sheet stays.
    QLineEdit *field = editName(1);
    ASSERT_NE(field, nullptr);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(view.rowsView(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.isVisible());
    EXPECT_FALSE(view.isBusy());
    EXPECT_FALSE(view.isRenamed());
    // A click edits the row just left again.
    EXPECT_NE(editName(1), nullptr);

    // The Rename button counts the name as it is typed; Return takes the
    // name into the row and renames it, keeping the extension.
    field = editName(0);
    ASSERT_NE(field, nullptr);
    setInclude(0, true);
    QTest::keyClicks(field, QStringLiteral("Beach day"));
    EXPECT_EQ(view.renameButton()->text(), QStringLiteral("Rename 1"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return view.isRenamed(); }));
    EXPECT_EQ(view.resultLine()->textLabel()->text(), QStringLiteral("Renamed 1 file"));
    // The field holds the name without its suffix: "Beach day" typed on IMG_0001.txt becomes
    // "Beach day.txt".
    EXPECT_TRUE(onDisk(QStringLiteral("Documents/Beach day.txt")));
    EXPECT_FALSE(onDisk(QStringLiteral("Documents/IMG_0001.txt")));
    EXPECT_TRUE(onDisk(QStringLiteral("Documents/IMG_0002.txt")));

    // Renamed, Return is Done: the sheet closes and nothing more is renamed.
    QTest::keyClick(view.rowsView(), Qt::Key_Return);
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(onDisk(QStringLiteral("Documents/Beach day.txt")));
    EXPECT_TRUE(onDisk(QStringLiteral("Documents/IMG_0002.txt")));
}

TEST_F(RenameSheetTest, ReturnInTheOptionsRenamesWhatTheListShows)
{
    const QList<FileItem> items = makeFiles({
        {QStringLiteral("Documents/IMG_0001.jpg"), "a"},
        {QStringLiteral("Documents/holiday.jpg"), "b"},
    });
    RenameSheet &view = sheet(items);
    view.setMode(RenameSheet::Mode::replace);
    QTest::keyClicks(view.findField(), QStringLiteral("IMG_"));
    QTest::keyClicks(view.replaceField(), QStringLiteral("Beach "));
    // "IMG_0001" becomes "Beach 0001" and its row is on. "holiday" has no match, so its row stays
    // off and Return leaves that file alone.
    QTest::keyClick(view.replaceField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return view.isRenamed(); }));
    EXPECT_TRUE(onDisk(QStringLiteral("Documents/Beach 0001.jpg")));
    EXPECT_TRUE(onDisk(QStringLiteral("Documents/holiday.jpg")));
}

TEST_F(RenameSheetTest, ALongSuggestionIsCutToSixWords)
{
    const QList<FileItem> items = makeFiles({{QStringLiteral("Documents/scan.txt"), "Electricity bill"}});
    RenameSheet &view = sheet(items, {[](const QString &, const QString &, const StopRequest &) -> std::optional<QString> {
                                          return QStringLiteral("Electricity Bill for March 2026 from Acme Power Ltd");
                                      },
                                      true});
    ASSERT_TRUE(waitFor([&] { return !view.loadingSuggestions(); }));
    // The reply has nine words, and the first six are kept: "Acme Power Ltd" is dropped.
    EXPECT_EQ(newNames(), QStringList{QStringLiteral("Electricity Bill for March 2026 from")});
    QTest::keyClick(view.rowsView(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return view.isRenamed(); }));
    EXPECT_TRUE(onDisk(QStringLiteral("Documents/Electricity Bill for March 2026 from.txt")));
}

TEST_F(RenameSheetTest, TheDescriptionShowsWholeBesideTheModes)
{
    const QList<FileItem> items = makeFiles({
        {QStringLiteral("Documents/IMG_0001.txt"), "Electricity bill for March\nTotal due 42 EUR"},
        {QStringLiteral("Documents/IMG_0002.txt"), ""},
        {QStringLiteral("Documents/IMG_0003.txt"), "Flight booking to Lisbon"},
    });
    // All its lines, right under the title, left of the modes and above
    // the list, once the sheet has laid itself out again.
    const auto showsWhole = [](RenameSheet &view) {
        QLabel *label = view.descriptionLabel();
        const QRect shown(label->mapTo(&view, QPoint(0, 0)), label->size());
        // A wrapped label needs the height that heightForWidth() gives for its width; with less,
        // its last lines are cut off. The two neighbours are mapped into the sheet's coordinates
        // first, because positions inside different parents cannot be compared directly.
        return label->height() >= label->heightForWidth(label->width())
            && label->y() - view.titleLabel()->geometry().bottom() <= 4
            && shown.right() < view.modeButton(RenameSheet::Mode::contents)->mapTo(&view, QPoint(0, 0)).x()
            && shown.bottom() < view.rowsView()->mapTo(&view, QPoint(0, 0)).y();
    };
    // A new palette lays the sheet out again over two turns of the event
    // loop; it is grabbed once it has.
    const auto settled = [&](RenameSheet &view) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(waitFor([&] { return showsWhole(view); }));
        return &view;
    };
    for (const bool model : {false, true}) {
        RenameSheet &view = sheet(items, {model ? heldModel(QStringLiteral("Suggested name")) : NamingModel(), model});
        // Contents comes last, so that the rest of the round runs in the mode that reads the
        // files.
        for (const RenameSheet::Mode mode :
             {RenameSheet::Mode::pattern, RenameSheet::Mode::replace, RenameSheet::Mode::contents}) {
            view.setMode(mode);
            EXPECT_TRUE(waitFor([&] { return showsWhole(view); })) << model << int(mode);
        }
        if (model) {
            // Loading: the progress under the description, no name refused.
            ASSERT_TRUE(waitFor([&] { return m_calls >= 1 && showsWhole(view); }));
            grabInLightAndDark(QStringLiteral("rename-reading"), [&] { return settled(view); });
            // Released after the pictures are taken, so the rows still show "Reading…" in them.
            // The wait at the end of the round then lets the loading finish before the sheet is
            // replaced.
            m_release = true;
        } else {
            // Read from the text, one name typed blank by the user.
            ASSERT_TRUE(waitFor([&] { return !view.loadingSuggestions() && showsWhole(view); }));
            // The second file is empty, so its row is off. It has to be on for the blank name to
            // be shown as refused.
            setInclude(1, true);
            QLineEdit *field = editName(1);
            ASSERT_NE(field, nullptr);
            QTest::keyClicks(field, QStringLiteral(" "));
            grabInLightAndDark(QStringLiteral("rename-from-text"), [&] { return settled(view); });
        }
        ASSERT_TRUE(waitFor([&] { return !view.loadingSuggestions(); }));
    }
}

TEST_F(RenameSheetTest, PatternNumbersRowsOldestFirst)
{
    // Records with creation dates a day apart, "a" the oldest (birth times
    // of files made in one go are too close to order).
    makeStore();
    QList<FileItem> items;
    // The last number of the record falls from 5 for "a" to 1 for "e": the position in "abcde" is
    // negated and 5 is added.
    for (const char *name : {"a", "b", "c", "d", "e"})
        items.append(record({QStringLiteral("Documents/") + name + QStringLiteral(".jpg"), FileCategory::images,
                             int(QStringLiteral("abcde").indexOf(name)) * -1 + 5}));
    // Handed over newest first, so that the sheet has to put the rows in order itself. From here
    // "a" is the last of the items.
    std::reverse(items.begin(), items.end());
    RenameSheet &view = sheet(items);
    QTest::mouseClick(view.modeButton(RenameSheet::Mode::pattern), Qt::LeftButton);
    EXPECT_EQ(view.mode(), RenameSheet::Mode::pattern);
    view.baseNameField()->setText(QStringLiteral("Trip"));
    EXPECT_EQ(newNames(), (QStringList{"Trip 01", "Trip 02", "Trip 03", "Trip 04", "Trip 05"}));
    EXPECT_EQ(view.rowsModel()->rows().first().item.name(), QStringLiteral("a.jpg"));
    EXPECT_EQ(view.exampleLabel()->text(), QStringLiteral("Example: Trip 01"));

    // A switched-off row keeps its number; a change of options switches all on.
    setInclude(2, false);
    // The third row is off, yet the rows after it keep 04 and 05: switching a row off leaves a gap
    // and does not renumber.
    EXPECT_EQ(newNames().mid(3), (QStringList{"Trip 04", "Trip 05"}));
    EXPECT_EQ(view.renameButton()->text(), QStringLiteral("Rename 4"));
    view.baseNameField()->setText(QStringLiteral("Trips"));
    EXPECT_EQ(included(), QList<bool>(5, true));

    // The first choice is one digit, which is a minimum: counting from 9 goes on to 10 and 11
    // without cutting a number.
    view.digitsPicker()->setCurrentIndex(0);
    view.startAtField()->setValue(9);
    EXPECT_EQ(newNames().mid(0, 3), (QStringList{"Trips 9", "Trips 10", "Trips 11"}));
    view.digitsPicker()->setCurrentIndex(3);
    EXPECT_EQ(view.digitsPicker()->currentText(), QStringLiteral("0001"));
    EXPECT_EQ(newNames().mid(0, 2), (QStringList{"Trips 0009", "Trips 0010"}));
    // A base name of spaces counts as none, so the name is the bare number, "07" with two digits,
    // and no space in front.
    view.baseNameField()->setText(QStringLiteral("   "));
    view.digitsPicker()->setCurrentIndex(1);
    view.startAtField()->setValue(7);
    EXPECT_EQ(newNames().first(), QStringLiteral("07"));
    view.addDateSwitch()->setChecked(true);
    // The first row is "a", which is the last of the reversed items. The date in the name is the
    // file's creation day in local time.
    EXPECT_EQ(newNames().first(), items.last().created().toLocalTime().toString(QStringLiteral("yyyy-MM-dd")) + " 07");
}

TEST_F(RenameSheetTest, FindAndReplaceSwitchesRowsByWhetherTheNameChanged)
{
    const QList<FileItem> items = makeFiles({
        {QStringLiteral("Documents/IMG_0001.jpg"), "a"},
        {QStringLiteral("Documents/holiday.jpg"), "b"},
    });
    RenameSheet &view = sheet(items);
    view.setMode(RenameSheet::Mode::replace);
    // An empty Find: every row its own stem, all off.
    EXPECT_EQ(newNames(), (QStringList{"IMG_0001", "holiday"}));
    EXPECT_EQ(included(), (QList<bool>{false, false}));
    EXPECT_FALSE(view.renameButton()->isEnabled());
    QTest::keyClicks(view.findField(), QStringLiteral("img"));
    // Case is ignored at first, so "img" matches "IMG", and the empty replacement removes it:
    // "IMG_0001" becomes "_0001".
    EXPECT_EQ(newNames(), (QStringList{"_0001", "holiday"}));
    EXPECT_EQ(included(), (QList<bool>{true, false}));
    EXPECT_EQ(view.renameButton()->text(), QStringLiteral("Rename 1"));
    // With case matched, "img" no longer occurs in either name, so both rows show their own names
    // again and switch off.
    QTest::mouseClick(view.matchCaseSwitch(), Qt::LeftButton);
    EXPECT_EQ(newNames(), (QStringList{"IMG_0001", "holiday"}));
    EXPECT_EQ(included(), (QList<bool>{false, false}));

    // A typed name counts only when it is a change.
    setInclude(1, true);
    setNewName(1, QStringLiteral("   "));
    EXPECT_EQ(view.renameButton()->text(), QStringLiteral("Rename 0"));
    setNewName(1, QStringLiteral("Beach day"));
    EXPECT_EQ(view.renameButton()->text(), QStringLiteral("Rename 1"));
}

TEST_F(RenameSheetTest, PartialFailureWarnsAndUndoMovesTheRestBack)
{
    const QList<FileItem> items = makeFiles({
        {QStringLiteral("Documents/a.jpg"), "a"},
        {QStringLiteral("Documents/b.jpg"), "b"},
        {QStringLiteral("Documents/c.jpg"), "c"},
        {QStringLiteral("Documents/d.jpg"), "d"},
    });
    RenameSheet &view = sheet(items);
    view.setMode(RenameSheet::Mode::pattern);
    view.baseNameField()->setText(QStringLiteral("Trip"));
    // One file changed after it was listed: it is not renamed.
    m_home.createFile(QStringLiteral("Documents/c.jpg"), "changed", QDateTime(QDate(2026, 2, 1), QTime(8, 0)));
    QTest::mouseClick(view.renameButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return view.isRenamed(); }));
    // The four files were due to become Trip 01 to Trip 04. The third was changed after it was
    // listed and is left as it is, and the other three are renamed in spite of it.
    EXPECT_EQ(view.resultLine()->textLabel()->text(), QStringLiteral("Renamed 3 files · 1 couldn't be renamed"));
    EXPECT_TRUE(view.resultLine()->warns());
    EXPECT_TRUE(view.undoButton()->isVisible());
    EXPECT_TRUE(view.doneButton()->isVisible());
    EXPECT_FALSE(view.renameButton()->isVisible());
    // Once renamed, the rows tell what was done. The options, the modes and the rows are locked so
    // that they cannot drift away from the files on disk.
    EXPECT_FALSE(view.baseNameField()->isEnabled());
    EXPECT_FALSE(view.modeButton(RenameSheet::Mode::contents)->isEnabled());
    EXPECT_FALSE(view.rowsModel()->flags(view.rowsModel()->index(0, RenameRowsModel::NameColumn)) & Qt::ItemIsEnabled);
    EXPECT_TRUE(QFile::exists(m_home.filePath(QStringLiteral("Documents/Trip 01.jpg"))));
    // Options no longer change the names.
    view.baseNameField()->setText(QStringLiteral("Other"));
    EXPECT_EQ(newNames().first(), QStringLiteral("Trip 01"));

    QTest::mouseClick(view.undoButton(), Qt::LeftButton);
    // The sheet closes by itself when the undo brings back all that was renamed. The file that had
    // failed kept its name and so does not count as one that stayed.
    ASSERT_TRUE(waitFor([&] { return !view.isVisible(); }));
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        EXPECT_TRUE(QFile::exists(m_home.filePath(QStringLiteral("Documents/") + name))) << name;
}

TEST_F(RenameSheetTest, UndoNamesTheFilesThatStayedAndWhy)
{
    const QList<FileItem> items = makeFiles({{QStringLiteral("Documents/a.jpg"), "a"},
                                             {QStringLiteral("Documents/b.jpg"), "b"}});
    RenameSheet &view = sheet(items);
    view.setMode(RenameSheet::Mode::pattern);
    view.baseNameField()->setText(QStringLiteral("Trip"));
    QTest::mouseClick(view.renameButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return view.isRenamed(); }));
    QFile edit(m_home.filePath(QStringLiteral("Documents/Trip 02.jpg")));
    ASSERT_TRUE(edit.open(QIODevice::Append));
    edit.write(" retouched");
    // Closing writes the added text out, so the file on disk has changed before Undo looks at it.
    edit.close();

    QTest::mouseClick(view.undoButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !view.isBusy(); }));
    // Unlike after a full undo, the sheet stays open, because it has to say which file kept its
    // new name and why.
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.resultLine()->textLabel()->text(), QStringLiteral("Renamed 1 of 2 files back; 1 stayed."));
    EXPECT_TRUE(view.resultLine()->warns());
    EXPECT_EQ(view.resultLine()->detailsLabel()->text(),
              QStringLiteral("Trip 02.jpg stayed: it was changed after it was renamed."));
    EXPECT_TRUE(QFile::exists(m_home.filePath(QStringLiteral("Documents/a.jpg"))));
    // Undo is still offered after it succeeded in part, next to Done.
    EXPECT_TRUE(view.undoButton()->isVisible());
    EXPECT_TRUE(view.doneButton()->isVisible());
}

TEST_F(RenameSheetTest, AllRenamedShowsTheSuccessMark)
{
    const QList<FileItem> items = makeFiles({{QStringLiteral("Documents/a.jpg"), "a"}});
    RenameSheet &view = sheet(items);
    view.setMode(RenameSheet::Mode::pattern);
    QTest::mouseClick(view.renameButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return view.isRenamed(); }));
    EXPECT_EQ(view.resultLine()->textLabel()->text(), QStringLiteral("Renamed 1 file"));
    EXPECT_FALSE(view.resultLine()->warns());
    QTest::mouseClick(view.doneButton(), Qt::LeftButton);
    EXPECT_FALSE(view.isVisible());
    // The base name was not touched, so the file gets the one the sheet proposes for an image,
    // with the first number in two digits.
    EXPECT_TRUE(QFile::exists(m_home.filePath(QStringLiteral("Documents/Photo 01.jpg"))));
}

// Keyboard only: the sheet opens in the oldest file's new name, a name
// typed there ticks its row, and Tab and Shift+Tab go through every control
// in reading order, the list being one stop of them.
TEST_F(RenameSheetTest, TheKeyboardReachesEveryControlInReadingOrder)
{
    const QList<FileItem> items = makeFiles({
        {QStringLiteral("Documents/IMG_0001.txt"), ""},
        {QStringLiteral("Documents/IMG_0002.txt"), ""},
    });
    RenameSheet &view = sheet(items);
    view.activateWindow();
    // Keyboard focus needs an active window. Without one, focusWidget() can be null and the keys
    // below would have nowhere to go.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    ASSERT_TRUE(waitFor([&] { return !view.loadingSuggestions(); }));
    QTableView *list = view.rowsView();
    ASSERT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(list->currentIndex(), view.rowsModel()->index(0, RenameRowsModel::NameColumn));
    ASSERT_EQ(included(), (QList<bool>{false, false}));
    // The first key goes to the list, which opens a field on the row and puts the letter into it.
    // The field then has the focus and takes the other keys, which makes "beach day".
    QTest::keyClick(list, Qt::Key_B);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("each day"));
    EXPECT_EQ(newNames().value(0), QStringLiteral("beach day"));
    EXPECT_EQ(included(), (QList<bool>{true, false}));
    EXPECT_TRUE(view.renameButton()->isEnabled());
    EXPECT_EQ(view.renameButton()->text(), QStringLiteral("Rename 1"));
    grabInLightAndDark(QStringLiteral("rename-typed"), [&] { return &view; });
    // Moves the focus out of the open field, so that the walk starts from the list itself.
    list->setFocus(Qt::TabFocusReason);

    // Gives a widget a readable name: the text of a button, or else the object name, or else the
    // class. Stops are compared by these names, so a failure says where the focus went.
    const auto name = [](QWidget *widget) {
        if (!widget)
            return QStringLiteral("(nothing)");
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            return button->text();
        return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                              : widget->objectName();
    };
    // Sends the key to whatever has the focus at that moment, so the walk depends on where the
    // focus stood before, and each step begins where the last one ended.
    const auto walk = [&](const QList<QWidget *> &stops, Qt::Key key) {
        for (QWidget *stop : stops) {
            QTest::keyClick(QApplication::focusWidget(), key);
            EXPECT_EQ(name(QApplication::focusWidget()), name(stop)) << (key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        }
    };
    // From the list: the buttons, around to the mode picker (one stop, at
    // the chosen mode, as a group of choices is), and into the list.
    walk({view.cancelButton(), view.renameButton(), view.modeButton(RenameSheet::Mode::contents), list},
         Qt::Key_Tab);
    // The walk before ended on the list, so going back passes the modes first and then the Rename
    // button.
    walk({view.modeButton(RenameSheet::Mode::contents), view.renameButton()}, Qt::Key_Backtab);

    // A mode's options stand between the modes and the list.
    view.setMode(RenameSheet::Mode::pattern);
    view.modeButton(RenameSheet::Mode::pattern)->setFocus(Qt::TabFocusReason);
    QList<QWidget *> stops = {view.baseNameField(), view.startAtField(), view.digitsPicker(), view.addDateSwitch(),
                              list, view.cancelButton()};
    walk(stops, Qt::Key_Tab);
    // The focus now stands on Cancel, the last stop of the walk forward. Going back therefore
    // starts with the list, passes the options from the date switch to the base name and ends on
    // the mode button, which is added last.
    stops.removeLast();
    std::reverse(stops.begin(), stops.end());
    stops.append(view.modeButton(RenameSheet::Mode::pattern));
    walk(stops, Qt::Key_Backtab);
}

// The switch of a row shows in a dark palette as in a light one, and its
// focus mark is drawn around the box; Space flips it.
TEST_F(RenameSheetTest, TheRowSwitchShowsItsBoxAndItsFocus)
{
    const QList<FileItem> items = makeFiles({{QStringLiteral("Documents/IMG_0001.txt"), ""}});
    // The palette is set for the whole application, so it is kept here and put back after the last
    // round.
    const QPalette saved = QApplication::palette();
    for (const bool dark : {false, true}) {
        setSessionPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        RenameSheet &view = sheet(items);
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        ASSERT_TRUE(waitFor([&] { return !view.loadingSuggestions(); }));
        QTableView *list = view.rowsView();
        const QModelIndex box = view.rowsModel()->index(0, RenameRowsModel::IncludeColumn);
        list->setFocus();
        list->setCurrentIndex(box);
        ASSERT_TRUE(list->hasFocus());
        // Read before the key is pressed, so that the check is for a flip and does not depend on
        // how the row started.
        const bool before = included().value(0);
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_NE(included().value(0), before) << dark;

        // Fills in what the delegate needs to place its box: the style and font of the list, and
        // the cell's rectangle. boxRect() then gives the place where the delegate draws it.
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.widget = list;
        option.rect = list->visualRect(box);
        // The box is moved from the list's coordinates to those of the cell, because the grabbed
        // image starts at the cell's top left corner.
        const QRect drawnBox = RenameCheckDelegate::boxRect(option).translated(-option.rect.topLeft());
        // Lets the repaint that follows the Space key happen before the cell is grabbed.
        QCoreApplication::processEvents();
        const QImage cell = list->viewport()->grab(option.rect).toImage();
        const QColor background = list->palette().color(QPalette::Base);
        const QColor highlight = list->palette().color(QPalette::Highlight);
        // 1.0 is the lowest contrast ratio there is, that of a colour with itself, so a pixel that
        // stands out at all raises it.
        double edge = 1.0;
        QRect marked;
        for (int y = 0; y < cell.height(); ++y) {
            for (int x = 0; x < cell.width(); ++x) {
                const QColor pixel = cell.pixelColor(x, y);
                // Inside the box the strongest contrast with the background is kept, which finds
                // its outline or filling. Outside it, pixels close to the highlight colour are
                // joined into one rectangle, which is the focus mark.
                if (drawnBox.contains(x, y))
                    edge = std::max(edge, contrastRatio(pixel, background));
                else if (contrastRatio(pixel, highlight) < 1.3)
                    marked |= QRect(x, y, 1, 1);
            }
        }
        EXPECT_GE(edge, 3.0) << dark;
        EXPECT_FALSE(marked.isEmpty()) << dark;
        // The mark has to stay within 4 pixels of the box. A mark around the whole cell or row
        // would reach further and fail.
        EXPECT_TRUE(drawnBox.adjusted(-4, -4, 4, 4).contains(marked)) << dark;
        // The sheet goes before the palette changes again, so the next round opens a new one under
        // the new colours.
        m_sheet.reset();
    }
    setSessionPalette(saved);
}

// On a small screen the sheet takes what room there is, its buttons in
// sight, and the user may make it larger or smaller.
TEST_F(RenameSheetTest, TheSheetFitsASmallScreen)
{
    // Thirty files, IMG_0000 to IMG_0029, make a long list, so the rows compete with the buttons
    // for the height of the screen.
    QList<std::pair<QString, QByteArray>> files;
    for (int i = 0; i < 30; ++i)
        files.append({QStringLiteral("Documents/IMG_%1.txt").arg(i, 4, 10, QLatin1Char('0')), ""});
    RenameSheet &view = sheet(makeFiles(files));
    const QRect screen = view.screen()->availableGeometry();
    // The test means something only on a small screen: on a larger one the sheet would fit anyway.
    ASSERT_LE(screen.height(), 600);
    QCoreApplication::processEvents();
    // frameGeometry() includes the window's title bar and borders, so the window as a whole is
    // measured against the screen.
    EXPECT_LE(view.frameGeometry().width(), screen.width());
    EXPECT_LE(view.frameGeometry().height(), screen.height());
    // A window whose smallest and largest sizes are equal cannot be resized, so a gap between them
    // is what lets the user change the size.
    EXPECT_LT(view.minimumHeight(), view.maximumHeight());
    EXPECT_LT(view.minimumWidth(), view.maximumWidth());
    for (QWidget *button : {static_cast<QWidget *>(view.cancelButton()), static_cast<QWidget *>(view.renameButton())}) {
        // The button's place is worked out in the sheet's own coordinates, as it may sit inside
        // another widget. Being visible is not enough: a button can be shown and still lie outside
        // the window.
        const QRect place(button->mapTo(&view, QPoint(0, 0)), button->size());
        EXPECT_TRUE(view.rect().contains(place)) << button->objectName().toStdString();
    }
    grabInLightAndDark(QStringLiteral("rename-small-screen"), [&] { return &view; });
}

} // namespace
