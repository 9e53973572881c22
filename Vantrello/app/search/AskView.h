#pragma once

#include <QStringList>
#include <QWidget>

class AppState;
class AskModel;
class LocalModel;
class LibraryStore;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QProgressBar;
class QVBoxLayout;

// The Ask page: a question field, the example questions until a first
// question is asked, then the question's answer area (progress, answer, note,
// sources). Shows `model` as it changes, the answer as the language model
// writes it, and, until a first question, the language model's state as it
// changes (`localModel`); every question goes through AskModel::ask, which
// never blocks the window. Each time the page shows, the question field
// takes the focus. Main thread; the store,
// the state and both models must outlive the page.
class AskView : public QWidget
{
    Q_OBJECT

public:
    AskView(AskModel &model, const QStringList &examples, LibraryStore &store, AppState &app,
            LocalModel &localModel, QWidget *parent = nullptr);

    QLineEdit *questionField() const { return m_field; }
    QAbstractButton *askButton() const { return m_askButton; }
    QWidget *exampleQuestions() const { return m_examples; }
    QLabel *readingBanner() const { return m_readingBanner; }
    QLabel *modelStatus() const { return m_modelStatus; }
    QWidget *answerArea() const { return m_answerArea; }
    QLabel *progressText() const { return m_progressText; }
    QLabel *answerText() const { return m_answerText; }
    QLabel *noteText() const { return m_noteText; }
    QLabel *sourcesHeader() const { return m_sourcesHeader; }
    // The source rows, in order.
    QList<QWidget *> sourceRows() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeQuestionField();
    QWidget *makeExamples(const QStringList &examples);
    QWidget *makeAnswerArea();
    void askDraft();
    void updateButton();
    void updateReadingBanner();
    void updateModelStatus();
    void updateAnswerArea();
    void updateSources();

    AskModel &m_model;
    LibraryStore &m_store;
    AppState &m_app;
    LocalModel &m_localModel;
    QLineEdit *m_field = nullptr;
    QAbstractButton *m_askButton = nullptr;
    QProgressBar *m_fieldProgress = nullptr;
    QWidget *m_examples = nullptr;
    QLabel *m_readingBanner = nullptr;
    QLabel *m_modelStatus = nullptr;
    QWidget *m_answerArea = nullptr;
    QLabel *m_questionLabel = nullptr;
    QWidget *m_progressRow = nullptr;
    QLabel *m_progressText = nullptr;
    QWidget *m_answerBox = nullptr;
    QLabel *m_answerText = nullptr;
    QWidget *m_noteRow = nullptr;
    QLabel *m_noteText = nullptr;
    QWidget *m_sources = nullptr;
    QLabel *m_sourcesHeader = nullptr;
    QVBoxLayout *m_sourceRows = nullptr;
};
