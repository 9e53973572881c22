#pragma once

#include <QString>
#include <QWidget>

class AppState;
class QLabel;
class QPdfDocument;
class QStackedWidget;

// The preview of one file that follows AppState::quickLookURL: shown while
// it is set, for the file it names (an image, a PDF, text or code, or else
// the file's icon and facts), hidden when it becomes absent. Closing the
// window or pressing Space or Escape in it makes it absent. A tool window
// over its parent. Main thread; the state must outlive it.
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

    AppState &m_app;
    QString m_path;
    Kind m_kind = Kind::facts;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_image = nullptr;
    QPdfDocument *m_pdf = nullptr;
    class QPdfView *m_pdfView = nullptr;
    class QPlainTextEdit *m_text = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_facts = nullptr;
};
