#include "Vantrello/app/shell/MainWindow.h"

#include "Vantrello/app/fileops/RenameSheet.h"
#include "Vantrello/app/library/InspectorPanel.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/DetailRouter.h"
#include "Vantrello/app/shell/MainToolbar.h"
#include "Vantrello/app/shell/ScreenFit.h"
#include "Vantrello/app/shell/SearchField.h"
#include "Vantrello/app/shell/SidebarView.h"
#include "Vantrello/app/shell/UndoNotice.h"
#include "Vantrello/fileops/AutoSorter.h"
#include "Vantrello/fileops/Renamer.h"
#include "Vantrello/search/LocalModel.h"
#include "Vantrello/store/LibraryStore.h"
#include "Vantrello/store/ProgramServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QShortcut>
#include <QSplitter>
#include <QHBoxLayout>
#include <QVBoxLayout>

MainWindow::MainWindow(LibraryStore &store, AppState &app, QWidget *parent)
    : QMainWindow(parent)
    , m_store(store)
    , m_app(app)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Vantrello"));
    // The first size, and the smallest, give way to a small screen.
    fitToScreen(this, QSize(1240, 800), QSize(940, 600));
    addToolBar(Qt::TopToolBarArea, makeToolbar());
    setCentralWidget(makeContent());

    // Ctrl+F: the search field, from anywhere in the window.
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &MainWindow::focusSearchField);
    followSearchField();
    followSheets();
    connect(&app, &AppState::lookChanged, this, &MainWindow::updateLook);
    // AppState::quickLookURL is presented by the preview window, which
    // attaches itself here once it exists.
    selectRenamedFiles();

    m_searchField->setText(app.query());
    updateInspector();
    updateLook();
    updateRenameSheet();
    updateAlert();
}

QToolBar *MainWindow::makeToolbar()
{
    m_toolbar = new MainToolbar(m_app, this);
    m_searchField = new SearchField(m_toolbar);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Try “pdfs from last week over 5 MB”"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setMinimumWidth(260);
    m_searchField->setMaximumWidth(360);
    m_toolbar->addWidget(m_searchField);
    return m_toolbar;
}

QWidget *MainWindow::makeContent()
{
    auto *content = new QWidget(this);
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    m_splitter = new QSplitter(Qt::Horizontal, content);
    m_splitter->setChildrenCollapsible(false);
    m_sidebar = new SidebarView(m_store, m_app, AutoSorter::shared(), m_splitter);
    m_router = new DetailRouter(m_store, m_app, m_splitter);
    m_inspector = new InspectorPanel(m_store, m_app, m_splitter);
    m_inspector->setMinimumWidth(270);
    m_inspector->setMaximumWidth(440);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_router);
    m_splitter->addWidget(m_inspector);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({235, 1240 - 235 - 310, 310});
    m_content->addWidget(m_splitter, 1);
    return content;
}

void MainWindow::followSearchField()
{
    // Every keystroke is a new query at once.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) { m_app.setQuery(text); });
    connect(m_searchField, &SearchField::resultsRequested, this, [this] {
        // Into the results, on the first when none is selected.
        FileSelection &files = m_app.fileSelection();
        if (files.selection().isEmpty() && !files.visibleURLs().isEmpty())
            files.select(files.visibleURLs().first());
        m_app.setGridFocusToken(m_app.gridFocusToken() + 1);
    });
    connect(&m_app, &AppState::queryChanged, this, [this] {
        if (m_searchField->text() != m_app.query())
            m_searchField->setText(m_app.query());
    });
    connect(&m_app, &AppState::sidebarChanged, this, [this] {
        m_app.setSelection({});
        if (!m_app.query().isEmpty())
            m_app.setQuery(QString());
    });
    connect(&m_app, &AppState::showInspectorChanged, this, &MainWindow::updateInspector);
}

void MainWindow::followSheets()
{
    connect(&m_app, &AppState::renameItemsChanged, this, &MainWindow::updateRenameSheet);
    connect(&m_renameSheet, &SheetSlot::closed, this, [this] {
        // However the sheet went, the request it showed is over; one made
        // while it was open shows now.
        if (m_app.renameItems() == m_renameShown)
            m_app.setRenameItems(std::nullopt);
        else
            updateRenameSheet();
    });
    // "OK" or Escape: the error has been seen. One whose alert never showed
    // stays for the next window.
    connect(&m_alert, &SheetSlot::closed, this, [this](bool shown) {
        if (shown)
            m_store.setLastError(QString());
    });
    connect(&m_store, &LibraryStore::lastErrorChanged, this, &MainWindow::updateAlert);
}

void MainWindow::selectRenamedFiles()
{
    FileMoveHooks renameHooks = programFileMoveHooks();
    // The renamed files are selected where the page shows them: a page
    // that no longer lists them (a search they stopped matching) leaves
    // them unselected rather than selected out of sight.
    renameHooks.select = [window = QPointer<MainWindow>(this)](const QStringList &paths) {
        if (window)
            window->m_app.fileSelection().selectWhenShown(paths);
    };
    Renamer::shared().setHooks(renameHooks);
}

MainWindow::~MainWindow()
{
    // The rename sheet goes with the window, and so does its request.
    disconnect(&m_app, nullptr, this, nullptr);
    if (m_renameSheet.sheet() && m_app.renameItems() == m_renameShown)
        m_app.setRenameItems(std::nullopt);
}

QLineEdit *MainWindow::searchField() const
{
    return m_searchField;
}

void MainWindow::focusSearchField()
{
    m_searchField->setFocus(Qt::ShortcutFocusReason);
    m_searchField->selectAll();
}

void MainWindow::showUndoNotices(UndoHistory &history)
{
    if (m_undoNotice)
        return;
    m_undoNotice = new UndoNotice(history, centralWidget());
    auto *row = new QHBoxLayout;
    row->setContentsMargins(12, 8, 12, 4);
    row->addWidget(m_undoNotice);
    m_content->insertLayout(0, row);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    installOpenAction();
}

void MainWindow::installOpenAction()
{
    QPointer<MainWindow> window(this);
    LibraryStore *store = &m_store;
    AppState *app = &m_app;
    m_app.setOpenMainWindow([window, store, app] {
        // Showing the window installs a new action, which destroys this one
        // while it runs: only locals are used from here on.
        const QPointer<MainWindow> target = window;
        LibraryStore *const targetStore = store;
        AppState *const targetApp = app;
        if (!target) {
            showNewMainWindow(*targetStore, *targetApp);
            return;
        }
        if (target->isMinimized())
            target->showNormal();
        else
            target->show();
        target->raise();
        target->activateWindow();
    });
}

void MainWindow::updateInspector()
{
    m_inspector->setVisible(m_app.showInspector());
}

void MainWindow::updateRenameSheet()
{
    const std::optional<QList<FileItem>> &items = m_app.renameItems();
    if (!items) {
        m_renameSheet.close();
        return;
    }
    // The sheet shows the list it was opened with until it closes.
    if (m_renameSheet.sheet())
        return;
    m_renameShown = *items;
    m_renameSheet.open(new RenameSheet(*items, m_store, Renamer::shared(),
                                       RenameSheet::Naming{programNamingModel(), namingModelAvailable(), &LocalModel::shared()}, this));
}

void MainWindow::updateAlert()
{
    const QString &error = m_store.lastError();
    if (error.isNull()) {
        m_alert.close();
        return;
    }
    if (QMessageBox *open = alert()) {
        open->setText(error);
        return;
    }
    auto *alert = new QMessageBox(this);
    alert->setObjectName(QStringLiteral("errorAlert"));
    alert->setIcon(QMessageBox::Warning);
    // The message is text from elsewhere (file names in it): plain text as
    // the main text, the title as the window title.
    alert->setWindowTitle(QStringLiteral("Something went wrong"));
    alert->setTextFormat(Qt::PlainText);
    alert->setText(error);
    alert->setStandardButtons(QMessageBox::Ok);
    alert->setEscapeButton(QMessageBox::Ok);
    m_alert.open(alert);
}

void MainWindow::updateLook()
{
    // The minimal look tints controls with the text colour, the playful one
    // keeps the desktop's accent colour. Only the highlight roles are set
    // here, so every other colour follows the desktop's palette; both change
    // together, as the text on a highlight must stay readable in a dark
    // palette too.
    QPalette palette;
    if (m_app.look() == Look::minimal) {
        const QPalette desktop = this->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Highlight, desktop.color(group, QPalette::WindowText));
            palette.setColor(group, QPalette::HighlightedText, desktop.color(group, QPalette::Window));
        }
    }
    centralWidget()->setPalette(palette);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The desktop's palette changed (a dark theme chosen): the minimal look's
    // highlight follows its text colour.
    if (event->type() == QEvent::PaletteChange)
        updateLook();
}

MainWindow *showNewMainWindow(LibraryStore &store, AppState &app)
{
    auto *window = new MainWindow(store, app);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}
