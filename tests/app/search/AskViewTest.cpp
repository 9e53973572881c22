/*
 * Drives the question page from typing or clicking a question to the answer, note and source rows
 * it ends with. The page is a view on an AskModel: a question goes to the model, which finds
 * passages in a small library first and then asks a local model server for an answer, and the page
 * follows each stage. A fake server plays the local model, and the VantrelloModelURL variable
 * points to it, so the variable has to be set before a question is asked. Since answers arrive
 * later, the tests wait until the model stops thinking before they read the final state.
 */
#include "Vantrello/app/search/AskView.h"
#include "Vantrello/app/search/SearchResultsView.h"

#include "Vantrello/search/AskModel.h"
#include "Vantrello/search/LocalModel.h"
#include "Vantrello/search/OnDeviceAI.h"
#include "Vantrello/store/ProgramServices.h"
#include "app/PaletteScreenshots.h"
#include "app/ViewsFixture.h"
#include "support/FakeModelServer.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The page shows this text in two places: as the model's status before a first question, and as
// the note above the matching files when a question was asked without a model.
const QString notEligible = QStringLiteral(
    "No local model is set up, so Vantrello shows the matching passages instead.\nTo have answers written, start a "
    "local model server such as Ollama or llama.cpp's llama-server on this computer.");

// Gives each test a library of two files, a bill with text and an application without any, and a
// model of its own that reads them. Pages are made on demand by showPage(), so a test can ask
// before or after the page exists.
class AskViewTest : public ViewsFixture
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        // Waits of 2 seconds for availability and 5 for a reply keep a failing test short. The
        // settings are static, shared by the whole process, so TearDown() has to put the defaults
        // back.
        OnDeviceAI::setTimeouts(2000, 5000);
        // A value set in the developer's own environment would otherwise send the questions to a
        // real server. Tests that need a model set the variable themselves.
        qunsetenv("VantrelloModelURL");
        QList<FileItem> items{
            record({QStringLiteral("Documents/electricity bill.pdf"), FileCategory::documents, 3}),
            record({QStringLiteral("Documents/Bill Splitter.app"), FileCategory::apps, 20}),
        };
        makeLibraryOf(items);
        m_library.items = items;
        // The bill alone gets text. The application can be found by its name only, which is what
        // later gives a row without an excerpt.
        m_library.texts.insert(items[0].path(), QStringLiteral("Total due: 84.20 EUR\nMeter reading 1234"));
        // The model fetches the library through this function, which returns a copy of m_library
        // as it is at the time of the call. It captures the fixture, so the model must not outlive
        // it.
        m_model = std::make_unique<AskModel>([this] { return m_library; });
    }
    // The views go first: a page is built on a reference to *m_model, which would dangle if the
    // model went before it.
    void destroyViews() override
    {
        ViewsFixture::destroyViews();
        m_model.reset();
    }
    // The variable and the timeouts belong to the process, not to the fixture, so leaving them
    // changed would carry over into the tests that follow.
    void TearDown() override
    {
        ViewsFixture::TearDown();
        qunsetenv("VantrelloModelURL");
        OnDeviceAI::setTimeouts(OnDeviceAI::defaultAvailabilityMs, OnDeviceAI::defaultReplyMs,
                                OnDeviceAI::defaultQuietMs);
    }

    // Needs the model from SetUp(). The page's ownership passes to show(), so the returned pointer
    // is for use within the test and must not be deleted.
    AskView *showPage()
    {
        return show(
            std::make_unique<AskView>(*m_model, AskModel::exampleQuestions(), *m_store, *m_app, LocalModel::shared()));
    }
    // Asks whether the part would be seen if the page is, so the answer depends on what the page
    // itself hides and not on the state of its window.
    static bool visible(QWidget *page, QWidget *part) { return part->isVisibleTo(page); }
    // Call this after a question has been asked: a model that has nothing to do is not thinking
    // either, so it would return true at once.
    bool waitUntilAnswered() { return waitFor([this] { return !m_model->thinking(); }); }

    // Saves a picture of the view in a "screenshots" folder beside the test program. A failed
    // ASSERT leaves just this function, and the calling test goes on.
    void grab(QWidget *view, const QString &name)
    {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        ASSERT_TRUE(drawnWithPictures(view));
        EXPECT_TRUE(view->grab().toImage().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    // Declared before the model that reads it, so it is destroyed after it.
    AskModel::Library m_library;
    std::unique_ptr<AskModel> m_model;
};

// A live switch to dark, as the desktop makes it, redraws the page's
// symbols: the question field's and the example questions' arrows, each
// then light on the dark page.
TEST_F(AskViewTest, ALiveSwitchToDarkRedrawsTheSymbols)
{
    // The palette belongs to the whole application, so it is kept here and set again at the end.
    const QPalette saved = QApplication::palette();
    setSessionPalette(QApplication::style()->standardPalette());
    AskView *page = showPage();
    QLabel *fieldSymbol = nullptr;
    // Finds the symbol among the labels directly beside the question field: a label without a
    // picture leaves the earlier find in place, so the last one with a picture is taken.
    for (QLabel *label : page->questionField()->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        fieldSymbol = label->pixmap().isNull() ? fieldSymbol : label;
    ASSERT_TRUE(fieldSymbol);
    expectSymbolFollowsALiveSwitchToDark(fieldSymbol, fieldSymbol->rect(), "question field");
    auto *example = page->findChild<QToolButton *>(QStringLiteral("exampleQuestion"));
    ASSERT_TRUE(example && example->isVisible());
    // The arrow, not the text beside it.
    expectSymbolFollowsALiveSwitchToDark(example, QRect(0, 0, example->iconSize().width() + 4, example->height()),
                                         "example question");
    setSessionPalette(saved);
}

TEST_F(AskViewTest, ShowsTheExamplesUntilAQuestionIsAsked)
{
    AskView *page = showPage();
    EXPECT_TRUE(visible(page, page->exampleQuestions()));
    EXPECT_FALSE(visible(page, page->answerArea()));
    EXPECT_FALSE(visible(page, page->readingBanner())); // the text index is not reading
    QStringList shown;
    for (QToolButton *button : page->exampleQuestions()->findChildren<QToolButton *>(QStringLiteral("exampleQuestion")))
        shown.append(button->text());
    // Comparing the lists checks the order of the buttons too, not just their texts.
    EXPECT_EQ(shown, AskModel::exampleQuestions());
    EXPECT_EQ(page->questionField()->placeholderText(), QStringLiteral("Ask anything, e.g. “When does my passport expire?”"));
    // The page takes the focus when given it, in its question field.
    page->setFocus();
    // focusWidget() names the child that has the focus within the page, or would get it, so this
    // holds even when the window is not the active one.
    EXPECT_EQ(page->focusWidget(), page->questionField());
    // Until a first question, the page says why answers will not be written.
    EXPECT_TRUE(waitFor([&] { return page->modelStatus()->text() == notEligible; }));
    EXPECT_TRUE(visible(page, page->modelStatus()));
    grab(page, QStringLiteral("ask-examples"));
}

TEST_F(AskViewTest, TheAskButtonWaitsForAQuestion)
{
    AskView *page = showPage();
    EXPECT_FALSE(page->askButton()->isEnabled());
    // White space alone is no question: the button stays disabled, and Return, which goes round
    // the button, must not ask it either.
    QTest::keyClicks(page->questionField(), QStringLiteral("  \t "));
    EXPECT_FALSE(page->askButton()->isEnabled());
    QTest::keyClick(page->questionField(), Qt::Key_Return);
    EXPECT_TRUE(m_model->question().isEmpty());
    page->questionField()->clear();
    QTest::keyClicks(page->questionField(), QStringLiteral("where is my bill"));
    EXPECT_TRUE(page->askButton()->isEnabled());
    // Typing reaches the model as a draft before anything is asked, as the question itself changes
    // on asking.
    EXPECT_EQ(m_model->draft(), QStringLiteral("where is my bill"));
}

TEST_F(AskViewTest, WithoutTheModelItListsTheMatchingFilesAndWhy)
{
    AskView *page = showPage();
    QTest::keyClicks(page->questionField(), QStringLiteral("What was the total on my electricity bill?"));
    QTest::keyClick(page->questionField(), Qt::Key_Return);
    // Retrieval runs off the main thread: the page shows its progress meanwhile.
    EXPECT_TRUE(m_model->thinking());
    // Nothing waits between Return and these checks, so they see the state that the key press
    // itself leaves behind.
    EXPECT_TRUE(visible(page, page->progressText()));
    EXPECT_EQ(page->progressText()->text(), QStringLiteral("Looking through your files…"));
    EXPECT_FALSE(page->askButton()->isVisibleTo(page));
    ASSERT_TRUE(waitUntilAnswered());

    EXPECT_FALSE(visible(page, page->exampleQuestions()));
    EXPECT_FALSE(visible(page, page->progressText()));
    EXPECT_FALSE(visible(page, page->answerText()));
    EXPECT_TRUE(visible(page, page->noteText()));
    EXPECT_EQ(page->noteText()->text(), notEligible);
    EXPECT_EQ(page->sourcesHeader()->text(), QStringLiteral("Matching files"));
    const QList<QWidget *> rows = page->sourceRows();
    // "bill" is in both names, so both files match. The bill also has "electricity" in its name
    // and "total" in its text, and comes first.
    ASSERT_EQ(rows.size(), 2);
    const auto title = [](QWidget *row) { return row->findChild<QLabel *>(QStringLiteral("sourceTitle"))->text(); };
    EXPECT_EQ(title(rows[0]), QStringLiteral("electricity bill.pdf"));
    // An application is called by its bare name; a file without text shows no excerpt.
    EXPECT_EQ(title(rows[1]), QStringLiteral("Bill Splitter"));
    EXPECT_EQ(rows[1]->findChild<QLabel *>(QStringLiteral("sourceSnippet")), nullptr);
    // The line break in the file's text becomes a space, so the excerpt reads on in one run.
    EXPECT_EQ(rows[0]->findChild<QLabel *>(QStringLiteral("sourceSnippet"))->text(),
              QStringLiteral("Total due: 84.20 EUR Meter reading 1234"));
    // Plain text format keeps markup inside a file from being rendered as part of the page.
    EXPECT_EQ(rows[0]->findChild<QLabel *>(QStringLiteral("sourceSnippet"))->textFormat(), Qt::PlainText);
    grab(page, QStringLiteral("ask-matching-files"));
    grabInLightAndDark(QStringLiteral("ask-no-model"), [page] { return page; });

    // One click selects the file and shows the inspector.
    QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(200, 20));
    // The second row is the application, which is also the second item of the library.
    EXPECT_EQ(m_app->selection(), QSet<QString>{m_library.items[1].path()});
    EXPECT_TRUE(m_app->showInspector());
}

TEST_F(AskViewTest, AnAnswerComesWithNumberedSources)
{
    FakeModelServer server;
    server.answerAsWorking("The total was <b>84.20 EUR</b> [1].");
    // Sets the reply for the chat path on top of the working server from the call before, which
    // still answers the model's other requests.
    server.answer("/v1/chat/completions",
                  {200, FakeModelServer::chatReply("The total was <b>84.20 EUR</b> [1]."), 400, {}});
    qputenv("VantrelloModelURL", server.base().toUtf8());
    AskView *page = showPage();
    QToolButton *example =
        page->exampleQuestions()->findChildren<QToolButton *>(QStringLiteral("exampleQuestion")).first();
    // A click on an example does two things: it fills the question field and asks the question.
    QTest::mouseClick(example, Qt::LeftButton);
    EXPECT_EQ(page->questionField()->text(), AskModel::exampleQuestions().first());
    // The passages arrive before the answer does. Waiting for them stops the test in the stage
    // between, where the answer is being written and the files still count as matches, not as
    // sources.
    ASSERT_TRUE(waitFor([&] { return !m_model->passages().isEmpty(); }));
    EXPECT_EQ(page->progressText()->text(), QStringLiteral("Writing an answer…"));
    EXPECT_EQ(page->sourcesHeader()->text(), QStringLiteral("Matching files"));
    ASSERT_TRUE(waitUntilAnswered());
    EXPECT_TRUE(visible(page, page->answerText()));
    // Model replies are plain text: markup shows as written.
    EXPECT_EQ(page->answerText()->text(), QStringLiteral("The total was <b>84.20 EUR</b> [1]."));
    EXPECT_EQ(page->answerText()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(visible(page, page->noteText()));
    EXPECT_EQ(page->sourcesHeader()->text(), QStringLiteral("Sources"));
    const QList<QWidget *> rows = page->sourceRows();
    // The answer cites [1] alone, yet both files stay listed, numbered from 1 in the order of the
    // rows.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->findChild<QWidget *>(QStringLiteral("sourceNumber"))->accessibleName(), QStringLiteral("1"));
    EXPECT_EQ(rows[1]->findChild<QWidget *>(QStringLiteral("sourceNumber"))->accessibleName(), QStringLiteral("2"));
    grab(page, QStringLiteral("ask-answer"));
}

TEST_F(AskViewTest, NothingFoundAndFailuresEndInTheirTexts)
{
    AskView *page = showPage();
    // Neither a file name nor the bill's text holds these words. The result is then an answer text
    // without sources, and not a note.
    m_model->ask(QStringLiteral("passport expiry"));
    ASSERT_TRUE(waitUntilAnswered());
    EXPECT_TRUE(visible(page, page->answerText()));
    EXPECT_EQ(page->answerText()->text(), QStringLiteral("I couldn't find any files about that. Try other words — or, "
                                                         "if Vantrello is still reading your files, ask again in a minute."));
    EXPECT_FALSE(visible(page, page->sourcesHeader()));
    EXPECT_FALSE(visible(page, page->noteText()));

    FakeModelServer server;
    server.answerAsWorking("unused");
    // The status says success but the body cannot be read as a reply, so the page falls back to
    // the matching files and gives the reason in brackets.
    server.answer("/v1/chat/completions", {200, "garbage", 0, {}});
    // The page is already showing when the variable is set: the address is looked up for a
    // question, not once when the page is made.
    qputenv("VantrelloModelURL", server.base().toUtf8());
    m_model->ask(QStringLiteral("electricity"));
    ASSERT_TRUE(waitUntilAnswered());
    EXPECT_FALSE(visible(page, page->answerText()));
    EXPECT_EQ(page->noteText()->text(), QStringLiteral("Couldn't write an answer (The local model's reply couldn't "
                                                       "be read). Here are the files that match."));
    EXPECT_EQ(page->sourcesHeader()->text(), QStringLiteral("Matching files"));
    // "electricity" is found in the bill only, so one row is left of the two.
    EXPECT_EQ(page->sourceRows().size(), 1);
}

// What a model server does, and what the user then sees on the page.
TEST_F(AskViewTest, EachServerStateEndsInWhatThePageShows)
{
    using Answer = FakeModelServer::Answer;
    const QList<QByteArray> pieces{"The total was ", "84.20 EUR [1]."};
    const QString written = QStringLiteral("The total was 84.20 EUR [1].");
    struct Case
    {
        const char *label;
        std::function<void(FakeModelServer &)> serve;
        QString answer; // empty: no answer box
        QString note;   // empty: no note
    };
    // Makes a set-up function for a server that works except for its chat reply. The reply is
    // captured by value, because the inner function is called long after this one has returned.
    const auto chat = [](Answer answer) {
        return [answer](FakeModelServer &server) {
            server.answerAsWorking("unused");
            server.answer("/v1/chat/completions", answer);
        };
    };
    // The table covers three kinds of ending. A reply that stops early keeps its text and gains a
    // note; the two "length" replies differ just in their last number, 400 against 2, and must be
    // given different causes. A failed chat request has no answer, and the note repeats the
    // server's own words where there are some: "{}" gets a general phrase instead. A server that
    // cannot take questions at all has a note saying what to do or that it is not available.
    const Case cases[] = {
        {"llama-server streams the answer", chat(Answer::stream(FakeModelServer::streamedReply(pieces))), written, {}},
        {"stopped at the token limit",
         chat(Answer::stream(FakeModelServer::streamedReply(pieces, "length", true, 400))), written,
         QStringLiteral("The answer was cut off because it ran longer than Vantrello lets the local model write.")},
        {"the model's context filled up",
         chat(Answer::stream(FakeModelServer::streamedReply(pieces, "length", true, 2))), written,
         QStringLiteral("The answer was cut off because the local model had no room left to write more.")},
        {"connection closed mid-answer",
         chat(Answer::stream(FakeModelServer::streamedReply(pieces, "", false), 5, false)), written,
         QStringLiteral("The answer broke off before the local model finished it.")},
        {"the prompt does not fit",
         chat({400, FakeModelServer::errorBody("request (276 tokens) exceeds the available context size (256 tokens), "
                                               "try increasing it")}),
         {},
         QStringLiteral("Couldn't write an answer (The question and its excerpts don't fit in what the local model can "
                        "read at once: request (276 tokens) exceeds the available context size (256 tokens), try "
                        "increasing it). Here are the files that match.")},
        {"a server error without words", chat({500, "{}"}), {},
         QStringLiteral("Couldn't write an answer (The local model answered with an error). Here are the files that "
                        "match.")},
        {"the server wants a key", chat({401, FakeModelServer::errorBody("Invalid API Key", 401)}), {},
         QStringLiteral("The local model wants a key. Vantrello's README says how to give it one.")},
        {"the model is loading",
         [](FakeModelServer &server) { server.answer("/v1/models", {503, FakeModelServer::errorBody("Loading model", 503)}); },
         {}, QStringLiteral("The local model is still loading. Try again in a little while.")},
        {"Ollama without a model", [](FakeModelServer &server) { server.answerAsOllama({}); }, {},
         QStringLiteral("Ollama has no model yet. Run “ollama pull llama3.2” in a terminal to get one, then try again.")},
        {"no server there", [](FakeModelServer &server) { server.stop(); }, {},
         QStringLiteral("The local model isn't available right now.")},
    };
    // One page serves all the cases, so each also checks that the answer and note of the case
    // before are gone.
    AskView *page = showPage();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        FakeModelServer server;
        // The server is set up before its address is used. In the last case it has been stopped by
        // then: an address is set but nobody answers, which reads differently from having no model
        // set up.
        c.serve(server);
        qputenv("VantrelloModelURL", server.base().toUtf8());
        // Without this the new question would be typed after the old one.
        page->questionField()->clear();
        QTest::keyClicks(page->questionField(), QStringLiteral("What was the total on my electricity bill?"));
        QTest::keyClick(page->questionField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntilAnswered());
        EXPECT_EQ(visible(page, page->answerText()), !c.answer.isEmpty());
        if (!c.answer.isEmpty()) {
            EXPECT_EQ(page->answerText()->text(), c.answer);
        }
        EXPECT_EQ(visible(page, page->noteText()), !c.note.isEmpty());
        if (!c.note.isEmpty()) {
            EXPECT_EQ(page->noteText()->text(), c.note);
        }
        EXPECT_EQ(page->sourcesHeader()->text(),
                  c.answer.isEmpty() ? QStringLiteral("Matching files") : QStringLiteral("Sources"));
        // Finding the files does not depend on the model, so both rows are there however the
        // server behaves.
        EXPECT_EQ(page->sourceRows().size(), 2);
    }
}

TEST_F(AskViewTest, TheAnswerShowsWhileItIsWritten)
{
    FakeModelServer server;
    server.answerAsWorking("unused");
    QList<QByteArray> pieces{"The total", " was", " 84.20", " EUR", " [1]."};
    server.answer("/v1/chat/completions", FakeModelServer::Answer::stream(FakeModelServer::streamedReply(pieces), 150));
    qputenv("VantrelloModelURL", server.base().toUtf8());
    AskView *page = showPage();
    m_model->ask(QStringLiteral("electricity bill total"));
    // Waits for the answer box and not for the end, to catch the page while the reply is still
    // coming in.
    ASSERT_TRUE(waitFor([&] { return visible(page, page->answerText()); }));
    EXPECT_TRUE(m_model->thinking());
    EXPECT_TRUE(visible(page, page->progressText()));
    EXPECT_EQ(page->progressText()->text(), QStringLiteral("Writing an answer…"));
    EXPECT_TRUE(page->answerText()->text().startsWith(QLatin1String("The total")));
    // Together with the check before, this accepts a part such as "The total was" and rejects the
    // finished text.
    EXPECT_NE(page->answerText()->text(), QStringLiteral("The total was 84.20 EUR [1]."));
    // Until the answer is done, the files are only the ones that match.
    EXPECT_EQ(page->sourcesHeader()->text(), QStringLiteral("Matching files"));
    grab(page, QStringLiteral("ask-writing"));
    ASSERT_TRUE(waitUntilAnswered());
    EXPECT_EQ(page->answerText()->text(), QStringLiteral("The total was 84.20 EUR [1]."));
    EXPECT_FALSE(visible(page, page->progressText()));
    EXPECT_EQ(page->sourcesHeader()->text(), QStringLiteral("Sources"));
}

TEST_F(AskViewTest, ThePageShowsTheLatestQuestionWhenShownAgain)
{
    // Asked before any page exists, so what the page shows afterwards can come from the model
    // alone.
    m_model->ask(QStringLiteral("electricity bill"));
    ASSERT_TRUE(waitUntilAnswered());
    AskView *page = showPage();
    EXPECT_FALSE(visible(page, page->exampleQuestions()));
    EXPECT_TRUE(visible(page, page->answerArea()));
    EXPECT_EQ(page->questionField()->text(), QStringLiteral("electricity bill"));
    EXPECT_EQ(page->sourceRows().size(), 2);
}

TEST_F(AskViewTest, TheSearchPageHandsItsQuestionOver)
{
    // The markup and the question mark would show any escaping or trimming on the way from one
    // page to the other.
    const QString question = QStringLiteral("when does my <b>bill</b> arrive?");
    SearchResultsView *view = show(std::make_unique<SearchResultsView>(*m_store, *m_app, question, std::nullopt));
    QTest::mouseClick(view->askRow(), Qt::LeftButton);
    EXPECT_EQ(m_app->sidebar(), SidebarItem::of(SidebarItem::Kind::ask));
    EXPECT_TRUE(m_app->query().isEmpty());
    // The question is asked on a later turn of the event loop, exactly as typed.
    EXPECT_TRUE(waitFor([&] { return programAskModel().question() == question; }));
    // This is the program's shared model, not the fixture's m_model, and it outlives the test, so
    // its work is left to finish here.
    EXPECT_TRUE(waitFor([&] { return !programAskModel().thinking(); }));
}

} // namespace
