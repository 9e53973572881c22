#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class AppState;
struct BoundedPdf;
class QBuffer;
class QLabel;
class QPdfDocument;
class QStackedWidget;

// The preview of one file that follows AppState::quickLookURL: shown while
// it is set, for the file it names (an image, a PDF, text or code, or else
// the file's icon and facts), hidden when it becomes absent. Closing the
// window or pressing Space or Escape in it makes it absent. A tool window
// over its parent. Main thread; the state must outlive it.
//
// Files are read off the main thread, only regular files and without
// touching their access time (QuietFile): an image is decoded, text read,
// and a PDF checked and its first pages written anew (see BoundedPdf.h),
// the renderer showing that copy; until it arrives the page stays empty.
// A file that cannot be read or is refused shows its icon and facts. A file
// asked for later supersedes one still being read.
class PreviewWindow : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { image, pdf, text, facts };

    PreviewWindow(AppState &app, QWidget *parent = nullptr);

    // How a file is shown, by its name's type.
    static Kind kindOf(const QString &path);
    Kind shownKind() const { return m_kind; }
    const QString &shownPath() const { return m_path; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void follow();
    void showFile(const QString &path);
    void showPdf(std::optional<BoundedPdf> checked);
    void showFacts();
    // Closes the document and lets go of the bytes it was read from.
    void closePdf();

    AppState &m_app;
    QString m_path;
    Kind m_kind = Kind::facts;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_image = nullptr;
    // The checked copy the document reads from: as long as it is open.
    QBuffer *m_pdfBytes = nullptr;
    QPdfDocument *m_pdf = nullptr;
    // Counts the files shown; a check that was asked for an earlier one is
    // superseded and its result dropped.
    quint64 m_shown = 0;
    class QPdfView *m_pdfView = nullptr;
    class QPlainTextEdit *m_text = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_facts = nullptr;
};
